// Tracks: registration, solo bookkeeping, arming defaults, setters that inform others, clip look-ups.
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "SongFixture.h"
#include "song/PercussionBindings.h"

// Exercises tracks through a song, with fake services standing behind it whose fields the tests
// set and read. Each test gets a fresh song and creates its tracks in it by number. Results are
// then checked from both sides, on the track itself and in what the song reports, such as its solo
// count and its look-up by number.
class TrackTest : public ::testing::Test {
protected:
    // Declared before the song so that it is built first and destroyed last; the song's teardown
    // still finds the services in place.
    ServicesScope services;
    SongPtr song = MakeSong();
};

TEST_F(TrackTest, NumbersAreUniqueInASong)
{
    CTrack* track = CTrack::Create(song.get(), 3);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetNumber(), 3);
    EXPECT_EQ(CTrack::Create(song.get(), 3), nullptr);
    EXPECT_EQ(song->GetTrack(3), track);
    EXPECT_EQ(track->GetChannel(), -1);
    EXPECT_EQ(track->GetPatch(), -1);
    int a = 0, b = 0;
    track->GetStoredPair(&a, &b);
    EXPECT_EQ(a, -127);
    EXPECT_EQ(b, 0);
}

TEST_F(TrackTest, SoloCountFollowsCreationChangesAndDestruction)
{
    CTrack* a = CTrack::Create(song.get(), 1);
    CTrack* b = CTrack::Create(song.get(), 2);
    CTrack* c = CTrack::Create(song.get(), 3);
    c->SetMute(false);
    a->SetSolo(true);
    b->SetSolo(true);
    b->SetSolo(true); // no double count
    EXPECT_EQ(song->GetSoloCount(), 2);
    // Destroying a soloed track must give its solo back, taking the count from 2 to 1.
    CTrack::Destroy(b);
    EXPECT_EQ(song->GetSoloCount(), 1);
    // c is neither muted nor soloed here; it is silent because a is still soloed.
    EXPECT_TRUE(c->IsSilenced());
    EXPECT_FALSE(a->IsSilenced());
    a->SetSolo(false);
    EXPECT_FALSE(c->IsSilenced());
    c->SetMute(true);
    EXPECT_TRUE(c->IsSilenced());

    // Swapping properties swaps solo through the counting setter.
    a->SwapProperties(c);
    // Just before the swap c was muted and neither track was soloed, so a takes over the mute and
    // the count stays 0.
    EXPECT_TRUE(a->IsMuted());
    EXPECT_EQ(song->GetSoloCount(), 0);
}

TEST_F(TrackTest, ArmingPicksDefaultInputs)
{
    services.transport.audioOutputs = 2;
    CTrack* midi = CTrack::Create(song.get(), 1);
    midi->SetRecordArmed(true);
    EXPECT_EQ(midi->GetMidiInputChannels(), CTrack::AllMidiChannels);

    // Pan at either end decides the input, whatever the track number: 127 gives 3 on even track
    // 10, and 0 gives 2 on odd track 11. With pan at 64 or -1 the number decides: even tracks 12
    // and 14 get 2, odd track 13 gets 3.
    struct Case {
        int number, pan, input;
    } cases[] = {{10, 127, 3}, {11, 0, 2}, {12, 64, 2}, {13, 64, 3}, {14, -1, 2}};
    for (const Case& c : cases) {
        CTrack* audio = CTrack::Create(song.get(), c.number);
        audio->SetPort(-1); // the second of two audio outputs
        audio->SetPan(c.pan);
        audio->SetRecordArmed(true);
        EXPECT_EQ(audio->GetAudioInput(), c.input) << c.number;
    }
    services.transport.audioOutputs = 0;

    // Clearing the last MIDI channel of a track without audio input disarms it.
    midi->SetMidiInputChannels(0, CTrack::AllMidiChannels);
    EXPECT_FALSE(midi->IsRecordArmed());
}

TEST_F(TrackTest, AnAudioPortTakesTheTimeOffsetAway)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    track->SetTimePlus(30);
    // The offset of 30 is stored first, so the 0 read below comes from the change to a negative
    // port.
    track->SetPort(-2);
    EXPECT_EQ(track->GetTimeOffset(), 0);
}

// The setters store only: what playback hears of a change is sent by whoever makes it, even
// while the track's song plays.
TEST_F(TrackTest, SettersSendNothingWhileTheirSongPlays)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    CTrack* other = CTrack::Create(song.get(), 2);
    // The track's own song is made the playing one, since otherwise an empty sent list would prove
    // little.
    services.transport.playSong = song.get();
    services.transport.playing = true;
    track->SetPort(0);
    track->SetPatch(5);
    track->SetBank(2);
    track->SetBankMethod(1);
    track->SetVolume(100);
    track->SetPan(20);
    track->SetMute(true);
    other->SetSolo(true);
    track->SetKeyPlus(3);
    track->SetVelPlus(-4);
    track->SetTimePlus(12);
    track->SetRecordArmed(true);
    track->SetMidiInputChannels(0, CTrack::AllMidiChannels);
    EXPECT_TRUE(services.transport.sent.empty());
    EXPECT_EQ(track->GetPatch(), 5);
    EXPECT_EQ(track->GetVolume(), 100);
    // Two causes hold at once: the track's own mute and the solo on the other track.
    EXPECT_TRUE(track->IsSilenced());
    services.transport.playing = false; // a playing song is not destroyed
}

TEST_F(TrackTest, BankMethodComesFromTheInstrumentWhileNoBankOrPatchIsSet)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    services.instruments.method = 2;
    // Setting the channel picks up the instrument's method, 2, because neither bank nor patch is
    // set yet.
    track->SetChannel(4);
    EXPECT_EQ(track->GetBankMethod(), 2);
    track->SetPatch(1);
    services.instruments.method = 3;
    // With patch 1 set, a port change no longer fetches the method, so it stays 2 although the
    // instrument now reports 3.
    track->SetPort(1);
    EXPECT_EQ(track->GetBankMethod(), 2);
}

TEST_F(TrackTest, RenumberingMovesTheEffectInsert)
{
    CTrack* three = CTrack::Create(song.get(), 3);
    // Occupies number 9 so that the renumbering further down has something to collide with.
    CTrack::Create(song.get(), 9);
    CMidiFxInsert* insert = nullptr;
    // The last argument asks for the insert to be created if absent; the later calls pass false
    // and just look it up.
    ASSERT_TRUE(song->GetMidiFxInsert(3, &insert, nullptr, true));
    ASSERT_TRUE(three->SetNumber(7));
    EXPECT_EQ(song->GetTrack(7), three);
    EXPECT_EQ(song->GetTrack(3), nullptr);
    CMidiFxInsert* moved = nullptr;
    EXPECT_TRUE(song->GetMidiFxInsert(7, &moved, nullptr, false));
    EXPECT_EQ(moved, insert);
    EXPECT_FALSE(song->GetMidiFxInsert(3, nullptr, nullptr, false));
    // A refused renumbering leaves the track at 7.
    EXPECT_FALSE(three->SetNumber(9));
    EXPECT_EQ(three->GetNumber(), 7);
    CTrack::Destroy(three);
    // The insert goes with its track, so the pointers held above are no longer usable here.
    EXPECT_TRUE(services.host.live.empty());
}

TEST_F(TrackTest, FindingClipsByTime)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    EXPECT_EQ(track->FindNearestClip(100), nullptr);
    CStream* early = ClipWithNotes(track, {0, 100});       // ends at 220
    CStream* late = ClipWithNotes(track, {1000, 1100});    // 1000 to 1220
    CStream* inside = ClipWithNotes(track, {1050});        // 1050 to 1170, overlaps late
    // 300 is 80 past the end of early but 700 before the start of late.
    EXPECT_EQ(track->FindNearestClip(300), early);
    EXPECT_EQ(track->FindNearestClip(900), late);
    // 1100 lies within both late and inside; the clip with the later start is expected.
    EXPECT_EQ(track->FindNearestClip(1100), inside);
    CStream* found = nullptr;
    // 500 falls in the gap between 220 and 1000.
    EXPECT_FALSE(track->FindClipAt(500, &found));
    EXPECT_EQ(track->GetEventCount(), 5);
    // The end comes from late, 1100 plus a note length of 120, even though inside starts later and
    // ends at 1170.
    EXPECT_EQ(track->GetEndTime(), 1220);
    // This is the start of the last note, not its end.
    EXPECT_EQ(track->GetLastEventTime(), 1100);
    track->SortClips();
    EXPECT_EQ(track->GetStreams().GetAt(2), inside);
}

TEST_F(TrackTest, CloneCopiesClipsAndProperties)
{
    CTrack* track = CTrack::Create(song.get(), 4);
    track->SetName("Bass");
    track->SetKeyPlus(-12);
    CPercussionBindings* drums = CPercussionBindings::Create();
    drums->Bind(36, 64, 0, 0, 0);
    track->SetPercussionBindings(drums);
    ClipWithNotes(track, {0, 480});

    SongPtr other = MakeSong();
    CTrack* copy = CTrack::Clone(track, other.get(), CTrack::CopiedClips, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Bass");
    EXPECT_EQ(copy->GetKeyPlus(), -12);
    ASSERT_NE(copy->GetPercussionBindings(), nullptr);
    // The copy has bindings of its own, with the same mapping from 36 to 64, so they do not depend
    // on the original track's.
    EXPECT_NE(copy->GetPercussionBindings(), drums);
    EXPECT_EQ(copy->GetPercussionBindings()->Lookup(36, nullptr, nullptr, nullptr), 64);
    ASSERT_EQ(copy->GetStreams().GetCount(), 1);
    // CopiedClips gives the new clip a separate Imp, so the two clips do not share one.
    EXPECT_NE(copy->GetStreams().GetAt(0)->GetImp(), track->GetStreams().GetAt(0)->GetImp());
    EXPECT_EQ(CTrack::Clone(track, other.get(), CTrack::NoClips, false), nullptr); // number taken

    // Moving onto a taken number would orphan the track: refused.
    EXPECT_FALSE(copy->MoveToSong(song.get()));
    EXPECT_EQ(copy->GetSeq(), other.get());
    // Frees number 4 in the first song, which is what lets the second move succeed.
    CTrack::Destroy(track);
    // Soloed while still in the other song, so the move has to carry the count across: 1 to 0
    // there, 0 to 1 here.
    copy->SetSolo(true);
    ASSERT_TRUE(copy->MoveToSong(song.get()));
    EXPECT_EQ(song->GetTrack(4), copy);
    EXPECT_EQ(other->GetTracks().GetCount(), 0);
    EXPECT_EQ(song->GetSoloCount(), 1);
    EXPECT_EQ(other->GetSoloCount(), 0);
}
