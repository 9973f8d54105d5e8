// The audio engine's in-memory document: tracks by number, hand-over between documents, settings.
#include <gtest/gtest.h>

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTrack.h"

namespace {
// Lets a unique_ptr release a document through Destroy, the counterpart of Create, even when a
// failed ASSERT returns from the test early.
struct DocDeleter {
    void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
};
using DocPtr = std::unique_ptr<CAudDocument, DocDeleter>;
} // namespace

TEST(AudDocument, TracksRenumberAndMoveBetweenDocuments)
{
    DocPtr doc(CAudDocument::Create()), other(CAudDocument::Create());
    CAudTrack* three = doc->SetTrack(3);
    ASSERT_NE(three, nullptr);
    // A number already in use gives back its existing track, so the pointer stays the same.
    EXPECT_EQ(doc->SetTrack(3), three);
    doc->SetTrack(5);
    EXPECT_FALSE(doc->RenumberTrack(3, 5)); // taken
    // Renumbering keeps the track object: the pointer taken at 3 is found at 7, and 3 is left
    // empty.
    ASSERT_TRUE(doc->RenumberTrack(3, 7));
    EXPECT_EQ(doc->GetTrack(7), three);
    EXPECT_EQ(doc->GetTrack(3), nullptr);

    // The receiving document already has a track 7. The move replaces it with doc's, and nothing
    // comes back in exchange: doc ends with no track 7.
    other->SetTrack(7);
    ASSERT_TRUE(doc->SwapTrackDocument(7, other.get()));
    EXPECT_EQ(other->GetTrack(7), three);
    EXPECT_EQ(doc->GetTrack(7), nullptr);
    EXPECT_TRUE(other->DestroyTrack(7));
    EXPECT_FALSE(other->DestroyTrack(7));
}

TEST(AudDocument, SettingsSwapAndCopy)
{
    DocPtr a(CAudDocument::Create()), b(CAudDocument::Create());
    a->SetSampleRate(48000);
    a->SetLoop(100, 200);
    // b was never changed, so the swap leaves a with the defaults.
    a->SwapPropsWith(b.get());
    EXPECT_EQ(b->GetSampleRate(), 48000);
    EXPECT_EQ(b->GetLoopThru(), 200);
    EXPECT_EQ(a->GetSampleRate(), CAudDocument::DefaultSampleRate);
    DocPtr copy(b->CreateCopy());
    EXPECT_EQ(copy->GetLoopFrom(), 100);
    EXPECT_TRUE(copy->GetTracks().IsEmpty());

    // -1 means no value has been set yet. Setting (1, 7) must leave (2, 7) unset.
    EXPECT_EQ(a->GetCurrentCtrlValue(1, 7), -1);
    a->SetCurrentCtrlValue(1, 7, 90);
    EXPECT_EQ(a->GetCurrentCtrlValue(1, 7), 90);
    EXPECT_EQ(a->GetCurrentCtrlValue(2, 7), -1);
}

TEST(AudDocument, ClipsCloneWithTheirSettings)
{
    CAudEvent* clip = CAudEvent::Create();
    clip->SetVolume(40000); // kept within the engine's range
    EXPECT_EQ(clip->GetVolume(), CAudEvent::MaxVolume);
    clip->SetDuration(44100);
    clip->SetHotSpot(-10);
    CAudEvent* copy = clip->CreateClone();
    EXPECT_EQ(copy->GetDuration(), 44100);
    EXPECT_EQ(copy->GetHotSpot(), -10);
    CAudTrack track;
    track.Add(clip);
    track.Add(copy);
    EXPECT_EQ(track.GetLength(), 2);
    EXPECT_FALSE(track.RemoveAt(5));
    EXPECT_TRUE(track.Remove(clip));
    // Removing the first clip moves the copy down from index 1 to 0.
    EXPECT_EQ(track.GetAt(0), copy);
    // The test destroys both clips itself, the removed one and the one still listed, so the track
    // must not free them.
    CAudEvent::Destroy(clip);
    CAudEvent::Destroy(copy);
}
