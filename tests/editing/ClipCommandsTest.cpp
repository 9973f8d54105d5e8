// Split, Create Clips, Combine and Unlink through the document, and their undo.
#include "EditFixture.h"

#include <algorithm>
#include <vector>

#include "editing/CmdCreateClips.h"
#include "editing/CmdMergeClips.h"
#include "editing/CmdSplitClips.h"
#include "editing/CmdUnlinkClips.h"
#include "editing/EvtSel.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "support/TrackEvents.h"

namespace {

// 4/4 at 120 ticks per quarter.
constexpr int32_t kMeasure = 480;

// Measures count from 1, so measure 1 starts at tick 0 and measure 5 at 4 * 480 = 1920. This holds
// only while the song stays in 4/4 at 120 ticks per quarter.
int32_t MeasureStart(int measure)
{
    return (measure - 1) * kMeasure;
}

// Each clip of a track as the times of its events, ordered by its first event.
std::vector<std::vector<int32_t>> Clips(CSeq* song, int track)
{
    std::vector<std::vector<int32_t>> out;
    for (CStream* clip : ClipsOnTrack(song->GetTrack(track))) {
        std::vector<int32_t> times;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            CEvent e;
            clip->GetEvent(e, i);
            times.push_back(e.GetTime());
        }
        out.push_back(times);
    }
    // Lists compare element by element, so clips are ordered by their first event and, where that
    // is equal, by the next. The expected values therefore don't depend on the order in which a
    // command leaves the clips on the track.
    std::sort(out.begin(), out.end());
    return out;
}

using ClipList = std::vector<std::vector<int32_t>>;

// The split options are one shared object that outlives a test. It is copied before each test and
// written back afterwards, so the kind, time and measure counts set here don't reach other tests.
class ClipCommandsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        options = CCmdSplitClips::GetOptions();
    }
    void TearDown() override
    {
        CCmdSplitClips::GetOptions() = options;
        EditFixture::TearDown();
    }
    // A fresh start for a table row: the history goes first, since it holds the track's clips.
    void DropTrack(int number)
    {
        doc->GetUndoHistory().Clear();
        // The selection is emptied before the track is destroyed, so it names no clip that is
        // about to go away. The track may not exist yet, as in the first row of a table.
        Sel()->SelectNone();
        if (CTrack* track = song->GetTrack(number))
            CTrack::Destroy(track);
    }
    void SelectWhole(std::vector<CStream*> clips)
    {
        Sel()->SelectNone();
        for (CStream* clip : clips)
            Sel()->SelectStream(clip);
    }
    // Success means that the history grew by exactly one step. The command is handed to the
    // document and is not deleted here, so a caller must not rely on its pointer afterwards.
    bool Run(CCommand* command)
    {
        const int before = doc->GetUndoHistory().GetCount();
        doc->RunCommand(command);
        return doc->GetUndoHistory().GetCount() == before + 1;
    }
    // Writes only the kind and the time. Options such as everyMeasures or silenceMeasures must be
    // set by the test beforehand. All are in place before the command is built, so it finds them
    // whether it reads them then or when run.
    bool Split(CCmdSplitClips::ESplitType kind, int32_t time = 0)
    {
        auto& o = CCmdSplitClips::GetOptions();
        o.kind.SetValue(kind);
        o.time.m_value = time;
        return Run(new CCmdSplitClips);
    }

    CCmdSplitClips::Props options;
};

} // namespace

TEST_F(ClipCommandsTest, SplitAtTimeCutsOnlyBetweenEvents)
{
    struct Case {
        int32_t at;
        ClipList expected;
    } cases[] = {
        {0, {{100, 500, 900}}},            // before the first event: whole
        {100, {{100, 500, 900}}},          // at the first event: nothing before it
        {901, {{100, 500, 900}}},          // after the last event: whole
        {500, {{100}, {500, 900}}},        // an event at the cut goes to the later clip
        {501, {{100, 500}, {900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        DropTrack(1);
        CStream* clip = AddClip(1, {100, 500, 900});
        SelectWhole({clip});
        // One expected list means that nothing is cut. Undo is checked only for the rows that
        // really divide the clip.
        const bool changed = c.expected.size() > 1;
        // A split that cuts nothing still succeeds as a step.
        ASSERT_TRUE(Split(CCmdSplitClips::splitAtTime, c.at));
        EXPECT_EQ(Clips(song, 1), c.expected);
        if (changed) {
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
            EXPECT_EQ(Clips(song, 1), (ClipList{{100, 500, 900}}));
        }
    }
}

TEST_F(ClipCommandsTest, SplittingALinkedClipLeavesItsSiblingWhole)
{
    CStream* clip = AddClip(1, {0, 100, 200});
    CStream* sibling = CStream::Clone(clip, song->GetTrack(1), CStream::CloneLinked);
    // The sibling shares the events but has its own start time, so moving it to 960 shows the same
    // notes at 960, 1060 and 1160 and leaves the first clip at 0.
    ASSERT_TRUE(sibling->SetStartTime(960));
    ASSERT_TRUE(clip->HasLinkedClips());
    SelectWhole({clip});
    ASSERT_TRUE(Split(CCmdSplitClips::splitAtTime, 150));
    // The cut at 150 falls between 100 and 200. Had the split changed the shared storage in place,
    // the sibling would have lost its event at 1160 as well.
    EXPECT_EQ(Clips(song, 1), (ClipList{{0, 100}, {200}, {960, 1060, 1160}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Clips(song, 1), (ClipList{{0, 100, 200}, {960, 1060, 1160}}));
}

TEST_F(ClipCommandsTest, SplitRepeatedlyCutsEveryNMeasuresDownFromTheSelectionEnd)
{
    // One note a measure over 30 measures; the selection ends in measure 20.
    std::vector<int32_t> times;
    // Each note lies 10 ticks into its measure, so the first event of a clip tells in which
    // measure that clip begins.
    for (int m = 1; m <= 30; ++m)
        times.push_back(MeasureStart(m) + 10);
    CStream* clip = AddClip(1, times);
    SelectWhole({clip});
    Sel()->SelectTimeRange(0, MeasureStart(20) + 100);
    auto& o = CCmdSplitClips::GetOptions();
    o.startMeasure.m_value = 1;
    o.everyMeasures.m_value = 8;
    ASSERT_TRUE(Split(CCmdSplitClips::splitRepeatedly, MeasureStart(1)));
    std::vector<int32_t> firsts;
    for (auto& c : Clips(song, 1))
        firsts.push_back(c.front());
    // From measure 1 in steps of 8 the cuts fall at measures 9, 17 and 25, which gives clips of 8,
    // 8, 8 and 6 notes. The cut at 25 lies beyond the selection's end in measure 20, so that end
    // doesn't stop the cutting at 17.
    EXPECT_EQ(firsts, (std::vector<int32_t>{MeasureStart(1) + 10, MeasureStart(9) + 10, MeasureStart(17) + 10,
                                            MeasureStart(25) + 10}));
    size_t total = 0;
    for (auto& c : Clips(song, 1))
        total += c.size();
    // The first events alone would not show a note that was lost or doubled further inside a clip.
    EXPECT_EQ(total, 30u);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Clips(song, 1).size(), 1u);
}

TEST_F(ClipCommandsTest, SplitAtMarkersCutsAtEachMarker)
{
    CStream* clip = AddClip(1, {0, 500, 1000, 1500});
    song->GetMarkers()->Insert(CMarker(480, false, "a"));
    song->GetMarkers()->Insert(CMarker(1200, false, "b"));
    SelectWhole({clip});
    ASSERT_TRUE(Split(CCmdSplitClips::splitAtMarkers));
    // The cuts at 480 and 1200 both fall between events: 0 lies before the first, 500 and 1000
    // between the two, 1500 after the second.
    EXPECT_EQ(Clips(song, 1), (ClipList{{0}, {500, 1000}, {1500}}));
}

TEST_F(ClipCommandsTest, SplitWhenSilentNeedsMoreThanNEmptyMeasures)
{
    // The earlier material ends in measure 3; with a silence of 1 measure, a next event in
    // measure 5 is cut off, one in measure 4 is not.
    struct Case {
        int nextMeasure;
        size_t clips;
    } cases[] = {{4, 1}, {5, 2}, {9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nextMeasure);
        DropTrack(1);
        CStream* clip = AddClip(1, {MeasureStart(3), MeasureStart(3) + 100, MeasureStart(c.nextMeasure)});
        SelectWhole({clip});
        CCmdSplitClips::GetOptions().silenceMeasures.m_value = 1;
        ASSERT_TRUE(Split(CCmdSplitClips::splitWhenSilent));
        EXPECT_EQ(Clips(song, 1).size(), c.clips);
    }
    // A long note bridges the gap: its end, not its start, counts.
    DropTrack(1);
    CStream* clip = AddClip(1, {});
    // The note lasts 3 * 480 = 1440 ticks and ends where measure 4 begins, while the next one
    // starts in measure 5. Counted from its start, measures 2 to 4 would look empty and the clip
    // would be cut. The silence of 1 measure is still set from the loop.
    clip->AppendEvent(Note(0, 60, 100, 3 * kMeasure));
    clip->AppendEvent(Note(MeasureStart(5), 62));
    SelectWhole({clip});
    ASSERT_TRUE(Split(CCmdSplitClips::splitWhenSilent));
    EXPECT_EQ(Clips(song, 1).size(), 1u);
}

TEST_F(ClipCommandsTest, CreateClipsMakesOneClipPerTrackAndDropsEmptiedClips)
{
    CStream* a = AddClip(1, {0, 100, 200});
    CStream* b = AddClip(2, {50, 150});
    CStream* c = AddClip(2, {300});
    Sel()->SelectNone();
    // Events are chosen by index: 100 and 200 from the first clip, 150 from the second. The third
    // clip is chosen whole, so moving its only event leaves it empty.
    Sel()->SelectEvent(a, 1);
    Sel()->SelectEvent(a, 2);
    Sel()->SelectEvent(b, 1);
    Sel()->SelectStream(c);
    ASSERT_TRUE(Run(new CCmdCreateClips));
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Create Clips");
    EXPECT_EQ(Clips(song, 1), (ClipList{{0}, {100, 200}}));
    // Track 2: the emptied clip is gone; one new clip holds both moved events.
    EXPECT_EQ(Clips(song, 2), (ClipList{{50}, {150, 300}}));
    // The new clips are selected whole.
    CTrkEvtSelection* sel = Sel();
    int selectedClips = 0;
    for (int i = 0; i < sel->GetStreamCount(); ++i)
        if (!sel->GetStreamSelAt(i)->IsEmpty()) {
            ++selectedClips;
            EXPECT_TRUE(sel->IsWholeStreamSelected(sel->GetStreamAt(i), false));
        }
    EXPECT_EQ(selectedClips, 2);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Clips(song, 1), (ClipList{{0, 100, 200}}));
    // Undo has to bring back the emptied clip with 300 as a clip of its own, not merely return the
    // event to the track.
    EXPECT_EQ(Clips(song, 2), (ClipList{{50, 150}, {300}}));
}

TEST_F(ClipCommandsTest, CombinePutsEveryClipIntoTheFirstClipsTrack)
{
    // Made in the other order first, so that the later track's clip may sit lower in memory.
    for (int round = 0; round < 8; ++round) {
        DropTrack(1);
        DropTrack(3);
        CStream* late = AddClip(3, {50, 400});
        CStream* early = AddClip(1, {0});
        // The clip of track 3 is both made and selected first, yet the result must land on track
        // 1. The lowest track decides, not the order of selection.
        SelectWhole({late, early});
        ASSERT_TRUE(Run(new CCmdMergeClips));
        EXPECT_EQ(Clips(song, 1), (ClipList{{0, 50, 400}})) << round;
        EXPECT_TRUE(Clips(song, 3).empty()) << round;
        doc->GetUndoHistory().Clear();
    }
    DropTrack(1);
    DropTrack(3);
    CStream* a = AddClip(1, {0, 200});
    CStream* b = AddClip(1, {100});
    CStream* c = AddClip(3, {50, 400});
    AddClip(3, {900}); // not selected: stays
    SelectWhole({a, b, c});
    ASSERT_TRUE(Run(new CCmdMergeClips));
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Combine Clips");
    // Events from three clips are interleaved by time, so 50 from track 3 comes between 0 and 100
    // of track 1.
    EXPECT_EQ(Clips(song, 1), (ClipList{{0, 50, 100, 200, 400}}));
    EXPECT_EQ(Clips(song, 3), (ClipList{{900}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Clips(song, 1), (ClipList{{0, 200}, {100}}));
    EXPECT_EQ(Clips(song, 3), (ClipList{{50, 400}, {900}}));
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Clips(song, 1).size(), 1u);
}

TEST_F(ClipCommandsTest, UnlinkAsNewGroupOrIndependent)
{
    for (int method : {CCmdUnlinkClips::unlinkNewGroup, CCmdUnlinkClips::unlinkIndependent}) {
        SCOPED_TRACE(method);
        DropTrack(1);
        CStream* first = AddClip(1, {0, 100});
        // All three clips now share one storage. Only the first two will be selected, which leaves
        // the third as the one that must not change.
        CStream* second = CStream::Clone(first, song->GetTrack(1), CStream::CloneLinked);
        CStream* third = CStream::Clone(first, song->GetTrack(1), CStream::CloneLinked);
        second->SetStartTime(960);
        third->SetStartTime(1920);
        SelectWhole({first, second});
        auto* command = new CCmdUnlinkClips;
        // The method is set on the command itself, before it is run, and not through shared
        // options.
        command->method.SetValue(static_cast<CCmdUnlinkClips::EUnlinkMethod>(method));
        ASSERT_TRUE(Run(command));
        // The song's clips after the swap: find them by start time.
        CTrack* track = song->GetTrack(1);
        CStream* at[3] = {};
        for (CStream* clip : ClipsOnTrack(track))
            at[clip->GetStartTime() / 960] = clip;
        ASSERT_TRUE(at[0] && at[1] && at[2]);
        EXPECT_NE(at[2]->GetImp(), at[0]->GetImp());
        // With both others gone from the group, the third clip is left alone in its storage and no
        // longer counts as linked.
        EXPECT_FALSE(at[2]->HasLinkedClips());
        if (method == CCmdUnlinkClips::unlinkNewGroup)
            EXPECT_EQ(at[0]->GetImp(), at[1]->GetImp());
        else
            EXPECT_NE(at[0]->GetImp(), at[1]->GetImp());
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        for (CStream* clip : ClipsOnTrack(track))
            EXPECT_EQ(clip->CountLinkedClips(), 2);
    }
}
