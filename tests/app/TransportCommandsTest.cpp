// The transport commands in the running application, offscreen, without a JACK server: the panic
// reset's progress box and its cancel, the marker and loop commands, and the Record Options
// dialog. Playback and recording on the device path are in TransportJackTest.
#include "app/MainFrame.h"
#include "app/transport/RecordModeDlg.h"
#include "app/transport/TransportCommands.h"
#include "engine/Engine.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "audio/AudChannels.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "ui/ActiveSong.h"
#include "ui/PercentDoneDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

class TransportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        // No server: the engine opens without devices. The private server's name comes back after
        // the test: a later test on that server would find none.
        if (const char* server = std::getenv("JACK_DEFAULT_SERVER"))
            m_server = server;
        setenv("JACK_DEFAULT_SERVER", ("hdnoserver" + std::to_string(getpid())).c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        song = doc->GetSong();
    }
    void TearDown() override
    {
        app.ExitInstance();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
        if (m_server.empty())
            unsetenv("JACK_DEFAULT_SERVER");
        else
            setenv("JACK_DEFAULT_SERVER", m_server.c_str(), 1);
    }

    std::string m_server;
    TestHome home;
    CTunemillApp app;
    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
};

// A cancel used to leave the box hidden but alive, the main window disabled by its modal state,
// the status line on the last "Reset:" text and the audio controllers untouched.
TEST_F(TransportCommandsTest, APanicResetClosesItsBoxAndResetsTheControllersEvenWhenCancelled)
{
    app.WriteIniInt("PanicStrength", 1);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        if (cancel)
            QTimer::singleShot(0, [] {
                if (CPercentDoneDlg* box = GetPercentDoneDlg())
                    if (auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(box, IDCANCEL)))
                        button->click();
            });
        const int resets = app.GetEngine()->GetAudioChannels().GetControllerResetCount();
        ASSERT_TRUE(app.RunCommand(ID_TRANSPORT_RESET));
        EXPECT_EQ(GetPercentDoneDlg(), nullptr);
        EXPECT_TRUE(app.GetMainFrame()->isEnabled());
        EXPECT_EQ(app.GetMainFrame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
        EXPECT_EQ(app.GetEngine()->GetAudioChannels().GetControllerResetCount(), resets + 1);
    }
}

TEST_F(TransportCommandsTest, MarkerCommandsStepFromTheNowTime)
{
    ASSERT_TRUE(song->GetMarkers()->Insert(CMarker(480, false, "a")));
    ASSERT_TRUE(song->GetMarkers()->Insert(CMarker(960, false, "b")));
    struct Case {
        int32_t now;
        int command;
        int32_t after;
    };
    const Case cases[] = {
        {0, ID_GO_NEXT_MARKER, 480},    {480, ID_GO_NEXT_MARKER, 960}, {700, ID_GO_NEXT_MARKER, 960},
        {1200, ID_GO_NEXT_MARKER, 1200},  // after the last marker: nothing
        {960, ID_GO_PREVIOUS_MARKER, 480},    // exactly on a marker: the one before it
        {1200, ID_GO_PREVIOUS_MARKER, 960},  {480, ID_GO_PREVIOUS_MARKER, 480},  // nothing before the first
        {100, ID_GO_PREVIOUS_MARKER, 100},                       // nor from before the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " from " << c.now);
        song->SetNow(c.now);
        app.RunCommand(c.command);
        EXPECT_EQ(song->GetNow(), c.after);
    }
}

TEST_F(TransportCommandsTest, LoopTurnsBothFlagsOnUnlessBothWereOn)
{
    for (auto [stopAtEnd, continuously] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << stopAtEnd << continuously);
        CSeq::Loop loop = song->GetLoop();
        loop.stopAtEnd = stopAtEnd;
        loop.loopContinuously = continuously;
        song->SetLoop(loop);
        ASSERT_TRUE(app.RunCommand(ID_TRANSPORT_LOOP));
        const int on = stopAtEnd && continuously ? 0 : 1;
        EXPECT_EQ(song->GetLoop().stopAtEnd, on);
        EXPECT_EQ(song->GetLoop().loopContinuously, on);
    }
}

TEST_F(TransportCommandsTest, NothingIsRewoundOrStoppedBeforeAnythingPlayed)
{
    // Opening the song activated it (its hardware state made it the play song): undo that.
    app.GetEngine()->SetPlaySong(nullptr);
    song->SetNow(480);
    EXPECT_TRUE(app.RunCommand(ID_TRANSPORT_REWIND));
    EXPECT_EQ(song->GetNow(), 480);
    CCmdUI stop(ID_TRANSPORT_STOP);
    ASSERT_TRUE(app.RouteCommand(ID_TRANSPORT_STOP, &stop));
    EXPECT_FALSE(stop.IsEnabled());
}

TEST_F(TransportCommandsTest, RecordOptionsEnablesThePunchTimesOnlyForAutoPunch)
{
    SetActiveSong(song);  // the punch times show in the song's own units
    CRecordModeDlg dlg(app.GetMainFrame());
    dlg.m_mode.SetValue(CRecordModeDlg::overwrite);
    dlg.m_punchIn.m_value = 1920;
    dlg.m_punchOut.m_value = 960;
    dlg.show();
    QApplication::processEvents();
    auto button = [&](int id) { return dynamic_cast<QAbstractButton*>(GetDlgItem(&dlg, id)); };
    auto enabled = [&] { return GetDlgItem(&dlg, CRecordModeDlg::kPunchInId)->isEnabled(); };
    EXPECT_TRUE(button(CRecordModeDlg::kOverwriteId)->isChecked());
    EXPECT_FALSE(enabled());
    button(CRecordModeDlg::kAutoPunchId)->click();
    EXPECT_TRUE(enabled());
    EXPECT_TRUE(GetDlgItem(&dlg, CRecordModeDlg::kPunchOutLabelId)->isEnabled());
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/record-options.png"));
    button(CRecordModeDlg::kSoundOnSoundId)->click();
    EXPECT_FALSE(enabled());
    button(CRecordModeDlg::kAutoPunchId)->click();
    button(CRecordModeDlg::kSeparateTracksId)->click();
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(dlg.m_mode.GetValue(), CRecordModeDlg::autoPunch);
    EXPECT_EQ(dlg.m_loopRecord.GetValue(), CRecordModeDlg::separateTracks);
    // A punch-out before the punch-in is raised to it.
    EXPECT_EQ(dlg.m_punchIn.m_value, 1920);
    EXPECT_EQ(dlg.m_punchOut.m_value, 1920);
    SetActiveSong(nullptr);
}

} // namespace
