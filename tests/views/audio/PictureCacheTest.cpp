// The audio view's picture cache with a counting source: whole clips kept per zoom and read from
// a whole column, clips wider than a screen never kept, a zoom's clear, the 17th clip taking the
// slot with the fewest references, a clip's new audio under its identity pictured again, a
// computation still running, and a row waiting for Stop.
#include "audio/AudMaterial.h"
#include "support/FakePictureSource.h"
#include "views/audio/PictureCache.h"
#include "views/timeline/PendingPictures.h"

#include <gtest/gtest.h>

#include <QObject>

#include <functional>

#include <vector>

namespace {

class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IWavePictureSource::Install(&source);
        ASSERT_TRUE(cache.Allocate());
        cache.SetZoom(10.0);
    }
    void TearDown() override { IWavePictureSource::Install(nullptr); }

    FakePictureSource source;
    CPictureCache cache{100};  // a screen of 100 columns
};

} // namespace

TEST_F(PictureCacheTest, WholeClipsAreKeptAndReadFromAWholeColumn)
{
    FakeEventPtr clip = MakeFakeEvent(800);  // 80 columns at 10 samples a column
    bool pending = false;
    const int32_t* p = cache.GetPicture(clip.get(), 0, 400, 40, &pending);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(cache.FindSlot(clip.get()), 1);
    // From sample 25: column 2, read as (minimum, maximum) pairs, never from a column's maximum.
    p = cache.GetPicture(clip.get(), 25, 425, 40, &pending);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], -2);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(source.calls, 1);
    EXPECT_FALSE(cache.Allocate());  // once

    // Wider than the screen at this zoom: asked again for each paint, the visible part only.
    FakeEventPtr wide = MakeFakeEvent(5000);
    ASSERT_NE(cache.GetPicture(wide.get(), 1000, 1500, 50, &pending), nullptr);
    ASSERT_NE(cache.GetPicture(wide.get(), 1000, 1500, 50, &pending), nullptr);
    EXPECT_EQ(source.calls, 3);
    EXPECT_EQ(cache.FindSlot(wide.get()), -1);
    EXPECT_EQ(cache.GetPicture(wide.get(), 0, 5000, 101, &pending), nullptr);

    // A zoom clears every slot: the next paint asks again.
    cache.Clear();
    cache.SetZoom(20.0);
    EXPECT_EQ(cache.FindSlot(clip.get()), -1);
    ASSERT_NE(cache.GetPicture(clip.get(), 0, 400, 20, &pending), nullptr);
    EXPECT_EQ(source.calls, 4);
}

// A destructive edit may give a clip new audio under its identity (the right-hand piece of a split,
// rewritten in place in the edit's copy): the next paint pictures the new audio, in the same slot,
// and a clip that lost its audio is not shown with the old picture either.
TEST_F(PictureCacheTest, AClipWhoseAudioChangedUnderItsIdentityIsPicturedAgain)
{
    // Audio of the store: 800 frames of silence as the clip's material.
    FakeEventPtr clip = MakeFakeEvent(0);
    clip->SetMaterial(std::make_shared<const CAudMaterial>(1, 44100, std::vector<SAudSegment>{{nullptr, -1, 0, 800}}));
    ASSERT_TRUE(clip->GetMaterial());
    bool pending = false;
    ASSERT_NE(cache.GetPicture(clip.get(), 0, 400, 40, &pending), nullptr);
    ASSERT_NE(cache.GetPicture(clip.get(), 0, 400, 40, &pending), nullptr);
    EXPECT_EQ(source.calls, 1);
    const uint32_t id = clip->GetId();

    struct Change {
        const char* what;
        std::function<void(CAudEvent&)> apply;
    };
    const Change changes[] = {
        {"new audio of the same length", [](CAudEvent& e) { e.SetMaterial(e.GetMaterial()->Slice(0, 800)); }},
        {"its head cut", [](CAudEvent& e) { ASSERT_TRUE(e.Delete(0, 100)); }},
        {"silence put in", [](CAudEvent& e) { ASSERT_TRUE(e.InsertSilence(10, 100)); }},
        {"its audio gone", [](CAudEvent& e) { e.SetMaterial(nullptr); e.SetDuration(800); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int calls = source.calls;
        c.apply(*clip);
        ASSERT_EQ(clip->GetId(), id);
        EXPECT_EQ(cache.FindSlot(clip.get()), -1);
        ASSERT_NE(cache.GetPicture(clip.get(), 0, 400, 40, &pending), nullptr);
        EXPECT_EQ(source.calls, calls + 1) << "asked again";
        EXPECT_EQ(cache.FindSlot(clip.get()), 1) << "in its own slot";
        ASSERT_NE(cache.GetPicture(clip.get(), 0, 400, 40, &pending), nullptr);
        EXPECT_EQ(source.calls, calls + 1) << "and kept";
    }
}

TEST_F(PictureCacheTest, TheSeventeenthClipTakesTheSlotWithTheFewestReferences)
{
    std::vector<FakeEventPtr> clips;
    bool pending = false;
    for (int i = 0; i < CPictureCache::kSlots; ++i) {
        clips.push_back(MakeFakeEvent(500));
        source.refs[clips.back().get()] = i == 6 ? 1 : 3;
        ASSERT_NE(cache.GetPicture(clips.back().get(), 0, 500, 50, &pending), nullptr) << i;
    }
    FakeEventPtr extra = MakeFakeEvent(500);
    ASSERT_NE(cache.GetPicture(extra.get(), 0, 500, 50, &pending), nullptr);
    EXPECT_EQ(cache.FindSlot(extra.get()), 7);
    EXPECT_EQ(cache.FindSlot(clips[6].get()), -1);
    for (int i = 0; i < CPictureCache::kSlots; ++i) {
        if (i != 6) {
            EXPECT_EQ(cache.FindSlot(clips[static_cast<size_t>(i)].get()), i + 1) << i;
        }
    }
}

TEST_F(PictureCacheTest, APictureStillComingIsPendingAndItsRowRepaintedWhenReady)
{
    FakeEventPtr slow = MakeFakeEvent(600);
    source.pending[slow.get()] = true;
    bool pending = false;
    EXPECT_EQ(cache.GetPicture(slow.get(), 0, 600, 60, &pending), nullptr);
    EXPECT_TRUE(pending);
    EXPECT_EQ(cache.FindSlot(slow.get()), -1);

    QObject owner;
    CPendingPictures rows(&owner);
    rows.Add(2, slow.get());
    rows.Add(2, slow.get());
    rows.Add(5, nullptr);  // waits only for the transport to stop
    std::vector<int> repainted;
    auto record = [&](int row) { repainted.push_back(row); };
    rows.Poll(true, false, record);
    EXPECT_TRUE(repainted.empty());
    rows.Poll(false, false, record);
    EXPECT_EQ(repainted, std::vector<int>{5});
    source.pending.clear();
    rows.Poll(false, false, record);
    EXPECT_EQ(repainted, (std::vector<int>{5, 2}));
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_EQ(rows.TimerId(), 0);
    ASSERT_NE(cache.GetPicture(slow.get(), 0, 600, 60, &pending), nullptr);
    EXPECT_FALSE(pending);
}
