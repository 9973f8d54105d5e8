// The transforms' audio options through the engine's stretch, as a script runs them: Length with
// Stretch Audio, Fit to Time by event times and Quantize stretch a sox-made tone to the new length
// with its pitch kept (aubiopitch), Transpose with Transpose Audio keeps the length and shifts the
// pitch; Fit to Time by the tempo map stretches the audio inside the range to end on its old tick
// and leaves audio after the range its length; each is one undo step that Undo takes back; a
// stretch the engine refuses fails the command with the song unchanged and one warning.
#include "AudioEditFixture.h"

#include "editing/CmdFitToTime.h"
#include "editing/CmdLength.h"
#include "editing/CmdQuantize.h"
#include "editing/CmdTranspose.h"
#include "editing/EditWarning.h"
#include "editing/StretchAudioToTempo.h"
#include "song/TempoMap.h"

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
    int32_t at = -1;
    Clip(1)->GetEventPtr(0, &at);
    EXPECT_EQ(at, 0);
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

// By the tempo map the events keep their ticks: a tone filling the range ends on the tick it
// ended on before (half again as long, its pitch kept), a tone after the range only moves.
TEST_F(StretchAudioEventTest, FitToTimeByTheTempoMapStretchesTheAudioToItsTicks)
{
    if (RunCommandLine("command -v aubiopitch").second != 0)
        GTEST_SKIP() << "aubiopitch (aubio-tools) is not installed";
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 1.5 sine 330 vol 0.5");
    const int tb = song->GetTimebase();
    ClipOf(File("tone.wav"), 1, 0);
    const int32_t end = Event(1)->GetDurationTicks(song);
    const int32_t laterTick = end + 4 * tb;
    ClipOf(File("tone.wav"), 2, laterTick);
    Sel()->SelectNone();
    for (int t : {1, 2})
        Sel()->SelectTrack(t, true);
    Sel()->SelectTimeRange(0, end);
    const int64_t length = Audio(1)->GetDuration();
    const int32_t endTick = song->SamplesToTicks(song->TicksToSamples(0) + length);
    const double pitchBefore = Pitch(1, "before.wav");
    const int tempoBefore = song->GetTempoMap()->GetEntry(0).tempo;
    std::string error;
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdFitToTime, {std::to_string(end * 3 / 2), "0", "1"}, error)) << error;
    EXPECT_EQ(UndoName(), "Fit to Time");
    EXPECT_TRUE(g_warnings.empty());
    // Two thirds of the tempo inside the range; the audio as long as its ticks now last.
    EXPECT_NEAR(song->GetTempoMap()->GetEntry(0).tempo, tempoBefore * 2 / 3, 1);
    EXPECT_NEAR(double(Audio(1)->GetDuration()) / length, 1.5, 0.015);
    int32_t at = -1;
    Clip(1)->GetEventPtr(0, &at);
    EXPECT_EQ(at, 0);
    // It ends on the tick it ended on before.
    EXPECT_NEAR(song->SamplesToTicks(song->TicksToSamples(0) + Audio(1)->GetDuration()), endTick, 1);
    EXPECT_NEAR(Cents(Pitch(1, "after.wav"), pitchBefore), 0.0, 10.0);
    // After the range the old tempo resumes: the later tone keeps its tick and its length.
    int32_t laterAt = -1;
    Clip(2)->GetEventPtr(0, &laterAt);
    EXPECT_EQ(laterAt, laterTick);
    EXPECT_EQ(Audio(2)->GetDuration(), length);
    // Undo gives back the tempo and the audio.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTempoMap()->GetEntry(0).tempo, tempoBefore);
    EXPECT_EQ(Audio(1)->GetDuration(), length);
}

// The ratio a tempo change asks of audio: the whole event inside a halved tempo doubles; an event
// reaching past the range stretches only for its part inside it; one after the range keeps its length.
TEST_F(StretchAudioEventTest, TempoStretchRatioFollowsTheTicksTheAudioCovers)
{
    const int tb = song->GetTimebase();
    CTempoMap* map = song->GetTempoMap();
    TempoEntry first = map->GetEntry(0);
    first.tempo = 12000;
    map->SetEntry(0, first, true);
    CTempoMap* old = map->Clone(song);
    ASSERT_NE(old, nullptr);
    // The new map: 60.00 BPM over the first four quarters, 120.00 again from there.
    TempoEntry slow = first, resume = first;
    slow.tempo = 6000;
    resume.tick = 4 * tb;
    map->SetEntry(0, slow, false);
    ASSERT_TRUE(map->InsertEntry(resume));
    map->Recalc(0);
    const int64_t quarter = 24000; // samples of a quarter at 120 BPM and 48 kHz
    struct Case {
        const char* name;
        int tick;
        int64_t samples;
        double ratio;
    } cases[] = {
        {"inside the slowed range", 0, 4 * quarter, 2.0},
        {"half inside, half after", 2 * tb, 4 * quarter, 1.5},
        {"after the range", 5 * tb, 2 * quarter, 1.0},
        {"empty", 0, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TempoStretchRatio(*old, *map, c.tick, c.samples), c.ratio, 1e-4) << c.name;
    CTempoMap::Destroy(old);
}
