// The "Step Record" dialog on the application's engine (virtual core): notes injected into the
// engine's input reach the step recorder through the input thread; the dialog advances, skips
// the pattern's rests, deletes the last step and keeps the clip as one undo step.
#include "VirtualAppFixture.h"

#include "app/transport/StepRecordDlg.h"
#include "editing/UndoAction.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Plays MIDI bytes into a running engine and checks what the step recorder makes of them: the
// notes in the clip, the time it moves to, and what the song and its undo history hold afterwards.
// Most cases call Open, which picks a track and starts the recording, then send keys and press the
// dialog's buttons by id, and compare the clip as a list of Note values. The table tests need
// neither engine nor dialog, as they call static functions. A dialog must be gone before the
// application it runs on is torn down.
struct Note {
    int32_t time;
    int key;
    int duration;
    bool operator==(const Note&) const = default;
};

// Lets a failed comparison print its notes as {time, key, duration} instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{" << n.time << ", " << n.key << ", " << n.duration << "}";
}

class StepRecordDlgTest : public VirtualAppFixture {
protected:
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        doc = app.GetActiveTunemillDoc();
        ASSERT_TRUE(doc);
        song = doc->GetSong();
        // The tick counts in the dialog tests rest on this: a quarter is 120 ticks and a whole
        // note 480.
        song->SetTimebase(120);
    }
    void TearDown() override
    {
        // The dialog was given the document, the engine and the main frame, so it goes while they
        // still exist.
        dlg.reset();
        VirtualAppFixture::TearDown();
    }
    // Starts a recording on the given track, counted from 0. The track must be current before
    // Begin, which makes it if the song has none there. The dialog is shown without a modal loop,
    // so the test keeps control.
    CStepRecordDlg& Open(int track = 0)
    {
        doc->SetCurrentTrack(track);
        dlg = std::make_unique<CStepRecordDlg>(doc, app.GetEngine(), app.GetMainFrame());
        EXPECT_TRUE(dlg->Begin());
        dlg->show();
        QApplication::processEvents();
        return *dlg;
    }
    QWidget* Item(int id) { return GetDlgItem(dlg.get(), id); }
    void Click(int id) { static_cast<QAbstractButton*>(Item(id))->click(); }
    // Sends a note on with velocity 100 and its note off together. The release matters: the
    // recorder does not advance while a key is held.
    void Key(int key) { PlayInput({{0x90, uint8_t(key), 100}, {0x80, uint8_t(key), 0}}); }
    // Collects the clip's notes in event order. Other events, such as controllers, are left out,
    // so a test that cares about them has to check GetEventCount as well.
    static std::vector<Note> Notes(CStream* clip)
    {
        std::vector<Note> out;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int32_t at = 0;
            const CEvent* e = clip->GetEventPtr(i, &at);
            if (e->GetType() == CEvent::Note)
                out.push_back({at, e->GetKey(), e->GetDuration()});
        }
        return out;
    }

    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
    std::unique_ptr<CStepRecordDlg> dlg;
};

TEST(StepRecordTable, LengthsFollowTheTimebaseDottedAndTruncated)
{
    struct Case {
        int value, ppq;
        bool dotted;
        int32_t ticks;
    };
    // A triplet takes two thirds of the plain length and a dot adds half. A dotted triplet eighth
    // at 96 is 48 * 2 / 3 = 32, then 48 with the dot. A triplet sixteenth at 100 is 16.67 and is
    // cut to 16. "Other" has no table length and gives 0.
    const Case cases[] = {
        {CStepRecordDlg::tvWhole, 120, false, 480},        {CStepRecordDlg::tvTripletQuarter, 120, false, 80},
        {CStepRecordDlg::tvEighth, 120, true, 90},         {CStepRecordDlg::tvTripletThirtySecond, 120, false, 10},
        {CStepRecordDlg::tvQuarter, 120, true, 180},       {CStepRecordDlg::tvTripletEighth, 96, true, 48},
        {CStepRecordDlg::tvTripletSixteenth, 100, false, 16}, {CStepRecordDlg::tvOther, 120, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStepRecordDlg::TableLength(c.value, c.ppq, c.dotted), c.ticks) << c.value << " at " << c.ppq;
}

TEST(StepRecordTable, PatternsAreShownWithBeatDigitsAndRests)
{
    // A beat is shown as the last digit of its position counted from 1, so the tenth is 0 and the
    // eleventh 1. Dots, blanks and r in either case are rests. A pattern of rests alone gets a
    // beat appended: three rests become "...4".
    const std::pair<const char*, const char*> cases[] = {
        {"x.r4", "1..4"}, {"1.3.", "1.3."}, {"R r", "...4"}, {"abcdefghijkl", "123456789012"}, {".", ".2"},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(CStepRecordDlg::NormalizePattern(typed), shown) << typed;
    // Sixty-four rests: the last one becomes the beat, the length stays within the limit.
    const std::string rests(64, '.');
    const std::string normal = CStepRecordDlg::NormalizePattern(rests);
    ASSERT_EQ(normal.size(), 64u);
    // Position 64 ends in 4. Appending a beat, as for shorter patterns, would make 65 characters.
    EXPECT_EQ(normal.back(), '4');
}

TEST_F(StepRecordDlgTest, AChordFromTheInputGivesThreeNotesAndOneAdvance)
{
    CStepRecordDlg& d = Open();
    auto* keep = static_cast<QPushButton*>(Item(IDOK));
    auto* close = static_cast<QPushButton*>(Item(IDCANCEL));
    EXPECT_FALSE(keep->isEnabled());
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(close->text(), "Close");
    EXPECT_FALSE(Item(CStepRecordDlg::kDeleteId)->isEnabled());
    // Three keys go down and none comes up, so the step stays open and the time must not move yet.
    PlayInput({{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}});
    EXPECT_EQ(d.GetTime(), 0) << "keys still held";
    PlayInput({{0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0}});
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 120}, {0, 64, 120}, {0, 67, 120}}));
    // One quarter for the whole chord; an advance per note would give 360.
    EXPECT_EQ(d.GetTime(), 120);
    EXPECT_EQ(song->GetNow(), 120);
    // Tick 120 is the second beat of the first measure.
    EXPECT_EQ(static_cast<QLineEdit*>(Item(CStepRecordDlg::kTimeId))->text(), "1:02:000");
    EXPECT_TRUE(keep->isEnabled());
    // With something to keep, the default button moves from Close to Keep, and Close turns into
    // Cancel.
    EXPECT_TRUE(keep->isDefault());
    EXPECT_EQ(close->text(), "Cancel");
    EXPECT_TRUE(Item(CStepRecordDlg::kDeleteId)->isEnabled());
}

TEST_F(StepRecordDlgTest, DottedQuarterStepsGiveNotesOfTheirLengthWhenTheDurationFollows)
{
    CStepRecordDlg& d = Open();
    Click(CStepRecordDlg::kDottedId);
    // A dotted quarter is 120 + 60 ticks. The duration follows the step here, so the first note is
    // 180 long too.
    EXPECT_EQ(d.GetStepLength(), 180);
    Key(60);
    // A second click takes the dot off again, before the plain values are chosen.
    Click(CStepRecordDlg::kDottedId);
    // The buttons' ids run in the order of the table's values, so the first id plus a value names
    // a button.
    Click(int(CStepRecordDlg::kFirstStepId) + CStepRecordDlg::tvTripletQuarter);
    Click(int(CStepRecordDlg::kFirstDurationId) + CStepRecordDlg::tvSixteenth);
    EXPECT_EQ(d.GetStepLength(), 80);
    Key(62);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 180}, {180, 62, 30}}));
    // The advance uses the step and not the duration: 180 + 80 = 260, though the second note lasts
    // only 30.
    EXPECT_EQ(d.GetTime(), 260);
    // "Other" in either group takes dotted away.
    Click(int(CStepRecordDlg::kFirstDurationId) + CStepRecordDlg::tvOther);
    EXPECT_FALSE(Item(CStepRecordDlg::kDottedId)->isEnabled());
}

TEST_F(StepRecordDlgTest, APatternsRestsAreSkipped)
{
    CStepRecordDlg& d = Open();
    auto* pattern = static_cast<QLineEdit*>(Item(CStepRecordDlg::kPatternId));
    pattern->setFocus();
    QTest::keyClicks(pattern, "x.r4");
    EXPECT_EQ(pattern->text(), "1..4");
    pattern->clear();
    QTest::keyClicks(pattern, "1.3.");
    EXPECT_EQ(d.GetPattern(), "1.3.");
    Key(60);
    // From position 0 the rest at 1 is passed over, so one key moves two quarters, to 240 and
    // position 2.
    EXPECT_EQ(d.GetTime(), 240);
    EXPECT_EQ(d.GetPatternPos(), 2);
    Key(62);
    EXPECT_EQ(d.GetTime(), 480);
    // The rest at 3 is passed over as well and the pattern starts again at 0.
    EXPECT_EQ(d.GetPatternPos(), 0);
    Key(64);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 120}, {240, 62, 120}, {480, 64, 120}}));
    // A right click toggles a position: the rest at 2 becomes its beat.
    d.TogglePatternAt(1);
    EXPECT_EQ(d.GetPattern(), "123.");
    // Index 7 lies beyond the four positions; the new beat becomes the fifth and the gap is not
    // filled with rests.
    d.TogglePatternAt(7);
    EXPECT_EQ(d.GetPattern(), "123.5") << "behind the end a beat is appended";
}

TEST_F(StepRecordDlgTest, DeleteTakesBackExactlyTheLastStep)
{
    CStepRecordDlg& d = Open();
    Key(60);
    // The second step holds two notes and a controller that arrives while the keys are down, which
    // makes four events with the first note.
    PlayInput({{0x90, 62, 100}, {0x90, 65, 100}, {0xB0, 64, 127}, {0x80, 62, 0}, {0x80, 65, 0}});
    EXPECT_EQ(d.GetTime(), 240);
    ASSERT_EQ(d.GetClip()->GetEventCount(), 4);
    Click(CStepRecordDlg::kDeleteId);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 120}}));
    // Notes would not show a controller left behind, so the events are counted too.
    EXPECT_EQ(d.GetClip()->GetEventCount(), 1);
    EXPECT_EQ(d.GetTime(), 120);
    // Only one step can be taken back; the button waits for a new step.
    EXPECT_FALSE(Item(CStepRecordDlg::kDeleteId)->isEnabled());
    // The next step goes where the deleted one was.
    Key(67);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 120}, {120, 67, 120}}));
}

TEST_F(StepRecordDlgTest, WithoutAutoAdvanceDeleteTakesBackOnlyTheLastStep)
{
    CStepRecordDlg& d = Open();
    // Auto advance is on when the dialog opens, so one click turns it off.
    Click(CStepRecordDlg::kAutoAdvanceId);
    ASSERT_FALSE(static_cast<QAbstractButton*>(Item(CStepRecordDlg::kAutoAdvanceId))->isChecked());
    Key(60);
    EXPECT_EQ(d.GetTime(), 0);
    Click(CStepRecordDlg::kAdvanceId);
    EXPECT_EQ(d.GetTime(), 120);
    Key(62);
    Click(CStepRecordDlg::kAdvanceId);
    Key(64);
    ASSERT_EQ(Notes(d.GetClip()).size(), 3u);
    // Only the note at 240 goes. The two earlier steps must survive although no key release ever
    // moved the time.
    Click(CStepRecordDlg::kDeleteId);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{0, 60, 120}, {120, 62, 120}}));
    EXPECT_EQ(d.GetTime(), 240) << "without auto advance the time stays";
}

TEST_F(StepRecordDlgTest, KeepIsOneUndoStepThatTakesTheTrackItMadeAlong)
{
    // The recording starts at Now, so the first note falls at 240 and not at 0.
    song->SetNow(240);
    const int before = doc->GetUndoHistory().GetCount();
    CStepRecordDlg& d = Open(3);
    ASSERT_TRUE(song->GetTrack(3));
    // The label counts tracks from 1, and the track just made has no name to follow the dash.
    EXPECT_EQ(static_cast<QLabel*>(Item(CStepRecordDlg::kTrackLabelId))->text(), "4 - ");
    Key(60);
    Key(62);
    Click(IDOK);
    EXPECT_FALSE(app.GetEngine()->IsStepRecording());
    EXPECT_EQ(song->GetNow(), 240) << "Now returns to where it was";
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), before + 1);
    // The count before the recording is also the index of the entry it added.
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(before)->GetName(), "Step Record");
    CTrack* track = song->GetTrack(3);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_EQ(Notes(track->GetStreams().GetAt(0)), (std::vector<Note>{{240, 60, 120}, {360, 62, 120}}));
    (void)d;

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(3), nullptr);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    // Undo took the track out of the song, so it is looked up again instead of using the old
    // pointer.
    track = song->GetTrack(3);
    ASSERT_TRUE(track);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_EQ(Notes(track->GetStreams().GetAt(0)).size(), 2u);
}

// Undo takes away the track the recording made, but never with clips put on it since.
TEST_F(StepRecordDlgTest, UndoLeavesATrackItMadeWhenOtherClipsJoinedIt)
{
    Open(4);
    Key(60);
    Click(IDOK);
    CTrack* track = song->GetTrack(4);
    ASSERT_TRUE(track);
    // A clip put on the track by other means, after the recording was kept.
    CStream* later = CStream::Create(track, 0, true);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // The same track object stays, now holding only the later clip; redo then adds the recorded
    // one beside it.
    ASSERT_EQ(song->GetTrack(4), track);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_EQ(track->GetStreams().GetAt(0), later);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(track->GetStreams().GetCount(), 2);
}

// Keep after every step was deleted again keeps nothing, not even the track made for it.
TEST_F(StepRecordDlgTest, KeepWithNothingLeftMakesNoUndoStepAndNoTrack)
{
    const int before = doc->GetUndoHistory().GetCount();
    Open(6);
    Key(60);
    Click(CStepRecordDlg::kDeleteId);
    Click(IDOK);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before);
    EXPECT_EQ(song->GetTrack(6), nullptr);
}

TEST_F(StepRecordDlgTest, UndoOnAnExistingTrackTakesOnlyTheRecordedClip)
{
    CTrack* track = CTrack::Create(song, 1);
    track->SetName("Lead");
    CStream* old = CStream::Create(track, 0, true);
    CStepRecordDlg& d = Open(1);
    EXPECT_EQ(static_cast<QLabel*>(Item(CStepRecordDlg::kTrackLabelId))->text(), "2 - Lead");
    Key(60);
    // Taken before Keep so the test can tell this very clip from the older one after redo.
    CStream* recorded = d.GetClip();
    Click(IDOK);
    ASSERT_EQ(track->GetStreams().GetCount(), 2);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(song->GetTrack(1), track);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    EXPECT_EQ(track->GetStreams().GetAt(0), old);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(track->GetStreams().GetCount(), 2);
    // Redo must bring back the same clip object; its place among the track's clips is left open.
    EXPECT_TRUE(track->GetStreams().GetAt(0) == recorded || track->GetStreams().GetAt(1) == recorded);
}

TEST_F(StepRecordDlgTest, CancelLeavesNothingBehind)
{
    const int before = doc->GetUndoHistory().GetCount();
    Open(5);
    Key(60);
    // The track is in the song while recording runs, so Cancel has something to remove.
    ASSERT_TRUE(song->GetTrack(5));
    Click(IDCANCEL);
    EXPECT_EQ(song->GetTrack(5), nullptr);
    // The fixture still owns the dialog object here: closing it ends the recording, without
    // waiting for its destruction.
    EXPECT_FALSE(app.GetEngine()->IsStepRecording());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before);
    // Input after the dialog went reaches nothing.
    Key(62);
    EXPECT_EQ(song->GetTrack(5), nullptr);
}

TEST_F(StepRecordDlgTest, TheScrollBarAndCtrlKeysMoveTheTime)
{
    CStepRecordDlg& d = Open();
    auto* bar = static_cast<QScrollBar*>(Item(CStepRecordDlg::kScrollId));
    EXPECT_EQ(bar->minimum(), 1);
    // The bar's positions are measures counted from 1.
    EXPECT_EQ(bar->maximum(), 3);
    struct Step {
        int action, position;
        int32_t time;
    };
    // The times build on each other, as each action starts from where the last one left the song.
    // A single step moves 120 ticks and a page one measure of 480. Moving to position 3 gives (3 -
    // 1) * 480 = 960.
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepSub, 0, 0},    // not below 0
        {QAbstractSlider::SliderSingleStepAdd, 0, 120},
        {QAbstractSlider::SliderPageStepAdd, 0, 480},
        {QAbstractSlider::SliderPageStepAdd, 0, 960},
        {QAbstractSlider::SliderPageStepSub, 0, 480},
        {QAbstractSlider::SliderMove, 3, 960},
        {QAbstractSlider::SliderToMinimum, 0, 0},
    };
    for (const Step& s : steps) {
        d.OnScroll(s.action, s.position);
        EXPECT_EQ(d.GetTime(), s.time) << s.action;
        EXPECT_EQ(song->GetNow(), s.time);
    }
    QTest::keyClick(Item(CStepRecordDlg::kTimeId), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d.GetTime(), 480);
    QTest::keyClick(Item(CStepRecordDlg::kTimeId), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(d.GetTime(), 0);
    // Typed into the edit, the recorder takes the time at once.
    auto* edit = static_cast<QLineEdit*>(Item(CStepRecordDlg::kTimeId));
    edit->selectAll();
    QTest::keyClicks(edit, "3:1:0");
    // Measure 3, beat 1 starts after two measures of 480 ticks.
    EXPECT_EQ(d.GetTime(), 960);
    Key(60);
    EXPECT_EQ(Notes(d.GetClip()), (std::vector<Note>{{960, 60, 120}}));
}

TEST_F(StepRecordDlgTest, ADialogThatCannotStartSaysSoAndMakesNothing)
{
    // Keeps the engine busy with a recording on another track, so the dialog's own start is
    // refused.
    ASSERT_TRUE(app.GetEngine()->StartStepRecording(CStream::Create(CTrack::Create(song, 9), 0, true), {}));
    // Built by hand because Open expects Begin to succeed.
    CStepRecordDlg d(doc, app.GetEngine(), app.GetMainFrame());
    doc->SetCurrentTrack(2);
    const size_t shown = boxes.size();
    EXPECT_FALSE(d.Begin());
    EXPECT_EQ(song->GetTrack(2), nullptr);
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back(), "Out of memory.");
    // This recording belongs to the test and not to the dialog, so the test ends it.
    app.GetEngine()->StopStepRecording();
}

// The user's path: the command runs the dialog modally on the active document.
TEST_F(StepRecordDlgTest, TheCommandRunsTheDialogOnTheActiveSong)
{
    const int before = doc->GetUndoHistory().GetCount();
    bool answered = false;
    // RunCommand does not return while the modal dialog is open. The timer fires inside the
    // dialog's own event loop, where it can play a note and press Keep; without that click the
    // test would hang.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CStepRecordDlg*>(w); d && d->isVisible()) {
                PlayInput({{0x90, 60, 100}, {0x80, 60, 0}});
                static_cast<QAbstractButton*>(GetDlgItem(d, IDOK))->click();
                answered = true;
                return;
            }
    });
    ASSERT_TRUE(app.RunCommand(ID_STEP_RECORD));
    // Guards against a command that returns without having shown the dialog.
    EXPECT_TRUE(answered);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before + 1);
    EXPECT_FALSE(app.GetEngine()->IsStepRecording());
}

TEST_F(StepRecordDlgTest, Picture)
{
    song->SetTimebase(120);
    // Made before Open so the recording uses this track and its label shows a name.
    CTrack::Create(song, 0)->SetName("Piano");
    Open();
    Key(60);
    auto* pattern = static_cast<QLineEdit*>(Item(CStepRecordDlg::kPatternId));
    QTest::keyClicks(pattern, "1.3.");
    Grab(dlg.get(), "step-record-290.png");
}

} // namespace
