// Clip Properties on the selected clips of a song window: what the dialog opens with, what OK
// changes (shared names and colours in every linked copy, starts only where they agreed), one
// undo step that puts everything back, Cancel changing nothing, and playback paused around a move.
#include "TrackViewFixture.h"

#include "editing/ClipProperties.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "editing/UndoHistory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/ClipColors.h"
#include "views/track/ClipPropsDlg.h"
#include "views/track/ClipsView.h"
#include "ui/ColorSwatch.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs the clip properties command on a real song window and answers its modal dialog from a
// callback. Each test adds clips to the song, selects them, and lets the callback check and fill
// the dialog's fields before it sends OK or Cancel. Then the clips, the undo history and in places
// the painted pane are compared with what was expected.
class ClipPropertiesTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        TrackViewFixture::SetUp();
        frame = OpenFrame(std::string());
        ASSERT_NE(frame, nullptr);
        song = doc->GetSong();
        tb = song->GetTimebase();
    }
    void TearDown() override
    {
        // The chooser is set on the class, not on a dialog, so it would otherwise stay for the
        // next test.
        CClipPropsDlg::SetColorChooser(nullptr);
        TrackViewFixture::TearDown();
    }

    // Gives the numbered track, created if it is not there yet, a clip of three notes one quarter
    // apart: with start 0 they lie at 0, tb and 2 * tb. The views are told afterwards, because the
    // clip is put into the song directly.
    CStream* AddClip(int number, int32_t start, const char* name)
    {
        CTrack* track = song->GetTrack(number);
        if (!track)
            track = CTrack::Create(song, number);
        CStream* clip = CStream::Create(track, 4, true);
        for (int i = 0; i < 3; ++i) {
            CEvent e;
            e.Init(CEvent::Note, start + i * tb);
            clip->AppendEvent(e);
        }
        clip->SetName(name);
        doc->NotifyViews(nullptr, hintTrackReplaced, number);
        return clip;
    }
    // Replaces the selection and notifies once at the end, when it is complete.
    void Select(std::initializer_list<CStream*> clips)
    {
        doc->GetSelection()->SelectNone();
        for (CStream* c : clips)
            doc->GetSelection()->SelectStream(c);
        doc->GetSelectionHolder()->NotifyChanged(nullptr);
    }
    // Runs the command; the dialog, once shown, is handed to act, which ends it.
    bool Run(std::function<void(CClipPropsDlg&)> act)
    {
        // Set up before the command, since a modal dialog does not return until it is ended.
        // Done() then catches a command that never showed its dialog.
        ModalAnswers<CClipPropsDlg> answer([&](CClipPropsDlg* dlg) { act(*dlg); });
        const bool result = RunClipProperties(doc, frame);
        EXPECT_TRUE(answer.Done());
        return result;
    }
    static void Ok(CClipPropsDlg& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); }

    CTrackViewFrame* frame = nullptr;
    CSeq* song = nullptr;
    int tb = 120;
};

} // namespace

TEST_F(ClipPropertiesTest, RenamingOneOfTwoLinkedClipsRenamesBothAndOneUndoPutsItBack)
{
    CStream* a = AddClip(1, 0, "Riff");
    // The linked copy shares its name with the first clip but keeps a start of its own, moved to 8
    // * tb below.
    CStream* b = CStream::Clone(a, CTrack::Create(song, 3), CStream::CloneLinked);
    ASSERT_NE(b, nullptr);
    b->SetStartTime(8 * tb);
    Select({a});
    // Lets paints still waiting from the set-up go by before the spy listens, so that it collects
    // only what comes after.
    QApplication::processEvents();
    CClipsView* pane = frame->GetClipsPane();
    QRegion painted;
    // Adds up the region of each paint event and returns false, so the pane still paints as usual.
    struct Spy : QObject {
        QRegion* region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                *region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    spy.region = &painted;
    pane->installEventFilter(&spy);
    const int steps = doc->GetUndoHistory().GetCount();
    EXPECT_TRUE(Run([](CClipPropsDlg& dlg) {
        EXPECT_EQ(dlg.GetNameEdit()->text(), QStringLiteral("Riff"));
        // The count is of the other linked copies; the clip itself is not in it.
        EXPECT_EQ(dlg.GetLinkedCount()->text(), QStringLiteral("1"));
        EXPECT_TRUE(dlg.GetLinkedCount()->isEnabled());
        EXPECT_FALSE(dlg.GetLengthEdit()->isEnabled());
        EXPECT_EQ(dlg.GetDefaultColorBox()->checkState(), Qt::Checked);
        dlg.GetNameEdit()->setText(QStringLiteral("Hook"));
        Ok(dlg);
    }));
    EXPECT_STREQ(a->GetName(), "Hook");
    EXPECT_STREQ(b->GetName(), "Hook");
    EXPECT_EQ(a->GetStartTime(), 0);
    // Two clips changed their name, yet it is one step.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    // Both tracks' rows are repainted.
    QApplication::processEvents();
    for (int track : {1, 3})
        EXPECT_TRUE(painted.intersects(pane->GetTrackRowRect(track).ToQRect())) << track;
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_STREQ(a->GetName(), "Riff");
    EXPECT_STREQ(b->GetName(), "Riff");
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_STREQ(b->GetName(), "Hook");
}

TEST_F(ClipPropertiesTest, FieldsTheClipsDisagreeOnOpenEmptyAndLeaveEachClipAsItWas)
{
    CStream* a = AddClip(1, 0, "Verse");
    CStream* b = AddClip(2, 4 * tb, "Chorus");
    // Now the two differ in name, start and colour, so none of these fields has a common value to
    // show.
    a->SetColor(static_cast<int>(RGB(200, 0, 0)));
    Select({a, b});
    QApplication::processEvents();
    EXPECT_TRUE(Run([](CClipPropsDlg& dlg) {
        EXPECT_TRUE(dlg.GetNameEdit()->text().isEmpty());
        EXPECT_TRUE(dlg.GetStartEdit()->text().isEmpty());
        EXPECT_FALSE(dlg.GetStartEdit()->isEnabled());
        EXPECT_FALSE(dlg.GetLinkedCount()->isEnabled());
        EXPECT_EQ(dlg.GetDefaultColorBox()->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dlg.GetSwatch()->GetColor(), GetSysColor(COLOR_BTNFACE));
        // Checking the default colour is the one change.
        dlg.GetDefaultColorBox()->click();
        // A three-state box moves on one state per click, so this clicks until it is checked
        // instead of relying on the starting state.
        while (dlg.GetDefaultColorBox()->checkState() != Qt::Checked)
            dlg.GetDefaultColorBox()->click();
        EXPECT_EQ(dlg.GetSwatch()->GetColor(), GetClipScreenColor(kColorMidiClips));
        Ok(dlg);
    }));
    EXPECT_STREQ(a->GetName(), "Verse");
    EXPECT_STREQ(b->GetName(), "Chorus");
    EXPECT_EQ(a->GetStartTime(), 0);
    EXPECT_EQ(b->GetStartTime(), 4 * tb);
    // -1 is the stored value for the default colour. Both clips get it, since the box was the one
    // field given a value.
    EXPECT_EQ(a->GetColor(), -1);
    EXPECT_EQ(b->GetColor(), -1);
    // Drawn in the default colour of a MIDI track.
    doc->GetSelection()->SelectNone();
    doc->GetSelectionHolder()->NotifyChanged(nullptr);
    QApplication::processEvents();
    CClipsView* pane = frame->GetClipsPane();
    const QImage image = pane->grab().toImage();
    const CRect r = pane->GetClipRect(a);
    const COLORREF midi = GetClipScreenColor(kColorMidiClips);
    // Samples the clip's body 6 pixels in from its left edge, at half height. The clips were
    // deselected first, so this is the colour of an unselected clip.
    EXPECT_EQ(image.pixel(r.left + 6, (r.top + r.bottom) / 2), qRgb(GetRValue(midi), GetGValue(midi), GetBValue(midi)));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(a->GetColor(), static_cast<int>(RGB(200, 0, 0)));
}

TEST_F(ClipPropertiesTest, CancelChangesNothingAndPushesNoStep)
{
    CStream* a = AddClip(1, 0, "Intro");
    Select({a});
    // Counted here rather than taken as zero, so the check does not depend on the set-up.
    const int steps = doc->GetUndoHistory().GetCount();
    EXPECT_FALSE(Run([](CClipPropsDlg& dlg) {
        dlg.GetNameEdit()->setText(QStringLiteral("Changed"));
        dlg.GetStartEdit()->setText(QStringLiteral("5:1:000"));
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    }));
    EXPECT_STREQ(a->GetName(), "Intro");
    EXPECT_EQ(a->GetStartTime(), 0);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
}

TEST_F(ClipPropertiesTest, ANewStartAndAChosenColourMoveTheClipWithPlaybackPausedAroundIt)
{
    // Stands in for the player and counts the calls. Returning true from PausePlayback reports
    // that playback was paused, and the test then expects exactly one resume.
    struct Transport : IEditTransport {
        int paused = 0, resumed = 0;
        bool PausePlayback(CSeq*) override
        {
            ++paused;
            return true;
        }
        void ResumePlayback(CSeq*) override { ++resumed; }
    } transport;
    IEditTransport* installed = IEditTransport::GetInstalled();
    IEditTransport::Install(&transport);
    CStream* a = AddClip(1, 0, "Solo");
    Select({a});
    // Takes the place of the colour dialog: it writes the colour through the reference and returns
    // true for a choice made.
    CClipPropsDlg::SetColorChooser([](COLORREF& c, QWidget*) {
        c = RGB(10, 200, 30);
        return true;
    });
    const std::string twoMeasures = [&] {
        // The third measure's start, as the start field shows it.
        return std::string("3:1:000");
    }();
    EXPECT_TRUE(Run([&](CClipPropsDlg& dlg) {
        dlg.GetChooseColorButton()->click();
        // Choosing a colour clears the default colour box by itself.
        EXPECT_EQ(dlg.GetDefaultColorBox()->checkState(), Qt::Unchecked);
        EXPECT_EQ(dlg.GetSwatch()->GetColor(), RGB(10, 200, 30));
        dlg.GetStartEdit()->setText(QString::fromStdString(twoMeasures));
        Grab(&dlg, "clip-properties.png");
        Ok(dlg);
    }));
    // Put back before the counts are read and before the local stub goes out of scope; the undo
    // below therefore runs with the earlier transport.
    IEditTransport::Install(installed);
    // Measure 3 starts two measures of four quarters into the song, which is 8 * tb.
    EXPECT_EQ(a->GetStartTime(), 8 * tb);
    EXPECT_EQ(a->GetColor(), static_cast<int>(RGB(10, 200, 30)));
    EXPECT_EQ(transport.paused, 1);
    EXPECT_EQ(transport.resumed, 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(a->GetStartTime(), 0);
    EXPECT_EQ(a->GetColor(), -1);
}

TEST_F(ClipPropertiesTest, ABadStartKeepsTheDialogOpen)
{
    CStream* a = AddClip(1, 0, "Intro");
    Select({a});
    EXPECT_FALSE(Run([](CClipPropsDlg& dlg) {
        dlg.GetStartEdit()->setText(QStringLiteral("nonsense!"));
        Ok(dlg);
        EXPECT_TRUE(dlg.isVisible()) << "a start that does not read keeps the dialog open";
        // The dialog is still modal after the refused OK, so the test has to end it, or Run would
        // not return. That Cancel is also why Run answers false.
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    }));
    EXPECT_EQ(a->GetStartTime(), 0);
}

TEST_F(ClipPropertiesTest, TheCommandReachesTheClipsPaneAndIsOfferedOnlyWithAClipSelected)
{
    CStream* a = AddClip(1, 0, "Intro");
    CClipsView* pane = frame->GetClipsPane();
    CCmdUI ui;
    // With a CCmdUI the message only asks whether the command is available; with a null pointer,
    // as further down, it carries it out.
    ASSERT_TRUE(pane->OnCmdMsg(ID_CLIPS_PROPERTIES, &ui));
    EXPECT_FALSE(ui.IsEnabled());
    Select({a});
    // A fresh object, so that its state cannot be left over from the first question.
    CCmdUI selected;
    ASSERT_TRUE(pane->OnCmdMsg(ID_CLIPS_PROPERTIES, &selected));
    EXPECT_TRUE(selected.IsEnabled());
    ModalAnswers<CClipPropsDlg> answer([](CClipPropsDlg* dlg) {
        dlg->GetNameEdit()->setText(QStringLiteral("Opening"));
        Ok(*dlg);
    });
    EXPECT_TRUE(pane->OnCmdMsg(ID_CLIPS_PROPERTIES, nullptr));
    EXPECT_TRUE(answer.Done());
    EXPECT_STREQ(a->GetName(), "Opening");
}
