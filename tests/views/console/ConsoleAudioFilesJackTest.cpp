// The console's meters against the sound files they meter, on a private JACK server: a wave played
// from an audio track at unity gives, tick by tick, the main strip's levels that numpy finds over
// the same frames of the file, and the meter falls after Stop; two waves fed to the engine's inputs
// by a python3-jack-client player give their peaks on the armed strips' record meters and are heard
// only while monitored.
#include "ConsoleAudioJackFixture.h"

#include "support/TestPaths.h"

#include <sstream>

namespace {

using namespace consolejack;

const char* const kSounds = "/usr/share/sounds/alsa/";

class ConsoleAudioFilesJack : public ConsoleAudioJack {
protected:
    int AudioInputCount() const override { return 2; }
    void PrepareHome() override
    {
        if (!HasPythonModules("numpy"))
            GTEST_SKIP() << "python3-numpy is not installed for /usr/bin/python3";
        if (!std::filesystem::exists(std::string(kSounds) + "Front_Center.wav"))
            GTEST_SKIP() << "alsa-utils' sounds are not installed";
        ConsoleAudioJack::PrepareHome();
    }
    void TearDown() override
    {
        if (player)
            pclose(player);
        ConsoleAudioJack::TearDown();
    }
    static std::string Script() { return "/usr/bin/python3 '" + hd::test::SourcePath("tests/views/console/console_audio.py") + "'"; }
    // Plays the wave from track 1 at unity from the start and checks every tick of the main
    // strip's meters against the file's own frames, then Stop.
    void ExpectMainMetersFollow(const std::string& wave, double leftPeak, double rightPeak)
    {
        ASSERT_TRUE(OpenDocument(std::string()));
        Wire();
        UseDeviceRate();
        AudioTrack(1, wave);
        CConsoleView* console = OpenConsole();
        ASSERT_NE(console, nullptr);
        auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
        ASSERT_NE(main, nullptr);
        ASSERT_FALSE(main->IsOneMeter());
        ASSERT_EQ(main->LeftFader().GetValue(), 103);
        ClearMeterLog();
        doc->GetSong()->SetNow(0);
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
        RunFor(1900);  // the files last about 1.4 s
        const std::vector<MeterTick> ticks = MeterTicksOf(main);
        // The song may have ended on its own by now.
        app->RunCommand(ID_TRANSPORT_STOP);
        RunFor(300);
        EXPECT_FALSE(console->IsMeterTimerRunning());
        EXPECT_LE(main->Meter().GetLevel(0), main->Meter().GetFloor());
        EXPECT_LE(main->Meter().GetLevel(1), main->Meter().GetFloor());

        // Each tick covers the frames since the one before. A cycle that ran between the tick's
        // read and its position moves a window's end by one period: every level lies between the
        // peaks of the window narrowed and widened by a period, and most match it exactly. The
        // next tick then reads that cycle at the same position: its level joins the window before.
        struct Window {
            int64_t first, end;
            float left, right;
        };
        std::vector<Window> windows;
        for (size_t i = 1; i < ticks.size(); ++i) {
            if (ticks[i].position > ticks[i - 1].position) {
                windows.push_back({ticks[i - 1].position, ticks[i].position, ticks[i].left, ticks[i].right});
            } else if (!windows.empty() && ticks[i].position == windows.back().end) {
                windows.back().left = std::max(windows.back().left, ticks[i].left);
                windows.back().right = std::max(windows.back().right, ticks[i].right);
            }
        }
        ASSERT_GE(windows.size(), 10u);
        const std::string list = home.File("windows.txt");
        {
            std::ofstream out(list);
            for (const Window& w : windows)
                out << w.first << ' ' << w.end << '\n';
        }
        std::istringstream in(RunProgram(Script() + " peaks '" + wave + "' '" + list + "' " + std::to_string(jacktest::Period)));
        size_t exact = 0, inside = 0;
        float highest[2] = {-1000, -1000};
        for (const Window& w : windows) {
            double v[6];
            for (double& x : v)
                ASSERT_TRUE(in >> x) << "numpy gave too few lines";
            const float level[2] = {w.left, w.right};
            bool both = true;
            for (int side = 0; side < 2; ++side) {
                // Digital silence inside the file (numpy's -240) and the meter's floor are one.
                auto atFloor = [](double db) { return std::max(db, -200.0); };
                const double file = atFloor(v[3 * side]), wide = atFloor(v[3 * side + 1]), narrow = v[3 * side + 2];
                const double got = std::isfinite(level[side]) ? atFloor(level[side]) : -200.0;
                SCOPED_TRACE(testing::Message() << "frames " << w.first << ".." << w.end << " side " << side);
                if (v[3 * side] <= -1000 && wide <= -200) {
                    // Past the file's end: silence.
                    EXPECT_LT(got, -90.0);
                    both = false;
                    continue;
                }
                ++inside;
                EXPECT_LE(got, wide + 0.1);
                if (narrow > -1000)
                    EXPECT_GE(got, atFloor(narrow) - 0.1);
                both = both && std::fabs(got - file) <= 0.1;
                highest[side] = std::max(highest[side], level[side]);
            }
            exact += both ? 1 : 0;
        }
        ASSERT_GE(inside, 20u);
        EXPECT_GE(exact * 2 * 3, inside * 2) << exact << " windows of " << inside / 2 << " matched exactly";
        EXPECT_NEAR(highest[0], leftPeak, 0.1);
        EXPECT_NEAR(highest[1], rightPeak, 0.1);
    }

    FILE* player = nullptr;
};

TEST_F(ConsoleAudioFilesJack, MainMetersGiveTheMonoFilesPeaksOfEachTicksFrames)
{
    // Front_Center.wav: mono, on both sides at unity, its highest peak -6.51 dB.
    ExpectMainMetersFollow(std::string(kSounds) + "Front_Center.wav", -6.51, -6.51);
    GrabTo(static_cast<QWidget*>(CConsoleView::FromDocument(doc)->GetChildFrame()), "console", "main_meters_front_center.png");
}

TEST_F(ConsoleAudioFilesJack, TwoMeterMainStripGivesEachSidesPeaks)
{
    // sox -M: Front_Left.wav on the left (-6.0 dB), Noise.wav on the right (-18.0 dB).
    const std::string merged = home.File("merged.wav");
    ASSERT_EQ(std::system(("sox -M " + std::string(kSounds) + "Front_Left.wav " + kSounds + "Noise.wav '" + merged +
                           "' 2>/dev/null").c_str()),
              0);
    ExpectMainMetersFollow(merged, -6.02, -17.98);
}

TEST_F(ConsoleAudioFilesJack, InputsFromAPlayerAreMeteredOnArmedStripsAndHeardOnlyWhileMonitored)
{
    if (!HasPythonModules("jack, numpy"))
        GTEST_SKIP() << "python3-jack-client is not installed for /usr/bin/python3";
    ASSERT_TRUE(OpenDocument(std::string()));
    Wire();
    const std::string name = jacktest::UniqueName("hdconsoleplayer");
    player = popen((Script() + " play " + name + " " + kSounds + "Front_Left.wav " + kSounds + "Noise.wav >/dev/null").c_str(), "w");
    ASSERT_NE(player, nullptr);
    const std::vector<std::string> ins = EnginePorts(true);
    ASSERT_EQ(ins.size(), 2u);
    bool connected = false;
    for (int i = 0; i < 250 && !connected; ++i) {
        connected = jack_connect(patch, (name + ":out_1").c_str(), ins[0].c_str()) == 0 &&
                    jack_connect(patch, (name + ":out_2").c_str(), ins[1].c_str()) == 0;
        if (!connected)
            RunFor(20);
    }
    ASSERT_TRUE(connected) << "the player's ports did not come";

    CTrack* left = AudioTrack(1, std::string());
    left->SetAudioInput(0);
    CTrack* noise = AudioTrack(2, std::string());
    noise->SetAudioInput(1);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* leftStrip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    auto* noiseStrip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(2));
    ASSERT_NE(leftStrip, nullptr);
    ASSERT_NE(noiseStrip, nullptr);

    // Nothing armed: the inputs are not heard.
    EXPECT_LT(PeakAhead(0, 300, 1000), 1e-4f);

    // The first armed: Front_Left.wav, played over and over (1.43 s), heard on both sides and on
    // its record meter at its peak.
    ClearMeterLog();
    Press(&leftStrip->ArmButton(), QPoint(4, 4));
    ASSERT_TRUE(console->IsInputMonitorActive());
    EXPECT_NEAR(Db(PeakAhead(0, 300, 1700)), -6.02, 0.2);
    EXPECT_NEAR(Db(PeakAhead(1, 0, 1700)), -6.02, 0.2);
    float highest = -1000;
    for (const MeterTick& t : MeterTicksOf(leftStrip))
        highest = std::max(highest, t.left);
    EXPECT_NEAR(highest, -6.0, 0.2);

    // The second armed too: Noise.wav on its meter.
    ClearMeterLog();
    Press(&noiseStrip->ArmButton(), QPoint(4, 4));
    RunFor(1700);
    highest = -1000;
    const std::vector<MeterTick> ticks = MeterTicksOf(noiseStrip);
    ASSERT_GE(ticks.size(), 20u);
    for (const MeterTick& t : ticks)
        highest = std::max(highest, t.left);
    EXPECT_NEAR(highest, -18.0, 0.2);
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "armed_inputs_from_files.png");

    // Both disarmed: silence again.
    Press(&leftStrip->ArmButton(), QPoint(4, 4));
    Press(&noiseStrip->ArmButton(), QPoint(4, 4));
    EXPECT_FALSE(console->IsInputMonitorActive());
    EXPECT_LT(PeakAhead(0, 300, 1000), 1e-4f);
    EXPECT_LT(PeakAhead(1, 0, 500), 1e-4f);
}

} // namespace
