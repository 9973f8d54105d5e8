// PerformDragDrop through the document: one undo step, the options and their settings, and the
// drags it refuses.
#include "EditFixture.h"

#include <algorithm>
#include <vector>

#include "settings/RegKey.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdDragDrop.h"
#include "editing/DragDropOptions.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "support/TrackEvents.h"

namespace {

constexpr int32_t kMeasure = 480; // 4/4 at 120 ticks per quarter

using Events = std::vector<std::pair<int32_t, int>>;

Events TrackEvents(CSeq* s, int number)
{
    Events out;
    for (const TrackEvent& te : EventsOnTrack(s->GetTrack(number))) {
        const CEvent e = te.Copy();
        out.emplace_back(e.GetTime(), e.GetKey());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int g_asked = 0;
bool g_answer = true;
bool g_checkLinked = false;

bool AskHook(CDragDropOptions& options, bool, bool, bool)
{
    ++g_asked;
    if (g_checkLinked)
        options.linkedClips.m_value = 1;
    return g_answer;
}

class DragDropTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        CClipboardSong::Get().Clear();
        g_asked = 0;
        g_answer = true;
        g_checkLinked = false;
        SetDragDropAskHook(AskHook);
        SetOptions(EPasteExisting::Blend, false, false);
    }
    void TearDown() override
    {
        SetDragDropAskHook(nullptr);
        GetDragDropOptions() = CDragDropOptions{};
        CClipboardSong::Get().Clear();
        EditFixture::TearDown();
    }
    // Written to the settings and loaded, as the options page leaves them.
    void SetOptions(EPasteExisting behavior, bool align, bool ask, bool linked = false)
    {
        CRegKey key("DragDrop", CRegKey::modeCreate);
        key.SetDword("DropBehavior", static_cast<uint32_t>(behavior));
        key.SetDword("MeasureAlign", align);
        key.SetDword("AskEveryTime", ask);
        key.SetDword("LinkedClipsWhenPossible", linked);
        LoadDragDropOptions();
    }
    void Select(std::vector<int> tracks, int32_t from, int32_t thru)
    {
        Sel()->SelectNone();
        for (int t : tracks)
            Sel()->SelectTrack(t, true);
        Sel()->SelectTimeRange(from, thru);
    }
    int Steps() { return doc->GetUndoHistory().GetCount(); }
};

} // namespace

TEST_F(DragDropTest, MoveWithSlideIsOneStepThatUndoRestores)
{
    AddClip(1, {0, 100});
    AddClip(2, {960, 1500});
    SetOptions(EPasteExisting::Slide, false, false);
    Select({1}, 0, 239);
    // Track 1's material to track 2 at 960: track 2's material from 960 on slides by 240.
    ASSERT_TRUE(PerformDragDrop(Sel(), nullptr, 960, 1, 0, 0));
    EXPECT_EQ(Steps(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Drag Move");
    EXPECT_EQ(TrackEvents(song, 1), Events{});
    EXPECT_EQ(TrackEvents(song, 2), (Events{{960, 60}, {1060, 61}, {1200, 60}, {1740, 61}}));
    // The views heard the touched tracks, and the source kept a clip to draw.
    auto hints = views.HintNumbers();
    EXPECT_NE(std::find(hints.begin(), hints.end(), hintTrackReplaced), hints.end());
    ASSERT_TRUE(song->GetTrack(1));
    EXPECT_GE(song->GetTrack(1)->GetStreams().GetCount(), 1);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 1), (Events{{0, 60}, {100, 61}}));
    EXPECT_EQ(TrackEvents(song, 2), (Events{{960, 60}, {1500, 61}}));
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(TrackEvents(song, 2).size(), 4u);
}

TEST_F(DragDropTest, CopyLeavesTheSourceAndIsNamedDragCopy)
{
    AddClip(1, {0, 100});
    Select({1}, 0, 239);
    ASSERT_TRUE(PerformDragDrop(Sel(), nullptr, 480, 0, 0, dragCopy));
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Drag Copy");
    EXPECT_EQ(TrackEvents(song, 1), (Events{{0, 60}, {100, 61}, {480, 60}, {580, 61}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(TrackEvents(song, 1), (Events{{0, 60}, {100, 61}}));
}

TEST_F(DragDropTest, TrackListRowsAndTheirLimits)
{
    AddClip(2, {0});
    AddClip(5, {10});
    AddClip(9, {20});
    const std::vector<int> rows{2, 5, 9};
    // Tracks 2 and 5 move down one row of the view: to 5 and 9.
    Select({2, 5}, 0, 239);
    ASSERT_TRUE(PerformDragDrop(Sel(), &rows, 0, 1, 0, 0));
    EXPECT_EQ(TrackEvents(song, 2), Events{});
    EXPECT_EQ(TrackEvents(song, 5), (Events{{0, 60}}));
    EXPECT_EQ(TrackEvents(song, 9), (Events{{10, 60}, {20, 60}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());

    // With track 9 selected too there is no row below it: nothing happens.
    Select({2, 5, 9}, 0, 239);
    EXPECT_FALSE(PerformDragDrop(Sel(), &rows, 0, 1, 0, 0));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(doc->GetUndoHistory().CanRedo()); // nothing was pushed over the undone step
    EXPECT_EQ(TrackEvents(song, 9), (Events{{20, 60}}));
}

TEST_F(DragDropTest, RefusedDragsChangeNothing)
{
    AddClip(250, {0});
    AddClip(254, {0});
    struct Case {
        const char* what;
        std::vector<int> tracks;
        int64_t time;
        int trackOffset;
    } cases[] = {
        {"first destination below 0", {250}, 0, -251},
        // Only the second destination leaves the tracks: its material would be cut and lost.
        {"a later destination past 255", {250, 254}, 0, 3},
        {"negative start", {250}, -10, 1},
        {"nothing selected", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.tracks, 0, 239);
        EXPECT_FALSE(PerformDragDrop(Sel(), nullptr, c.time, c.trackOffset, 0, 0));
        EXPECT_EQ(Steps(), 0);
        EXPECT_EQ(TrackEvents(song, 250), (Events{{0, 60}}));
        EXPECT_EQ(TrackEvents(song, 254), (Events{{0, 60}}));
    }
}

TEST_F(DragDropTest, ReplaceAlignedToMeasuresTakesWholeMeasures)
{
    // A selection 1.5 measures long dropped at the start of measure 5 replaces measures 5 and 6.
    AddClip(1, {0, 600});
    std::vector<int32_t> dest;
    for (int32_t t = 4 * kMeasure; t < 8 * kMeasure; t += 240) // two a measure
        dest.push_back(t);
    AddClip(2, dest);
    SetOptions(EPasteExisting::Replace, true, false);
    Select({1}, 0, kMeasure + kMeasure / 2 - 1);
    ASSERT_TRUE(PerformDragDrop(Sel(), nullptr, 4 * kMeasure, 1, 0, dragCopy));
    Events track2 = TrackEvents(song, 2);
    // Measures 5 and 6 hold only what was dropped; measures 7 and 8 keep their four events.
    Events kept;
    for (auto& e : track2)
        if (e.first < 4 * kMeasure + 2 * kMeasure)
            kept.push_back(e);
    EXPECT_EQ(kept, (Events{{4 * kMeasure, 60}, {4 * kMeasure + 600, 61}}));
    EXPECT_EQ(track2.size(), 6u);
}

TEST_F(DragDropTest, AskingEveryTimeShowsThePageAndCancelDoesNothing)
{
    AddClip(1, {0});
    SetOptions(EPasteExisting::Blend, false, true);
    Select({1}, 0, 239);
    g_answer = false;
    EXPECT_FALSE(PerformDragDrop(Sel(), nullptr, 480, 0, 0, 0));
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(TrackEvents(song, 1), (Events{{0, 60}}));

    // Linked clips checked in the page for a move drag are not kept; for a copy they are.
    g_answer = true;
    g_checkLinked = true;
    ASSERT_TRUE(PerformDragDrop(Sel(), nullptr, 480, 0, 0, 0));
    EXPECT_EQ(CRegKey("DragDrop").GetDword("LinkedClipsWhenPossible", 7), 0u);
    ASSERT_TRUE(PerformDragDrop(Sel(), nullptr, 480, 0, 0, dragCopy));
    EXPECT_EQ(CRegKey("DragDrop").GetDword("LinkedClipsWhenPossible", 7), 1u);
    EXPECT_EQ(g_asked, 3);
}

TEST_F(DragDropTest, OptionsDefaultWhenMissing)
{
    {
        CRegKey key("DragDrop", CRegKey::modeCreate);
        for (const char* name : {"DropBehavior", "SplitAudio", "MeasureAlign", "AskEveryTime", "LinkedClipsWhenPossible"})
            key.DeleteValue(name);
    }
    LoadDragDropOptions();
    const CDragDropOptions& o = GetDragDropOptions();
    EXPECT_EQ(o.dropBehavior.GetValue(), EPasteExisting::Blend);
    EXPECT_TRUE(o.splitAudio.m_value);
    EXPECT_TRUE(o.measureAlign.m_value);
    EXPECT_TRUE(o.askEveryTime.m_value);
    EXPECT_FALSE(o.linkedClips.m_value);
}
