// Collecting a song's events into the layout: bar lines, ties across keys, the shortest note,
// held take notes, trimming, staves and clefs, and running out of memory.
#include "NotationFixture.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffLayoutCheck.h"
#include "song/PercussionBindings.h"

namespace {

using StaffCollection = NotationFixture;

// One note and the voice texts expected for the first two measures. Lengths in these texts are
// 32nds, so 32 fills a 4/4 measure of 480 ticks.
struct SnapCase {
    const char* what;
    NoteSpec note;
    std::vector<std::string> measure1;
    std::vector<std::string> measure2;
};

// Each note starts or ends 14 or 15 ticks from the bar line at 480, on either side of the limit of
// 15. The start at 466 moves to 480, and its end at 566 rounds to 570, which leaves 90 ticks or
// length 6. The ends at 494 and 466 both become 480, while 495 is far enough to make a tied piece
// of one grid step.
TEST_F(StaffCollection, NotesNearBarLinesSnapToThem)
{
    // Timebase 120 on the sixteenth grid: a grid step is 30 ticks, half a step 15.
    const SnapCase cases[] = {
        {"starting less than half a step before the bar line: next measure", {466, 60, 100}, {"32r"},
         {"6:35 2r 8r 16r"}},
        {"ending less than half a step after the bar line: ends at it", {360, 60, 134}, {"24r 8:35"}, {"32r"}},
        {"ending less than half a step before the bar line: extended to it", {360, 60, 106}, {"24r 8:35"}, {"32r"}},
        {"ending half a step after the bar line: tied over", {360, 60, 135}, {"24r 8:35~"}, {"2:^35 6r 8r 16r"}},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest calls SetUp once per test, so the loop calls it again to get an empty song;
        // otherwise the notes of earlier cases would still be there.
        SetUp();
        AddTrack(1, {c.note}, 10);
        Layout({1});
        EXPECT_EQ(Voices(1), c.measure1);
        EXPECT_EQ(Voices(2), c.measure2);
    }
}

// The note runs from 240 to 720, so 240 ticks, length 16, fall on each side of the bar line. Each
// piece is spelled in the key of its own measure: step 38 with a sharp, then step 39 without an
// accidental, since the six flats already include G flat.
TEST_F(StaffCollection, FourBeatNoteOnBeatThreeTiesIntoTheNextKey)
{
    SetMeter(2, 4, 2, -6);
    AddTrack(1, {{240, 66, 480}}, 10);
    Layout({1});
    // F sharp in C major, then G flat (implied by six flats) in the next measure.
    EXPECT_EQ(Voices(1), std::vector<std::string>{"16r 16:38#~"});
    EXPECT_EQ(Voices(2), std::vector<std::string>{"16:^39 16r"});
    const NoteItem* first = m_layout->GetSlot(1).voices[0]->groups->next->notes;
    const NoteItem* second = m_layout->GetSlot(2).voices[0]->groups->notes;
    EXPECT_EQ(first->event, second->event);
    EXPECT_EQ(first->clip, second->clip);
}

TEST_F(StaffCollection, NoteLongerThanItsMeasureIsOnePiecePerMeasure)
{
    AddTrack(1, {{0, 60, 1440}}, 10);
    Layout({1});
    EXPECT_EQ(Voices(1), std::vector<std::string>{"32:35~"});
    EXPECT_EQ(Voices(2), std::vector<std::string>{"32:^35~"});
    EXPECT_EQ(Voices(3), std::vector<std::string>{"32:^35"});
    EXPECT_EQ(Voices(4), std::vector<std::string>{"32r"});
}

// 5 ticks are less than half a grid step and would round to nothing, yet the note gets a whole
// step of 30 ticks, length 2. Only the start of the text is compared, so the rests after it do not
// matter.
TEST_F(StaffCollection, ShortNotesAndHeldTakeNotesAreOneGridStep)
{
    AddTrack(1, {{0, 60, 5}}, 10);
    CStaffLayout& layout = Layout({1});
    EXPECT_EQ(Voices(1)[0].substr(0, 4), "2:35");

    // A note still held in the take being recorded.
    CStream* take = CStream::Create(m_song->GetTrack(1), 0, false);
    CEvent held;
    held.Init(CEvent::Note, 480);
    held.SetKey(62);
    held.SetVelocity(90);
    held.SetDuration(0xFFFF);
    take->InsertEvents(0, held, 1);
    layout.SetRecordingClip(take);
    ASSERT_EQ(layout.RebuildLayout(-1, 1, 100000), -1);
    EXPECT_EQ(Voices(2)[0].substr(0, 4), "2:36");
    // The layout outlives the take here, so it has to let go of it before the take is destroyed.
    layout.SetRecordingClip(nullptr);
    CStream::Destroy(take);
}

// The late note at 40 snaps to 30, inside a chord that lasts until 60. With trim on, the chord is
// cut to 30 ticks, so one voice can hold both. A note that starts a full step before the end
// leaves the chord whole and needs a second voice.
TEST_F(StaffCollection, TrimCutsAChordWhereANoteStartsInItsLastPart)
{
    // A chord two grid steps long; a note 20 ticks (less than a step) before its end.
    const std::vector<NoteSpec> late = {{0, 60, 60}, {0, 64, 60}, {40, 67, 80}};
    // A note exactly one step before the end.
    const std::vector<NoteSpec> step = {{0, 60, 60}, {0, 64, 60}, {30, 67, 90}};
    struct {
        const char* what;
        std::vector<NoteSpec> notes;
        bool trim;
        size_t voices;
    } cases[] = {
        {"trim on, late note: one voice", late, true, 1},
        {"trim off, late note: two voices", late, false, 2},
        {"trim on, note a step before the end: two voices", step, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        AddTrack(1, c.notes, 10);
        Layout({1}, 1, 2, false, c.trim);
        EXPECT_EQ(Voices(1).size(), c.voices);
    }
    SetUp();
    AddTrack(1, late, 10);
    Layout({1}, 1, 2, false, true);
    EXPECT_EQ(Voices(1)[0].substr(0, 14), "2:35,37 6:39 8");
}

TEST_F(StaffCollection, EmptyMeasuresHaveOneRestAndTheSongStartSlotIsConverted)
{
    AddTrack(1, {}, 10);
    CStaffLayout& layout = Layout({1});
    EXPECT_TRUE(layout.IsSongStartShown());
    const NoteGroup* slot0 = layout.GetSlot(0).voices[0]->groups;
    EXPECT_EQ(slot0->unit, 32);
    EXPECT_EQ(slot0->length, 32);
    EXPECT_EQ(slot0->next, nullptr);
    EXPECT_EQ(layout.GetStaff(0).carriedLyric.event, -1);
    for (int k = 1; k <= layout.GetLastSlot(); ++k)
        EXPECT_EQ(Voices(k), std::vector<std::string>{"32r"}) << k;
}

// Without a stored clef the notes decide. Track 1 spans 36 to 84 and is split at 60 into two
// staves, which makes five staves for four tracks. Tracks 2 and 3 share the top note 70 and differ
// only in the lowest: 49 gives a bass clef, 50 a treble clef. The track without notes gets a
// treble clef.
TEST_F(StaffCollection, AutomaticClefsFromTheNotes)
{
    AddTrack(1, {{0, 36, 120}, {120, 84, 120}});
    AddTrack(2, {{0, 49, 120}, {120, 70, 120}});
    AddTrack(3, {{0, 50, 120}, {120, 70, 120}});
    AddTrack(4, {});
    CStaffLayout& layout = Layout({1, 2, 3, 4});
    ASSERT_EQ(layout.GetStaffCount(), 5);
    EXPECT_EQ(layout.GetTrackEntry(0).splitPitch, 60);
    EXPECT_EQ(layout.GetStaff(0).clef, ClefTreble);
    EXPECT_EQ(layout.GetStaff(1).clef, ClefBass);
    EXPECT_EQ(layout.GetStaff(2).clef, ClefBass);
    EXPECT_EQ(layout.GetStaff(3).clef, ClefTreble);
    EXPECT_EQ(layout.GetStaff(4).clef, ClefTreble);
    // The decision is stored back into the track.
    int clef = 0, split = 0;
    m_song->GetTrack(2)->GetStoredPair(&clef, &split);
    EXPECT_EQ(clef, ClefBass);
    // Notes below the split go to the lower staff.
    EXPECT_EQ(Voices(1, 0), std::vector<std::string>{"8r 8:49 16r"});
    EXPECT_EQ(Voices(1, 1), std::vector<std::string>{"8:21 8r 16r"});
}

TEST_F(StaffCollection, DrumTrackOfOneNoteIsAPercussionLineReadBackAsThatNote)
{
    ASSERT_TRUE(InitInstruments());
    CInstrument* drums = new CInstrument("Drums");
    drums->SetDrumPatch(-1, -1, true);
    GetInstruments().Add(drums);
    CTrack* track = AddTrack(1, {{0, 38, 120}, {240, 38, 120}});
    // The events themselves stay on channel 0; it is the track's channel that leads to the drum
    // instrument.
    track->SetChannel(9);
    AddTrack(2, {{0, 36, 120}, {120, 42, 60}, {240, 38, 120, 0, 20}});
    m_song->GetTrack(2)->SetChannel(9);
    SaveAndLoad();
    AssignInstrument(m_song->GetTrack(1)->GetPort(), 9, drums);
    SetMeter(1, 4, 2, 3); // percussion staves keep no key signature
    CStaffLayout& layout = Layout({1, 2});
    EXPECT_EQ(layout.GetStaff(0).clef, ClefPercussionLine);
    EXPECT_EQ(layout.GetStaff(1).clef, ClefPercussionStaff);
    EXPECT_EQ(layout.GetSlot(1).keySig[0], 0);
    EXPECT_EQ(layout.GetSlot(1).keySig[1], 0);
    const CTrack* line = m_song->GetTrack(1);
    for (int display = 0; display < 128; ++display)
        ASSERT_EQ(PercussionInputNote(line, display, 0, nullptr), 38) << display;
    // The drum table: 36 on display 65 (F4, step 38), 42 a cross head on 79 (G5, step 46).
    EXPECT_EQ(Voices(1, 1)[0].substr(0, 11), "8:38 4:46 4");
    const NoteItem* hat = layout.GetSlot(1).voices[1]->groups->next->notes;
    EXPECT_EQ(hat->percussion & PercHeadMask, 1);
    EXPECT_EQ(hat->percussion & PercParenthesized, 0);
    // A note softer than 32 is a ghost note, in parentheses.
    const NoteItem* ghost = nullptr;
    for (const NoteGroup* g = layout.GetSlot(1).voices[1]->groups; g; g = g->next)
        if (g->notes && g->notes->step == 42) // 38 on display 72, C5
            ghost = g->notes;
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(ghost->percussion & PercParenthesized, 0);
    ExitInstruments();
}

// Tracks 0 to 22 take one staff each and the split track needs two, which would make 25 where 24
// fit. It is left out, and so is track 24, although one staff is still free.
TEST_F(StaffCollection, StaffLimitDropsTheSplitTrackThatDoesNotFitAndEveryTrackAfterIt)
{
    std::vector<int> tracks;
    for (int t = 0; t < 23; ++t) {
        AddTrack(t, {}, 10);
        tracks.push_back(t);
    }
    AddTrack(23, {}, -127, 60);
    AddTrack(24, {}, 10);
    tracks.push_back(23);
    tracks.push_back(24);
    SaveAndLoad();
    // The fixture's Layout takes its track list by value, so the test builds its own layout to see
    // the caller's list being shortened.
    CStaffDoc doc(m_song.get());
    CStaffLayout layout(m_song.get(), &doc);
    EXPECT_EQ(layout.SetStaffTracks(tracks), 1);
    EXPECT_EQ(layout.GetStaffCount(), 23);
    EXPECT_EQ(tracks.size(), 23u);

    std::vector<int> ones;
    for (int t = 0; t < 23; ++t)
        ones.push_back(t);
    ones.push_back(24);
    EXPECT_EQ(layout.SetStaffTracks(ones), 1);
    EXPECT_EQ(layout.GetStaffCount(), 24);
}

class CountingHost : public IStaffLayoutHost {
public:
    void WarningMessage(int id) override { warnings.push_back(id); }
    void CloseFrame() override { ++closes; }
    std::vector<int> warnings;
    int closes = 0;
};

TEST_F(StaffCollection, CappedPoolFailsTheRebuildCleanly)
{
    std::vector<NoteSpec> notes;
    for (int i = 0; i < 64; ++i)
        notes.push_back({i * 30, 60 + i % 12, 45});
    AddTrack(1, notes, 10);
    SaveAndLoad();
    CStaffDoc doc(m_song.get());
    CountingHost host;
    CStaffLayout layout(m_song.get(), &doc, &host);
    std::vector<int> tracks = {1};
    ASSERT_EQ(layout.SetStaffTracks(tracks), 1);
    layout.GetHeap().SetCap(100);
    EXPECT_EQ(layout.RebuildLayout(-1, 1, 100000), -2);
    EXPECT_EQ(host.warnings, std::vector<int>{17146});
    EXPECT_EQ(host.closes, 1);
    layout.FreeLayout();
    EXPECT_EQ(layout.GetHeap().GetLiveCount(), 0);

    // The flag is static, so all layouts share it: while it is set, a rebuild fails even with the
    // cap lifted by 0. It must be cleared again, or the last rebuild here and those of later tests
    // would fail too.
    CStaffLayout::SetClosingAfterOutOfMemory(true);
    layout.GetHeap().SetCap(0);
    EXPECT_EQ(layout.RebuildLayout(-1, 1, 100000), -2);
    CStaffLayout::SetClosingAfterOutOfMemory(false);
    EXPECT_EQ(layout.RebuildLayout(-1, 1, 100000), -1);
}

// A rebuild of one track takes the track number, not the staff index, and returns it on success;
// the voices of track 1 must still be there afterwards.
TEST_F(StaffCollection, OneTrackRebuildKeepsTheOtherTracks)
{
    AddTrack(1, {{0, 60, 120}}, 10);
    AddTrack(2, {{0, 64, 240}}, 10);
    CStaffLayout& layout = Layout({1, 2});
    EXPECT_EQ(layout.RebuildLayout(2, 1, 100000), 2);
    EXPECT_EQ(Voices(1, 0)[0].substr(0, 4), "8:35");
    EXPECT_EQ(Voices(1, 1)[0].substr(0, 5), "16:37");
}

} // namespace

namespace {

// The window opens at tick 480. The latest lyric before it, at 240, has an empty first line and is
// passed over for the one at 0, whose trailing hyphen sets the hyphen flag.
TEST_F(StaffCollection, TextsBeforeTheWindowAreCarriedInUnlessTheirFirstLineIsEmpty)
{
    AddTrack(1, {{0, 60, 120}}, 10);
    AddText(1, CEvent::Lyric, 0, "Hal-");
    AddText(1, CEvent::Lyric, 240, "\nsecond line only");
    AddText(1, CEvent::Expression, 120, "dolce");
    AddText(1, CEvent::Lyric, 960 + 5, "le");
    CStaffLayout& layout = Layout({1}, 3);
    const StaffInfo& staff = layout.GetStaff(0);
    // The window starts at measure 2 (the measure before the first shown one).
    ASSERT_EQ(staff.carriedLyric.event, 1); // after the note at the same time
    EXPECT_TRUE(staff.carriedLyric.hyphen);
    // The expression at 120 was inserted in time order, ahead of the lyric at 240, which makes it
    // event 2.
    EXPECT_EQ(staff.carriedExpression.event, 2);
    EXPECT_FALSE(staff.carriedExpression.hyphen);
    // The lyric of measure 3 is a symbol of slot 1, snapped to the measure's start.
    const SymbolRef* symbol = layout.GetSlot(1).symbols[0];
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->offset, 0);
    EXPECT_EQ(symbol->next, nullptr);
    // Lyrics below the staff widen its bottom margin.
    EXPECT_GT(staff.bottomMargin, 4 * layout.GetMetrics().staffSpace);
}

// Lengths count whole 32nds, so a sixty-fourth beat comes to 0 and a measure of four such beats
// has length 0. In ticks it still lasts 4 * 7.5 = 30, which puts the note at 510 at the start of
// measure 3.
TEST_F(StaffCollection, MeterOfASixtyFourthBeatLeavesItsMeasuresEmpty)
{
    SetMeter(2, 4, 6);
    SetMeter(3, 4, 2);
    AddTrack(1, {{0, 60, 500}, {480 + 10, 62, 10}, {480 + 30, 64, 120}}, 10);
    CStaffLayout& layout = Layout({1});
    EXPECT_EQ(layout.GetSlot(2).beatLength, 0);
    // The note's piece beyond the bar line and the note inside the empty measure are dropped.
    EXPECT_EQ(Voices(1), std::vector<std::string>{"32:35~"});
    EXPECT_EQ(Voices(2), std::vector<std::string>{"0r"});
    EXPECT_EQ(CheckStaffLayout(layout), "");
    EXPECT_EQ(Voices(3)[0].substr(0, 4), "8:37");
}

} // namespace
