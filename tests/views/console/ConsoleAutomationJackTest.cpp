// The console's automation on a private JACK server: a control held while its automation plays
// keeps its own level until it is let go, aux and main moves are recorded on the console automation
// track (read back from the saved MIDI file with python3-mido) and play back, and the console's
// frame stays open while its console records or monitors an input.
#include "ConsoleAudioJackFixture.h"

#include "document/DocFile.h"
#include "support/TestPaths.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace consolejack;

class ConsoleAutomationJack : public ConsoleAudioJack {
protected:
    // Controller 7 at value every step ticks over the first seconds of track's clip.
    void VolumeAutomation(CTrack* track, int value, int step, int seconds)
    {
        CStream* clip = track->GetStreams().GetAt(0);
        const int end = seconds * 2 * doc->GetSong()->GetTimebase();
        for (int tick = 0; tick < end; tick += step) {
            CEvent e;
            e.InitWithData(CEvent::Control, 7, value);
            e.SetTime(tick);
            clip->InsertEvents(clip->FindTime(tick), e, 1);
        }
    }
    static void Drag(QWidget* w, QPoint from, QPoint to, const std::function<void()>& between = {})
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(w, from + (to - from) * step / 4);
            QApplication::processEvents();
            if (between)
                between();
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    bool FrameCloses(CConsoleView* console)
    {
        QMdiSubWindow* frame = console->GetChildFrame();
        const bool closed = frame->close();
        QApplication::processEvents();
        return closed;
    }
};

// The track's own automation sets the volume to 64 every quarter second. A click on the fader
// is overruled at the next point; held down while Record Automation is on, the fader's level is
// heard over every point that passes, and once let go the automation rules again.
TEST_F(ConsoleAutomationJack, HeldFaderKeepsItsLevelOverTheAutomation)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    CTrack* track = AudioTrack(1, Sine("sine.wav", 30));
    VolumeAutomation(track, 64, doc->GetSong()->GetTimebase() / 2, 30);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    CConsoleFader& fader = strip->VolumeFader();
    const double automated = Db(kAmp * AudMidiVolToGain(64));

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_NEAR(Db(PeakAhead(0, 500, 300)), automated, 0.05);
    // A click: the next point takes the volume back.
    Press(&fader, QPoint(fader.width() / 2, fader.height() / 5));
    ASSERT_GT(ConsoleEventValue(fader.GetValue()), 100);
    EXPECT_NEAR(Db(PeakAhead(0, 400, 300)), automated, 0.05);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);

    console->SetRecordAutomation(true);
    doc->GetSong()->SetNow(0);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(500);
    const QPoint held(fader.width() / 2, fader.height() / 5);
    QTest::mousePress(&fader, Qt::LeftButton, {}, held);
    QApplication::processEvents();
    const int v = ConsoleEventValue(fader.GetValue());
    ASSERT_GT(v, 100);
    // Four points pass while it is held.
    EXPECT_NEAR(Db(PeakAhead(0, 300, 1000)), Db(kAmp * AudMidiVolToGain(v)), 0.05) << v;
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, held);
    QApplication::processEvents();
    EXPECT_NEAR(Db(PeakAhead(0, 400, 300)), automated, 0.05);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
}

// Record Automation on: the aux bus's send knob and both main faders dragged while playing. At
// Stop they are on the automation track (controller 95 on the bus's channel 0, controller 40 on
// channels 0 and 1), the MIDI file saved says so to mido, and played again the last values rule.
// While the console records, its frame does not close.
TEST_F(ConsoleAutomationJack, AuxAndMainMovesAreRecordedSavedAndPlayedBack)
{
    if (!HasPythonModules("mido"))
        GTEST_SKIP() << "python3-mido is not installed for /usr/bin/python3";
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    AudioTrack(1, Sine("sine.wav", 30));
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->EnsureAutomationTrack());
    console->SetRecordAutomation(true);
    QApplication::processEvents();
    auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(main->IsOneMeter());
    ASSERT_NE(console->GetAuxContainer(), nullptr);
    CAuxStrip* aux = console->GetAuxContainer()->GetAux(0);
    ASSERT_TRUE(aux->SendKnob().isVisibleTo(aux));

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(400);
    EXPECT_FALSE(FrameCloses(console));
    EXPECT_EQ(CConsoleView::FromDocument(doc), console);
    auto pace = [this] { RunFor(80); };
    CConsoleKnob& send = aux->SendKnob();
    const QPoint knob(send.width() / 2, send.height() / 2);
    Drag(&send, knob, knob + QPoint(0, 40), pace);
    CConsoleFader& left = main->LeftFader();
    CConsoleFader& right = main->RightFader();
    // The faders' upper half: levels well above the floor of what is measured.
    Drag(&left, QPoint(left.width() / 2, left.height() / 3), QPoint(left.width() / 2, left.height() / 3 + 12), pace);
    Drag(&right, QPoint(right.width() / 2, right.height() / 3), QPoint(right.width() / 2, right.height() / 3 - 12), pace);
    const int lastSend = ConsoleEventValue(send.GetValue()), lastLeft = ConsoleEventValue(left.GetValue()),
              lastRight = ConsoleEventValue(right.GetValue());
    ASSERT_NE(lastLeft, lastRight);
    RunFor(300);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_GT(history.GetCount(), 0);
    EXPECT_STREQ(history.GetAt(history.GetCount() - 1)->GetName(), "Recording");

    // The saved file through mido: (channel, controller) -> values in order, on one track.
    const std::string saved = home.File("recorded.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, saved));
    std::istringstream lines(RunProgram("/usr/bin/python3 '" + hd::test::SourcePath("tests/views/console/console_controllers.py") +
                                        "' '" + saved + "'"));
    std::map<std::pair<int, int>, std::vector<int>> values;
    std::set<int> tracks;
    int t, channel, control, value;
    while (lines >> t >> channel >> control >> value) {
        values[{channel, control}].push_back(value);
        tracks.insert(t);
    }
    EXPECT_EQ(tracks.size(), 1u);
    using Key = std::pair<int, int>;
    const std::map<Key, int> expected = {{{0, 95}, lastSend}, {{0, 40}, lastLeft}, {{1, 40}, lastRight}};
    EXPECT_EQ(values.size(), expected.size());
    for (const auto& [key, last] : expected) {
        SCOPED_TRACE(testing::Message() << "channel " << key.first << " controller " << key.second);
        ASSERT_GE(values[key].size(), 2u);
        EXPECT_EQ(values[key].back(), last);
    }

    // Played again with the controls put back: the recorded values rule after the moves.
    main->SetLeftVolume(103, CMainStrip::kApply | CMainStrip::kShow, nullptr, false);
    main->SetRightVolume(103, CMainStrip::kApply | CMainStrip::kShow, nullptr, false);
    aux->OnRemoteValue(&send, 127, false);
    console->SetRecordAutomation(false);
    doc->GetSong()->SetNow(0);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(2500);
    EXPECT_NEAR(Db(PeakAhead(0, 0, 300)), Db(kAmp * AudMidiVelToGain(lastLeft)), 0.05) << lastLeft;
    EXPECT_NEAR(Db(PeakAhead(1, 0, 300)), Db(kAmp * AudMidiVelToGain(lastRight)), 0.05) << lastRight;
    EXPECT_EQ(ConsoleEventValue(left.GetValue()), lastLeft);
    EXPECT_EQ(ConsoleEventValue(right.GetValue()), lastRight);
    EXPECT_EQ(ConsoleEventValue(send.GetValue()), lastSend);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
}

// While the active console monitors an armed input its frame refuses to close; stopped (no active
// console) it closes, armed or not.
TEST_F(ConsoleAutomationJack, FrameStaysOpenWhileTheActiveConsoleMonitors)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    AudioTrack(1, Sine("sine.wav", 30));
    CTrack* track = AudioTrack(2, std::string());
    track->SetAudioInput(0);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(2));
    ASSERT_NE(strip, nullptr);
    Press(&strip->ArmButton(), QPoint(4, 4));
    ASSERT_TRUE(console->IsInputMonitorRequested());
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(300);
    ASSERT_EQ(CConsoleModel::GetActiveConsole(), console);
    EXPECT_TRUE(CConsoleModel::IsActiveConsoleMonitoring());
    EXPECT_FALSE(FrameCloses(console));
    ASSERT_EQ(CConsoleView::FromDocument(doc), console);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
    // Stopped: no console is active, so the frame goes with the input still armed.
    EXPECT_TRUE(console->IsInputMonitorRequested());
    EXPECT_TRUE(FrameCloses(console));
    RunFor(100);
    EXPECT_EQ(CConsoleView::FromDocument(doc), nullptr);
}

} // namespace
