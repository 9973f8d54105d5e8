// The audio view's own commands through the program's router: From = Now and Thru = Now at the
// view's Now in samples, Set Loop Points from the selection (nothing while recording), the snap
// dialog's Cancel, and Scrub refused without audio hardware.
#include "AudioViewFixture.h"

#include "app/transport/TransportState.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "engine/Engine.h"
#include "editing/TrkEvtSelection.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioViewMetrics.h"
#include "views/base/CmdUI.h"
#include "support/ModalAnswer.h"

#include <QDialog>
#include <QToolBar>
#include <QTest>

#include <fstream>

namespace {

class AudioViewCommandsTest : public AudioViewFixture {
protected:
    // The virtual core and audio driver without audio outputs: a system with no audio hardware
    // (no JACK server is reached, though an earlier test's may still run).
    void PrepareHome() override
    {
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nCore=virtual\nAudioOutputs=0\nAudioInputs=0\n";
        // The device layer is the program's setting, not the engine's.
        std::ofstream(home.File("TUNEMILL.INI")) << "[WINTUNE]\nAudExtDLL=virtual\n";
    }
    bool Open()
    {
        if (!MakeSong({0, 1}) || !OpenAudio())
            return false;
        ShowBothClips();
        song = doc->GetSong();
        sel = doc->GetSelection();
        return true;
    }
    // The view's Now at a pixel, off the tick grid (so that the sample shows whose Now was used).
    int64_t NowAt(int x)
    {
        view->SetNowAtPixel(x, false);
        return view->GetNowSamples();
    }
    bool ClipSelected(int track) { return sel->IsStreamSelected(song->GetTrack(track)->GetStreams()[0]); }

    CSeq* song = nullptr;
    CTrkEvtSelection* sel = nullptr;
};

// Answers the next modal dialog with Cancel.
class CancelNextDialog {
public:
    CancelNextDialog()
        : m_answer(
              [this](QDialog* dlg) {
                  ++cancelled;
                  dlg->reject();
              },
              10)
    {
    }
    int cancelled = 0;

private:
    ModalAnswers<QDialog> m_answer;
};

} // namespace

TEST_F(AudioViewCommandsTest, FromAndThruNowTakeTheViewsNowAndSelectTheShownEventsOnlyForARange)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int64_t a = view->Horizontal().ToValue(100) + 7, b = view->Horizontal().ToValue(400) + 7;
    struct Case {
        int id;
        int nowX;
        bool expectRange;  // else empty at Now
    } const cases[] = {
        {ID_SELECT_FROM_NOW, 250, true},   // Now inside [a, b]: [Now, b]
        {ID_SELECT_FROM_NOW, 500, false},  // Now after b: empty at Now
        {ID_SELECT_THRU_NOW, 250, true},   // [a, Now]
        {ID_SELECT_THRU_NOW, 50, false},   // Now before a: empty at Now
    };
    for (const Case& c : cases) {
        sel->SelectNone();
        sel->SetSampleRange(a, b);
        const int64_t now = NowAt(c.nowX);
        ASSERT_TRUE(app->RunCommand(c.id)) << c.id;
        const bool from = c.id == ID_SELECT_FROM_NOW;
        const int64_t start = !c.expectRange ? now : from ? now : a;
        const int64_t end = !c.expectRange ? now : from ? b : now;
        EXPECT_EQ(sel->GetSampleFrom(), start) << c.id << " " << c.nowX;
        EXPECT_EQ(sel->GetSampleThru(), end) << c.id << " " << c.nowX;
        EXPECT_EQ(sel->GetFrom(), song->SamplesToTicks(start)) << c.id << " " << c.nowX;
        // The shown tracks' events only for a range.
        EXPECT_EQ(sel->IsTrackSelected(0, false), c.expectRange) << c.id << " " << c.nowX;
        EXPECT_EQ(sel->IsTrackSelected(1, false), c.expectRange) << c.id << " " << c.nowX;
        EXPECT_EQ(ClipSelected(0), c.expectRange) << c.id << " " << c.nowX;
    }
    // F9 is the program's key for From = Now; it reaches the view from its pane.
    sel->SetSampleRange(a, b);
    const int64_t now = NowAt(300);
    QTest::keyClick(view->GetPane(), Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(sel->GetSampleFrom(), now);
    EXPECT_EQ(sel->GetSampleThru(), b);
}

TEST_F(AudioViewCommandsTest, SetLoopPointsTakesTheSelectionUnlessRecording)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int64_t a = view->Horizontal().ToValue(120) + 3, b = view->Horizontal().ToValue(330) + 3;
    sel->SelectSampleRange(a, b);
    CCmdUI ui(ID_SET_LOOP_POINTS);
    ASSERT_TRUE(app->RouteCommand(ID_SET_LOOP_POINTS, &ui));
    EXPECT_TRUE(ui.IsEnabled());
    ASSERT_TRUE(app->RunCommand(ID_SET_LOOP_POINTS));
    const CSeq::Loop loop = song->GetLoop();
    EXPECT_EQ(loop.start, sel->GetFrom());
    EXPECT_EQ(loop.end, sel->GetThru());
    EXPECT_EQ(loop.stopAtEnd, 1);
    EXPECT_EQ(loop.loopContinuously, 1);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), a);
    EXPECT_EQ(song->GetAudDocument()->GetLoopThru(), b);

    // While recording the loop stays as it was.
    sel->SelectSampleRange(view->Horizontal().ToValue(10), view->Horizontal().ToValue(50));
    app->GetTransportState().recording = 1;
    app->RunCommand(ID_SET_LOOP_POINTS);
    app->GetTransportState().recording = 0;
    EXPECT_EQ(song->GetLoop(), loop);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), a);
    EXPECT_EQ(song->GetAudDocument()->GetLoopThru(), b);
}

TEST_F(AudioViewCommandsTest, ACancelledSnapDialogLeavesShiftClickAloneButSnapPropertiesStillSnaps)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    CSnapGrid& snap = view->GetSnapGrid();
    const SAudioViewDefaults before = AudioViewDefaults();

    // Shift with Snap to Grid opens the dialog; Cancel leaves snapping off and the defaults alone.
    snap.Enable(false);
    QTest::keyPress(view->GetPane(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(QApplication::keyboardModifiers() & Qt::ShiftModifier);
    {
        CancelNextDialog cancel;
        ASSERT_TRUE(app->RunCommand(ID_SNAP_TO_GRID));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    QTest::keyRelease(view->GetPane(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(snap.IsEnabled());
    EXPECT_EQ(AudioViewDefaults().snap, before.snap);
    EXPECT_EQ(AudioViewDefaults().gridNumerator, before.gridNumerator);

    // Snap Properties cancelled still turns snapping on, and the defaults stay.
    {
        CancelNextDialog cancel;
        ASSERT_TRUE(app->RunCommand(ID_SNAP_PROPERTIES));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    EXPECT_TRUE(snap.IsEnabled());
    EXPECT_EQ(AudioViewDefaults().snap, before.snap);
}

TEST_F(AudioViewCommandsTest, ScrubIsRefusedWithoutAudioHardware)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    // The silent layer opens on any machine: what refuses the tool is the missing outputs.
    ASSERT_TRUE(app->GetEngine()->GetAudioChannels().IsOpen());
    CCmdUI ui(ID_TOOL_SCRUB);
    ASSERT_TRUE(app->RouteCommand(ID_TOOL_SCRUB, &ui));
    EXPECT_FALSE(ui.IsEnabled());
    // Neither the command nor its key B changes the tool.
    app->RunCommand(ID_TOOL_SCRUB);
    Key(view->GetPane(), Qt::Key_B);
    QApplication::processEvents();
    EXPECT_EQ(view->GetToolKind(), CAudioView::kToolSelect);
    bool found = false;
    for (QAction* a : frame->GetToolBar()->actions())
        if (a->toolTip() == QLatin1String("Scrub [B]")) {
            found = true;
            EXPECT_FALSE(a->isEnabled());
        }
    EXPECT_TRUE(found);
}
