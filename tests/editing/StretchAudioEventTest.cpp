// The transforms' audio options through the engine's stretch, as a script runs them: Length with
// Stretch Audio, Fit to Time by event times and Quantize stretch a sox-made tone to the new length
// with its pitch kept (aubiopitch), Transpose with Transpose Audio keeps the length and shifts the
// pitch; each is one undo step that Undo takes back; a stretch the engine refuses fails the
// command with the song unchanged and one warning.
#include "AudioEditFixture.h"

#include "editing/CmdFitToTime.h"
#include "editing/CmdLength.h"
#include "editing/CmdQuantize.h"
#include "editing/CmdTranspose.h"
#include "editing/EditWarning.h"

#include <cmath>
#include <functional>

namespace {

std::vector<std::string> g_warnings;

class StretchAudioEventTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        g_warnings.clear();
        m_hook = SetEditWarningHook([](const char* text) { g_warnings.push_back(text); });
    }
    void TearDown() override
    {
        SetEditWarningHook(m_hook);
        AudioEditFixture::TearDown();
    }
    // The wave as the one clip of a track at the tick, selected over its whole time.
    void TimedClipOf(const std::string& wave, int track, int32_t tick)
    {
        ClipOf(wave, track, tick);
        Sel()->SelectTimeRange(0, tick + Event(track)->GetDurationTicks(song));
    }
    const CEvent* Event(int track) { return Clip(track)->GetEventPtr(0, nullptr); }
    // aubiopitch's median over the clip's audio, in Hz.
    double Pitch(int track, const std::string& name)
    {
        const std::string out = File(name);
        EXPECT_TRUE(Audio(track)->ExportRiffWave(48000, out.c_str()));
        auto [text, status] = RunCommandLine("aubiopitch -i '" + out +
                                             "' | awk '$2 > 0 {print $2}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'");
        EXPECT_EQ(status, 0) << text;
        return std::atof(text.c_str());
    }
    static double Cents(double a, double b) { return 1200.0 * std::log2(a / b); }

    EditWarningHook m_hook = nullptr;
};

} // namespace

TEST_F(StretchAudioEventTest, LengthFitAndTransposeStretchAndShiftTheAudio)
{
    if (RunCommandLine("command -v aubiopitch").second != 0)
        GTEST_SKIP() << "aubiopitch (aubio-tools) is not installed";
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 1.5 sine 330 vol 0.5");
    struct Case {
        const char* name;
        std::function<CCommand*()> make;
        std::function<std::vector<std::string>(int32_t thru)> args;
        double ratio;      // new length / old
        double semitones;  // pitch shift
        const char* undoName;
    } cases[] = {
        {"length 200 % with stretch audio", [] { return new CCmdLength; },
         [](int32_t) { return std::vector<std::string>{"200", "1", "1", "1"}; }, 2.0, 0.0, "Length"},
        {"fit to time by event times, half again as long", [] { return new CCmdFitToTime; },
         [](int32_t thru) { return std::vector<std::string>{std::to_string(thru * 3 / 2), "1", "1"}; }, 1.5, 0.0,
         "Fit to Time"},
        {"transpose +12 with transpose audio", [] { return new CCmdTranspose; },
         [](int32_t) { return std::vector<std::string>{"12", "0", "1"}; }, 1.0, 12.0, "Transpose"},
        {"transpose -5", [] { return new CCmdTranspose; },
         [](int32_t) { return std::vector<std::string>{"-5", "0", "1"}; }, 1.0, -5.0, "Transpose"},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimedClipOf(File("tone.wav"), ++track, 0);
        const int64_t before = Audio(track)->GetDuration();
        const double pitchBefore = Pitch(track, "before.wav");
        const int steps = doc->GetUndoHistory().GetCursor();
        std::string error;
        ASSERT_TRUE(doc->RunCommandFromKsp(c.make(), c.args(Sel()->GetThru()), error)) << error;
        ASSERT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1);
        EXPECT_EQ(UndoName(), c.undoName);
        EXPECT_NEAR(double(Audio(track)->GetDuration()) / before, c.ratio, 0.01 * c.ratio);
        EXPECT_NEAR(Cents(Pitch(track, "after.wav"), pitchBefore), 100.0 * c.semitones, 10.0);
        EXPECT_TRUE(g_warnings.empty());
        // Undo gives the clip its old audio back.
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Audio(track)->GetDuration(), before);
    }
}

// Quantize with stretch audio moves the start to the grid and stretches the length to its grid
// end; the stretched event keeps its new start.
TEST_F(StretchAudioEventTest, QuantizeKeepsTheNewStartOfAStretchedEvent)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 1.35 sine 330 vol 0.5");
    const int tb = song->GetTimebase();
    TimedClipOf(File("tone.wav"), 1, 5);
    // 2.25 quarters at the new song's 100 beats a minute: the end's nearest grid point is two quarters.
    const int64_t d0 = Event(1)->GetDurationTicks(song);
    ASSERT_GT(d0, 2 * tb);
    ASSERT_LT(d0, 5 * tb / 2);
    std::string error;
    // A quarter's grid, full strength, start times and durations, swing 50, window 100, offset 0,
    // only notes, lyrics and audio, stretch audio events.
    ASSERT_TRUE(doc->RunCommandFromKsp(
        new CCmdQuantize, {std::to_string(tb), "100", "1", "1", "50", "100", "0", "1", "1"}, error))
        << error;
    EXPECT_EQ(Event(1)->GetTime(), 0);
    EXPECT_NEAR(double(Event(1)->GetDurationTicks(song)), 2.0 * tb, 0.01 * 2 * tb);
}

TEST_F(StretchAudioEventTest, AStretchTheEngineRefusesFailsTheCommandWithTheSongUnchanged)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 0.5 sine 330 vol 0.5");
    TimedClipOf(File("tone.wav"), 1, 0);
    const int64_t before = Audio(1)->GetDuration();
    const int steps = doc->GetUndoHistory().GetCursor();
    std::string error;
    // Fifty times as long is past the engine's range.
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdLength, {"5000", "1", "1", "1"}, error));
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    EXPECT_EQ(Audio(1)->GetDuration(), before);
    EXPECT_EQ(g_warnings.size(), 1u);
    // Without stretch audio the audio keeps its length.
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdLength, {"200", "1", "1", "0"}, error)) << error;
    EXPECT_EQ(Audio(1)->GetDuration(), before);
}
