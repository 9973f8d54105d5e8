// "Loop / Auto Shuttle" and its command: the song's loop record in one dialog, refused end times
// before the start, the loop switch that follows "Stop at the End Time", and the command that
// waits while recording but changes the playing song at once.
#include "VirtualAppFixture.h"

#include "app/transport/AutoShuttleDlg.h"
#include "views/base/CmdUI.h"
#include "app/transport/DocRecordCommands.h"
#include "app/transport/TransportCommands.h"
#include "engine/Engine.h"
#include "engine/OutputBlocks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

namespace {

// Drives the loop dialog against the active document of a started application. SetUp makes that
// document's song the active one, and the tests then either build the dialog on the main frame
// themselves or open it through the real command, with the answer queued beforehand. Controls are
// reached by their ids, and results are read back from the song, the controls or the engine.
class AutoShuttleTest : public VirtualAppFixture {
protected:
    void SetUp() override
    {
        VirtualAppFixture::SetUp();
        doc = app.GetActiveTunemillDoc();
        ASSERT_TRUE(doc);
        song = doc->GetSong();
        SetActiveSong(song);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the active-song pointer is no longer set while the
        // application goes down.
        SetActiveSong(nullptr);
        VirtualAppFixture::TearDown();
    }
    static QWidget* Item(QWidget* dlg, int id) { return GetDlgItem(dlg, id); }
    // The casts here and in SetText are unchecked: the id must name a button here and a line edit
    // there.
    static void Press(QWidget* dlg, int id) { static_cast<QAbstractButton*>(Item(dlg, id))->click(); }
    static void SetText(QWidget* dlg, int id, const char* text) { static_cast<QLineEdit*>(Item(dlg, id))->setText(text); }
    // Asks for the command's state without running it. An id that nothing handles fails the test,
    // but the call still returns.
    bool Enabled(int id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(app.RouteCommand(id, &ui));
        return ui.IsEnabled();
    }
    // Runs the command; the dialog, once open, is handed to `answer`.
    void RunCommand(std::function<void(CAutoShuttleDlg*)> answer)
    {
        // Queued before the command, because RunCommand returns only once the dialog is closed;
        // the timer fires in the event loop that runs meanwhile. The answer therefore has to close
        // the dialog itself, with OK or Cancel.
        QTimer::singleShot(0, [answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CAutoShuttleDlg*>(w); dlg && dlg->isVisible()) {
                    answer(dlg);
                    return;
                }
            ADD_FAILURE() << "no dialog";
        });
        ASSERT_TRUE(app.RunCommand(CDocRecordCommands::kAutoShuttleId));
    }

    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
};

TEST_F(AutoShuttleTest, LoopContinuouslyIsOpenOnlyWhileStopAtTheEndIsTicked)
{
    CAutoShuttleDlg dlg(app.GetMainFrame());
    // The record's order is stop at the end, rewind, loop, then start and end in ticks.
    dlg.LoadFrom(CSeq::Loop{1, 0, 1, 0, 480});
    dlg.show();
    QApplication::processEvents();
    QWidget* loop = Item(&dlg, CAutoShuttleDlg::kLoopId);
    EXPECT_TRUE(loop->isEnabled());
    static_cast<QAbstractButton*>(Item(&dlg, CAutoShuttleDlg::kStopAtEndId))->click();
    EXPECT_FALSE(loop->isEnabled());
    EXPECT_EQ(GetButtonCheck(loop), BST_CHECKED) << "greyed, the tick stays";
    static_cast<QAbstractButton*>(Item(&dlg, CAutoShuttleDlg::kStopAtEndId))->click();
    EXPECT_TRUE(loop->isEnabled());

    CAutoShuttleDlg closed(app.GetMainFrame());
    // The loop flag is set but stop at the end is not, so the greying must come from loading and
    // not from a click.
    closed.LoadFrom(CSeq::Loop{0, 1, 1, 0, 480});
    closed.show();
    QApplication::processEvents();
    EXPECT_FALSE(Item(&closed, CAutoShuttleDlg::kLoopId)->isEnabled()) << "on opening too";
}

TEST_F(AutoShuttleTest, AnEndBeforeTheStartIsRefusedWithABeep)
{
    struct Case {
        const char* start;
        const char* end;
        bool accepted;
    };
    // Times in measure:beat:tick; at 120 ticks a quarter "2:1:000" is 480.
    song->SetTimebase(120);
    // In 4/4, "1:4:119" is 3 * 120 + 119 = 479, one tick before the start at 480, and is refused.
    // An end equal to the start is accepted.
    const Case cases[] = {{"2:1:000", "1:4:119", false}, {"2:1:000", "2:1:000", true}, {"1:1:000", "3:1:000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        CAutoShuttleDlg dlg(app.GetMainFrame());
        dlg.show();
        QApplication::processEvents();
        SetText(&dlg, CAutoShuttleDlg::kStartId, c.start);
        SetText(&dlg, CAutoShuttleDlg::kEndId, c.end);
        // Reset after the texts are set, so only a beep caused by OK is counted.
        beeps = 0;
        Press(&dlg, IDOK);
        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        EXPECT_EQ(beeps, c.accepted ? 0 : 1);
        if (!c.accepted)
            EXPECT_TRUE(Item(&dlg, CAutoShuttleDlg::kStartId)->hasFocus());
    }
}

TEST_F(AutoShuttleTest, OkStoresTheLoopAndCancelChangesNothing)
{
    song->SetTimebase(120);
    // With all flags off, one click on a box ticks it.
    song->SetLoop(CSeq::Loop{0, 0, 0, 0, 0});
    RunCommand([](CAutoShuttleDlg* dlg) {
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kRewindId))->click();
        SetText(dlg, CAutoShuttleDlg::kEndId, "3:1:000");
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(song->GetLoop(), (CSeq::Loop{0, 0, 0, 0, 0}));
    RunCommand([](CAutoShuttleDlg* dlg) {
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kRewindId))->click();
        // Has to come before the loop click: the loop box is disabled until this one is ticked,
        // and click() does nothing on a disabled button.
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kStopAtEndId))->click();
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kLoopId))->click();
        SetText(dlg, CAutoShuttleDlg::kStartId, "2:1:000");
        SetText(dlg, CAutoShuttleDlg::kEndId, "3:1:000");
        Press(dlg, IDOK);
    });
    // "2:1:000" is 480 and "3:1:000" is 960, two measures of 4 * 120 ticks.
    EXPECT_EQ(song->GetLoop(), (CSeq::Loop{1, 1, 1, 480, 960}));
}

TEST_F(AutoShuttleTest, TheCommandWaitsWhileRecordingAndChangesThePlayingSongAtOnce)
{
    EXPECT_TRUE(Enabled(CDocRecordCommands::kAutoShuttleId));
    // Only the state flag is set, nothing records; it goes back to 0 before playing starts.
    app.GetTransportState().recording = 1;
    EXPECT_FALSE(Enabled(CDocRecordCommands::kAutoShuttleId));
    app.GetTransportState().recording = 0;

    song->SetTimebase(120);
    CTransportCommands& transport = app.GetTransport();
    ASSERT_TRUE(transport.StartPlay(song, nullptr, true));
    EXPECT_TRUE(Enabled(CDocRecordCommands::kAutoShuttleId));
    EXPECT_FALSE(Enabled(CDocRecordCommands::kStepRecordId)) << "step recording waits while playing";
    // The starting point for the check after the dialog: without it, a loop already active would
    // pass there.
    EXPECT_FALSE(app.GetEngine()->GetOutputBlocks().IsLoopActive());
    RunCommand([](CAutoShuttleDlg* dlg) {
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kStopAtEndId))->click();
        static_cast<QAbstractButton*>(Item(dlg, CAutoShuttleDlg::kLoopId))->click();
        // The start field is left alone, which is why the stored loop begins at 0.
        SetText(dlg, CAutoShuttleDlg::kEndId, "2:1:000");
        Press(dlg, IDOK);
    });
    EXPECT_TRUE(app.IsTransportRunning());
    EXPECT_EQ(song->GetLoop(), (CSeq::Loop{1, 0, 1, 0, 480}));
    EXPECT_TRUE(app.GetEngine()->GetOutputBlocks().IsLoopActive()) << "the playing song loops from the next block on";
    // Stops the song before TearDown clears the active song.
    transport.StopPlay(true);
}

TEST_F(AutoShuttleTest, Picture)
{
    song->SetTimebase(120);
    CAutoShuttleDlg dlg(app.GetMainFrame());
    // At 120 ticks a quarter in 4/4 this loop runs from 2:1:000 to 5:1:000.
    dlg.LoadFrom(CSeq::Loop{1, 1, 1, 480, 1920});
    dlg.show();
    QApplication::processEvents();
    Grab(&dlg, "auto-shuttle-285.png");
}

} // namespace
