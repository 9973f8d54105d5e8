// Waveform pictures: computed once per event and width and read by sample position, events wider
// than the screen computed per drawn part, the entry with the fewest references given up first,
// and rows with pictures still coming repainted by the timer once they are all ready.
#include "audio/AudEvent.h"
#include "views/track/ClipPictureCache.h"
#include "views/timeline/PendingPictures.h"
#include "support/FakePictureSource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

namespace {

struct ClipPictureCacheTest : ::testing::Test {
    void SetUp() override { IWavePictureSource::Install(&source); }
    void TearDown() override { IWavePictureSource::Install(nullptr); }
    FakePictureSource source;
};

} // namespace

TEST_F(ClipPictureCacheTest, APictureIsComputedOnceAndScrollingReadsItsColumns)
{
    CClipPictureCache cache(1000);
    FakeEventPtr e = MakeFakeEvent(48000);
    bool notReady = true;
    // The event drawn 400 pixels wide; the part from sample 12000 on starts at column 100.
    const int32_t* p = cache.GetPicture(e.get(), 400, 12000, 47999, 300, &notReady);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(notReady);
    EXPECT_EQ(p[1], 100);
    p = cache.GetPicture(e.get(), 400, 24000, 47999, 200, &notReady);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(source.calls, 1) << "scrolling needs no recomputation";
    // Another width is another picture.
    ASSERT_NE(cache.GetPicture(e.get(), 800, 0, 47999, 800, &notReady), nullptr);
    EXPECT_EQ(source.calls, 2);
}

TEST_F(ClipPictureCacheTest, WhatCannotBeDrawnOrIsNotReadyGivesNoPicture)
{
    CClipPictureCache cache(1000);
    FakeEventPtr e = MakeFakeEvent(48000), empty = MakeFakeEvent(0);
    bool notReady = false;
    EXPECT_EQ(cache.GetPicture(e.get(), 400, 0, 47999, 1001, &notReady), nullptr) << "wider than the screen";
    EXPECT_EQ(cache.GetPicture(empty.get(), 400, 0, 0, 10, &notReady), nullptr) << "no samples";
    EXPECT_EQ(source.calls, 0);
    source.pending[e.get()] = true;
    EXPECT_EQ(cache.GetPicture(e.get(), 400, 0, 47999, 400, &notReady), nullptr);
    EXPECT_TRUE(notReady);
    EXPECT_EQ(cache.FindEntry(e.get(), 400), -1) << "no entry is kept for a picture still coming";
    source.pending.clear();
    EXPECT_NE(cache.GetPicture(e.get(), 400, 0, 47999, 400, &notReady), nullptr);
    // Wider than the screen as a whole: the drawn part alone, each time, in the scratch entry.
    const int calls = source.calls;
    const int32_t* p = cache.GetPicture(e.get(), 5000, 9600, 19199, 1000, &notReady);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1], 9600);
    cache.GetPicture(e.get(), 5000, 9600, 19199, 1000, &notReady);
    EXPECT_EQ(source.calls, calls + 2);
    EXPECT_EQ(cache.FindEntry(e.get(), 5000), -1);
}

TEST_F(ClipPictureCacheTest, AFullCacheGivesUpTheEntryWithTheFewestReferencesFirst)
{
    CClipPictureCache cache(100);
    std::vector<FakeEventPtr> events;
    bool notReady = false;
    for (int i = 0; i < CClipPictureCache::kEntries; ++i) {
        events.push_back(MakeFakeEvent(1000));
        source.refs[events.back().get()] = 10 + (i == 7 || i == 20 ? -5 : 0);  // two equally few
        ASSERT_NE(cache.GetPicture(events.back().get(), 50, 0, 999, 50, &notReady), nullptr);
    }
    FakeEventPtr newcomer = MakeFakeEvent(1000);
    ASSERT_NE(cache.GetPicture(newcomer.get(), 50, 0, 999, 50, &notReady), nullptr);
    EXPECT_EQ(cache.FindEntry(events[7].get(), 50), -1) << "the first of the two with the fewest";
    EXPECT_NE(cache.FindEntry(events[20].get(), 50), -1);
    EXPECT_NE(cache.FindEntry(newcomer.get(), 50), -1);
}

TEST_F(ClipPictureCacheTest, PendingRowsAreRepaintedWhenAllTheirPicturesAreReady)
{
    int argc = 0;
    QCoreApplication* app = QCoreApplication::instance();
    std::unique_ptr<QCoreApplication> own;
    if (!app)
        own = std::make_unique<QCoreApplication>(argc, nullptr);
    QObject owner;
    CPendingPictures pending(&owner);
    FakeEventPtr a = MakeFakeEvent(100), b = MakeFakeEvent(100), c = MakeFakeEvent(100);
    source.pending[a.get()] = source.pending[b.get()] = source.pending[c.get()] = true;
    pending.Add(2, a.get());
    pending.Add(2, b.get());
    pending.Add(5, c.get());
    EXPECT_NE(pending.TimerId(), 0);
    std::vector<int> repainted;
    auto repaint = [&](int row) { repainted.push_back(row); };
    source.pending.erase(a.get());
    source.pending.erase(c.get());
    // While the transport runs and waveforms are not drawn then, nothing is asked.
    pending.Poll(true, false, repaint);
    EXPECT_TRUE(repainted.empty());
    pending.Poll(false, false, repaint);
    EXPECT_EQ(repainted, std::vector<int>{5}) << "row 2 still waits for b";
    EXPECT_NE(pending.TimerId(), 0);
    source.pending.clear();
    pending.Poll(true, true, repaint);
    EXPECT_EQ(repainted, (std::vector<int>{5, 2}));
    EXPECT_TRUE(pending.IsEmpty());
    EXPECT_EQ(pending.TimerId(), 0) << "the timer stops with no row left";
}
