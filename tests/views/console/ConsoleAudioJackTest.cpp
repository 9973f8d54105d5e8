// The console's audio strips heard on a private JACK server: a sine plays from an audio track and
// the test's own client captures the engine's output. A volume, pan or main fader moved with the
// mouse changes the level as the gain laws say; mute and a solo elsewhere silence it; a send
// reaches its aux bus only while enabled; the main strip's meter gives the captured peak; an
// armed input is heard on the output while the transport stands and not once it is disarmed, its
// record meter shows the input's level, and the meter timer runs only then. An effect chosen in
// an aux strip's bin is heard on the bus.
#include "ConsoleAudioJackFixture.h"

#include "BinMenu.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"
#include "support/Lv2Path.h"
#include "support/TrackEvents.h"

namespace {

using namespace consolejack;

TEST_F(ConsoleAudioJack, FaderPanMuteSoloAndMainAreHeardAndMetered)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    const std::string wave = Sine("sine.wav", 30);
    ASSERT_FALSE(wave.empty());
    CTrack* track = AudioTrack(1, wave);
    AudioTrack(2, std::string());
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    auto* other = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(2));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(other, nullptr);
    auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->LeftFader().GetValue(), 103);
    EXPECT_EQ(strip->VolumeFader().GetValue(), 127);

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_NEAR(Db(PeakAhead(0, 400, 300)), Db(kAmp), 0.05);
    EXPECT_NEAR(Db(PeakAhead(1, 0, 300)), Db(kAmp), 0.05);

    // Volume: the square law of the fader's value.
    CConsoleFader& fader = strip->VolumeFader();
    Press(&fader, QPoint(fader.width() / 2, fader.height() / 2));
    const int v = ConsoleEventValue(fader.GetValue());
    ASSERT_GT(v, 0);
    ASSERT_LT(v, 127);
    const double volume = AudMidiVolToGain(v);
    EXPECT_NEAR(Db(PeakAhead(0, 200, 300)), Db(kAmp * volume), 0.05) << v;

    // Pan to the left edge: the right side falls by the pan law, the left stays.
    CConsolePanFader& pan = strip->PanSlider();
    Press(&pan, QPoint(1, pan.height() / 2));
    double gl = 0, gr = 0;
    AudPanToGains(ConsoleEventValue(pan.GetValue()), &gl, &gr);
    ASSERT_LT(gr, 0.5);
    EXPECT_NEAR(Db(PeakAhead(0, 200, 300)), Db(kAmp * volume * gl), 0.05);
    EXPECT_NEAR(Db(PeakAhead(1, 0, 300)), Db(kAmp * volume * gr), 0.05);
    const double left = kAmp * volume * gl;

    // Mute silences the track, a solo of another track too; both undone, it plays again.
    Press(&strip->MuteButton(), QPoint(4, 4));
    EXPECT_TRUE(track->IsMuted());
    EXPECT_LT(PeakAhead(0, 200, 300), 1e-4f);
    Press(&strip->MuteButton(), QPoint(4, 4));
    EXPECT_NEAR(Db(PeakAhead(0, 200, 300)), Db(left), 0.05);
    Press(&other->SoloButton(), QPoint(4, 4));
    EXPECT_LT(PeakAhead(0, 200, 300), 1e-4f);
    Press(&other->SoloButton(), QPoint(4, 4));
    EXPECT_NEAR(Db(PeakAhead(0, 200, 300)), Db(left), 0.05);

    // The main fader: the velocity law over everything on the output.
    CConsoleFader& mainFader = main->LeftFader();
    Press(&mainFader, QPoint(mainFader.width() / 2, mainFader.height() / 4));
    const int m = ConsoleEventValue(mainFader.GetValue());
    ASSERT_GT(m, 103);
    ClearMeterLog();
    const float heard = PeakAhead(0, 200, 600);
    EXPECT_NEAR(Db(heard), Db(left * AudMidiVelToGain(m)), 0.05) << m;
    // The main strip's meter gave the same peak, tick by tick.
    std::vector<float> ticks;
    for (const MeterTick& t : MeterTicksOf(main))
        ticks.push_back(t.left);
    // A tick that came before the next cycle read nothing new (-inf); the others the peak.
    ASSERT_GE(ticks.size(), 10u);
    size_t read = 0;
    for (size_t i = 2; i < ticks.size(); ++i)
        if (std::isfinite(ticks[i])) {
            EXPECT_NEAR(ticks[i], Db(heard), 0.1) << i;
            ++read;
        }
    EXPECT_GE(read, (ticks.size() - 2) * 3 / 4);

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(300);
    // After Stop the meter falls to its floor and no tick runs (nothing is armed).
    EXPECT_FALSE(console->IsMeterTimerRunning());
    EXPECT_LE(main->Meter().GetLevel(0), main->Meter().GetFloor());
    // A fader value between steps goes to the engine rounded up: 102.2 as 103.
    main->SetLeftVolume(102.2f, CMainStrip::kApply, nullptr, false);
    EXPECT_EQ(doc->GetSong()->GetAudDocument()->GetCurrentCtrlValue(0, 40), 103);
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "audio_aux_main_strips.png");
}

TEST_F(ConsoleAudioJack, SendReachesItsBusOnlyWhileEnabled)
{
    SBusStrips s;
    ASSERT_TRUE(OpenTrackAndBus(s));
    CTrack* track = s.track;
    CAudioTrackStrip* strip = s.strip;
    CAuxStrip* aux = s.aux;
    ASSERT_EQ(strip->GetSendCount(), 1);
    // The track itself silent (fader down), its send taken before the fader, the bus's return
    // up: what is heard comes through the bus alone.
    CConsoleFader& fader = strip->VolumeFader();
    Press(&fader, QPoint(fader.width() / 2, fader.height() - 2));
    ASSERT_EQ(ConsoleEventValue(fader.GetValue()), 0);
    Press(&aux->PrePostButton(), QPoint(4, 4));
    EXPECT_EQ(aux->PrePostButton().GetWindowText().toStdString(), "Pre");
    EXPECT_FALSE(doc->GetSong()->GetAudDocument()->GetFxLoop(0)->IsPostFader());
    aux->OnRemoteValue(&aux->ReturnKnob(), 127, false);
    strip->OnRemoteValue(&strip->SendKnob(0), 127, false);
    // The send is controller 91 on the bus's channel of the track's audio.
    EXPECT_EQ(track->GetAudioCtrlValue(0, 91), 127);

    // Disabled: silence.
    ASSERT_FALSE(track->GetUseAuxBus(0));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_LT(PeakAhead(0, 400, 400), 1e-4f);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);

    // Enabled: the sine at the send's, the bus's and the return's unity.
    Press(&strip->SendButton(0), QPoint(4, 4));
    ASSERT_TRUE(track->GetUseAuxBus(0));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_NEAR(Db(PeakAhead(0, 400, 400)), Db(kAmp), 0.05);
    // The bus's send level follows the volume law.
    aux->OnRemoteValue(&aux->SendKnob(), 90, false);
    EXPECT_NEAR(Db(PeakAhead(0, 200, 400)), Db(kAmp * AudMidiVolToGain(90)), 0.05);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
}

// The amplifier chosen in the bus's bin plays between its send and return: at -6 dB it takes what
// the bus returns down by as much; deleted in the bin, the bus is heard as before.
TEST_F(ConsoleAudioJack, AnEffectChosenInAnAuxStripsBinIsHeardOnTheBus)
{
    if (!hd::test::PackageInstalled("swh-lv2"))
        GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
    hd::test::Lv2Path lv2(home.File("lv2"), {"swh-lv2"});
    SBusStrips s;
    ASSERT_TRUE(OpenTrackAndBus(s));
    CAudioTrackStrip* strip = s.strip;
    CAuxStrip* aux = s.aux;
    // Heard through the bus alone: the track's fader down, its send before the fader and on.
    CConsoleFader& fader = strip->VolumeFader();
    Press(&fader, QPoint(fader.width() / 2, fader.height() - 2));
    Press(&aux->PrePostButton(), QPoint(4, 4));
    aux->OnRemoteValue(&aux->ReturnKnob(), 127, false);
    strip->OnRemoteValue(&strip->SendKnob(0), 127, false);
    Press(&strip->SendButton(0), QPoint(4, 4));
    ASSERT_TRUE(s.track->GetUseAuxBus(0));

    CPatchPointCtrl* bin = aux->GetBin();
    ASSERT_NE(bin, nullptr);
    const MfxGuid amp = ClassIdFromUri("http://plugin.org.uk/swh-plugins/amp");
    ASSERT_TRUE(binmenu::Choose(bin, binmenu::Below(bin), binmenu::CommandOf(CAudioPlugInManager::GetInstance(), amp)));
    CAudFxChain* loop = CAudFxChains::FindLoopChain(*doc->GetSong()->GetAudDocument(), 0);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->GetCount(), 1);
    ASSERT_TRUE(loop->SetParam(0, 0, -6.0f));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_NEAR(Db(PeakAhead(0, 400, 400)), Db(kAmp) - 6.0, 0.05);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);

    QTest::mouseClick(bin, Qt::LeftButton, {}, bin->GetItemRect(0).center());
    QTest::keyClick(bin, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(loop->GetCount(), 0);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    EXPECT_NEAR(Db(PeakAhead(0, 400, 400)), Db(kAmp), 0.05);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
}

TEST_F(ConsoleAudioJack, ArmedInputIsHeardWhileMonitoringAndMetered)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    CTrack* track = AudioTrack(1, std::string());
    track->SetAudioInput(0);
    // A sine of amplitude 0.25 (-12.04 dB) into the engine's input for a minute.
    std::vector<float> signal(static_cast<size_t>(jacktest::Rate) * 60);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / jacktest::Rate));
    peer->SetAudioSource(0, peer->FrameNow() + jacktest::Rate / 10, std::move(signal));
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);

    // Stopped with nothing armed: no tick for two seconds, nothing on the output.
    const int ticks0 = console->GetTickCount();
    EXPECT_LT(PeakAhead(0, 500, 1500), 1e-4f);
    EXPECT_EQ(console->GetTickCount(), ticks0);

    // Armed: the input on both sides of the track's output, the timer at 25 a second.
    ClearMeterLog();
    Press(&strip->ArmButton(), QPoint(4, 4));
    EXPECT_TRUE(console->IsInputMonitorActive());
    EXPECT_TRUE(strip->RecordMeter().isVisibleTo(strip));
    EXPECT_EQ(CConsoleView::FirstMonitoringConsole(), console);
    EXPECT_TRUE(CConsoleModel::IsAnyConsoleMonitoring());
    const int ticks1 = console->GetTickCount();
    EXPECT_NEAR(Db(PeakAhead(0, 300, 2000)), Db(0.25), 0.05);
    EXPECT_NEAR(Db(PeakAhead(1, 0, 300)), Db(0.25), 0.05);
    const int ran = console->GetTickCount() - ticks1;
    EXPECT_GE(ran, 45);
    EXPECT_LE(ran, 70);
    std::vector<float> levels;
    for (const MeterTick& t : MeterTicksOf(strip))
        levels.push_back(t.left);
    ASSERT_GE(levels.size(), 20u);
    size_t read = 0;
    for (size_t i = 5; i < levels.size(); ++i)
        if (std::isfinite(levels[i])) {
            EXPECT_NEAR(levels[i], Db(0.25), 0.2) << i;
            ++read;
        }
    EXPECT_GE(read, (levels.size() - 5) * 3 / 4);
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "armed_audio_strip.png");

    // Disarmed: silence, and the timer stops.
    Press(&strip->ArmButton(), QPoint(4, 4));
    EXPECT_FALSE(console->IsInputMonitorActive());
    EXPECT_FALSE(console->IsMeterTimerRunning());
    EXPECT_FALSE(CConsoleModel::IsAnyConsoleMonitoring());
    EXPECT_LT(PeakAhead(0, 300, 500), 1e-4f);
}

// Record Automation on, a main fader dragged while playing: at Stop its values are controller 40
// on channel 0 of the console automation track as one undo step, and played again they set the
// output's level and move the fader.
TEST_F(ConsoleAudioJack, MainFaderMovesAreRecordedOnTheAutomationTrackAndPlayBack)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    const std::string wave = Sine("sine.wav", 30);
    AudioTrack(1, wave);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->EnsureAutomationTrack());
    console->SetRecordAutomation(true);
    QApplication::processEvents();
    auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
    ASSERT_NE(main, nullptr);
    const int automation = console->GetAutomationTrack();
    ASSERT_GE(automation, 0);
    EXPECT_EQ(main->GetTrackNumber(), automation);

    CConsoleFader& fader = main->LeftFader();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(400);
    QTest::mousePress(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, fader.height() / 2));
    for (int step = 1; step <= 5; ++step) {
        RunFor(100);
        QTest::mouseMove(&fader, QPoint(fader.width() / 2, fader.height() / 2 + step * 8));
        QApplication::processEvents();
    }
    const int last = ConsoleEventValue(fader.GetValue());
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(fader.width() / 2, fader.height() / 2 + 40));
    QApplication::processEvents();
    RunFor(300);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);

    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_GT(history.GetCount(), 0);
    EXPECT_STREQ(history.GetAt(history.GetCount() - 1)->GetName(), "Recording");
    CTrack* track = doc->GetSong()->GetTrack(automation);
    ASSERT_NE(track, nullptr);
    std::vector<int> values;
    for (const TrackEvent& te : EventsOnTrack(track))
        if (te.event->GetType() == CEvent::Control) {
            EXPECT_EQ(te.event->GetParamNumber(), 40);
            EXPECT_EQ(te.event->GetChannel(), 0);
            values.push_back(te.event->GetParamValue());
        }
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.back(), last);

    // Played again from the start with the fader put back: the recorded value rules after the
    // moves, on the output and on the fader.
    main->SetLeftVolume(103, CMainStrip::kApply | CMainStrip::kShow, nullptr, false);
    doc->GetSong()->SetNow(0);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    RunFor(2500);
    EXPECT_NEAR(Db(PeakAhead(0, 0, 300)), Db(kAmp * AudMidiVelToGain(last)), 0.05) << last;
    EXPECT_EQ(ConsoleEventValue(fader.GetValue()), last);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    RunFor(200);
}

} // namespace
