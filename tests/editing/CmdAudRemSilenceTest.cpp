// Remove Silence with the gate's points given (a command whose gate answers fixed points): the
// closed stretches become silence with the event's length kept, or the event becomes its sounding
// parts, for even, odd and no points and for a selection starting inside the event (whose head is
// kept); with the engine's gate from a script on a tone with a gap; Undo restores; the settings'
// older presets convert with their percentages as dB.
#include "AudioEditFixture.h"

#include "editing/CmdAudRemSilence.h"
#include "platform/sys/File.h"

#include <vector>

namespace {

class FixedGate : public CCmdAudRemSilence {
public:
    explicit FixedGate(std::vector<int64_t> points) : m_points(std::move(points)) {}

protected:
    bool FindTransitions(int64_t, const CAudEvent&, int64_t, int64_t, std::vector<int64_t>& points) override
    {
        points = m_points;
        return true;
    }

private:
    std::vector<int64_t> m_points;
};

class CmdAudRemSilenceTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        m_saved = GetRemoveSilenceProps();
    }
    void TearDown() override
    {
        GetRemoveSilenceProps() = m_saved;
        AudioEditFixture::TearDown();
    }
    // Each event of the clip in start order: [start sample, end sample) and whether its samples
    // equal the source's at those places (silence where silent is given).
    std::vector<std::pair<int64_t, int64_t>> Spans(int track)
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (int i = 0; i < Clip(track)->GetEventCount(); ++i) {
            int64_t s = 0, e = 0;
            Clip(track)->GetEventSamples(i, &s, &e);
            out.push_back({s, e});
        }
        return out;
    }
    // Whether event index holds the source's samples of its span, silence over [quietFrom, quietTo).
    bool SamplesAsSource(int track, int index, const std::string& source, int64_t quietFrom = 0, int64_t quietTo = 0)
    {
        int64_t s = 0, e = 0;
        const CEvent* event = Clip(track)->GetEventSamples(index, &s, &e);
        const std::string out = File("event.wav");
        EXPECT_TRUE(event->GetAudEvent()->ExportRiffWave(48000, out.c_str()));
        auto [text, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, _ = sf.read(sys.argv[1], dtype='int16'); b, _ = sf.read(sys.argv[2], dtype='int16')\n"
            "s, e, q0, q1 = (int(v) for v in sys.argv[3:7])\n"
            "want = b[s:e].copy(); want[max(q0 - s, 0):max(q1 - s, 0)] = 0\n"
            "sys.exit(0 if a.shape == want.shape and np.array_equal(a, want) else 1)\" '" +
            out + "' '" + source + "' " + std::to_string(s - m_at) + " " + std::to_string(e - m_at) + " " +
            std::to_string(quietFrom) + " " + std::to_string(quietTo) + " 2>&1");
        EXPECT_EQ(status, 0) << text;
        return status == 0;
    }
    CRemoveSilenceProps m_saved;
    int64_t m_at = 0; // the clip's start sample
};

} // namespace

TEST_F(CmdAudRemSilenceTest, GivenPointsInBothModes)
{
    const std::string source = File("noise.wav");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + source + "' synth 5000s whitenoise vol 0.5");
    using SpanList = std::vector<std::pair<int64_t, int64_t>>;
    struct Case {
        const char* name;
        bool split;
        std::vector<int64_t> points; // relative to the event's start
        int64_t from;                // the selection's start, relative
        SpanList expected;           // the events after, relative
        int64_t quietFrom, quietTo;  // the silence inside the one event (split off)
    } cases[] = {
        {"in place, a pair", false, {1000, 3000}, 0, {{0, 5000}}, 1000, 3000},
        {"in place, an unpaired last point", false, {1000, 3000, 4000}, 0, {{0, 5000}}, 1000, 3000},
        {"in place, no points", false, {}, 0, {{0, 5000}}, 0, 0},
        {"split, a pair", true, {1000, 3000}, 0, {{0, 1000}, {3000, 5000}}, 0, 0},
        {"split, an odd count", true, {1000, 3000, 4000}, 0, {{0, 1000}, {3000, 4000}, {4000, 5000}}, 0, 0},
        {"split, no points", true, {}, 0, {{0, 5000}}, 0, 0},
        {"split, the selection starting inside", true, {1000, 3000}, 500, {{0, 500}, {500, 1000}, {3000, 5000}}, 0, 0},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++track;
        m_at = 4800 * track; // on the song's sample line, at a tick boundary
        ClipOf(source, track, song->SamplesToTicks(m_at));
        Sel()->SetSampleRange(m_at + c.from, m_at + 5000);
        std::vector<int64_t> points;
        for (int64_t p : c.points)
            points.push_back(m_at + p);
        const int steps = doc->GetUndoHistory().GetCursor();
        std::string error;
        ASSERT_TRUE(doc->RunCommandFromKsp(new FixedGate(points), {"-40", "-40", "0", "0", "0", "10", c.split ? "1" : "0"},
                                           error))
            << error;
        // Without a closed stretch nothing changed: no undo step.
        const bool changed = !c.points.empty();
        EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps + changed);
        if (changed)
            EXPECT_EQ(UndoName(), "Remove Silence");
        SpanList expected;
        for (auto [s, e] : c.expected)
            expected.push_back({m_at + s, m_at + e});
        ASSERT_EQ(Spans(track), expected);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(SamplesAsSource(track, int(i), source, c.quietFrom, c.quietTo)) << i;
        if (changed)
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
        ASSERT_EQ(Spans(track), (SpanList{{m_at, m_at + 5000}}));
        EXPECT_TRUE(SamplesAsSource(track, 0, source));
    }
}

TEST_F(CmdAudRemSilenceTest, TheEnginesGateFromAScript)
{
    // Half a second each of tone, silence and tone.
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 0.5 sine 440 vol 0.5");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("rest.wav") + "' trim 0 0.5");
    Sh("sox -D '" + File("tone.wav") + "' '" + File("rest.wav") + "' '" + File("tone.wav") + "' '" + File("gap.wav") + "'");
    ClipOf(File("gap.wav"), 1);
    std::string error;
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdAudRemSilence, {"-40", "-40", "0", "0", "0", "10", "1"}, error)) << error;
    EXPECT_EQ(Spans(1), (std::vector<std::pair<int64_t, int64_t>>{{0, 24000}, {48000, 72000}}));
    EXPECT_TRUE(SamplesAsSource(1, 1, File("gap.wav")));
    // Wrong counts and values out of range bind nothing.
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdAudRemSilence, {"-40", "-40", "0"}, error));
    EXPECT_FALSE(doc->RunCommandFromKsp(new CCmdAudRemSilence, {"-40", "-40", "0", "0", "0", "0", "1"}, error));
}

TEST_F(CmdAudRemSilenceTest, OlderPresetsConvertPercentagesToDecibels)
{
    struct Case {
        const char* name;
        std::vector<int32_t> values; // the records' values; fewer records than seven
        int open, close, attack, hold, release, granularity, split;
    } cases[] = {
        {"every record", {50, 1, 70000, 20, 30, 10, 0}, -13, -92, 70000 & 0xFFFF, 20, 30, 10, 0},
        {"levels in dB already", {-40, -45, 1, 2, 3, 4, 1}, -40, -45, 1, 2, 3, 4, 1},
        {"two records", {100, 25}, 0, -27, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> legacy = LegacyPresetRecords(c.values);
        CMemFile out;
        CCmdAudRemSilence command;
        ASSERT_TRUE(command.ConvertLegacyPreset(legacy.data(), legacy.size(), out));
        EXPECT_GT(out.GetLength(), 0);
        const CRemoveSilenceProps& p = GetRemoveSilenceProps();
        EXPECT_EQ(p.openLevel.m_value, c.open);
        EXPECT_EQ(p.closeLevel.m_value, c.close);
        EXPECT_EQ(p.attack.m_value, c.attack);
        EXPECT_EQ(p.hold.m_value, c.hold);
        EXPECT_EQ(p.release.m_value, c.release);
        EXPECT_EQ(p.granularity.m_value, c.granularity);
        EXPECT_EQ(p.splitEvents.m_value, c.split);
    }
    // The page's conversion: 50 % is -13 dB, 1 % is -92 dB, dB stay.
    EXPECT_EQ(RemoveSilenceLevelToDb(50), -13);
    EXPECT_EQ(RemoveSilenceLevelToDb(1), -92);
    EXPECT_EQ(RemoveSilenceLevelToDb(-30), -30);
}
