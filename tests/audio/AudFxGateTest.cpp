// The noise gate of Remove Silence: where it closes and opens on a tone with a gap (levels, hold,
// release, attack, a range inside the clip), and on alsa-utils' speech files the same changes as
// aubioquiet finds with the same threshold and step.
#include "support/AudioStoreFixture.h"

#include "audio/AudFxGate.h"

#include <sstream>
#include <vector>

namespace {

class AudFxGate : public AudioStoreFixture {};

} // namespace

TEST_F(AudFxGate, ClosesInTheGapAfterHoldAndReleaseAndOpensAnAttackEarly)
{
    // Half a second each of tone, silence and tone at 48 kHz.
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("tone.wav") + "' synth 0.5 sine 440 vol 0.5");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("rest.wav") + "' trim 0 0.5");
    Sh("sox -D '" + File("tone.wav") + "' '" + File("rest.wav") + "' '" + File("tone.wav") + "' '" + File("gap.wav") + "'");
    AudEventPtr clip(CAudEvent::Create());
    ASSERT_TRUE(clip->ImportRiffWave(nullptr, File("gap.wav").c_str()));
    const int64_t start = 1000; // where the clip starts on the song's sample line
    struct Case {
        const char* name;
        AudGateParams gate; // open, close (dB, or percent above 0), attack, hold, release, granularity (ms)
        int64_t from, thru; // relative to the clip's start
        std::vector<int64_t> points;
    } cases[] = {
        {"levels only", {-40, -40, 0, 0, 0, 10, 0}, 0, 72000, {24000, 48000}},
        {"percent levels", {1, 1, 0, 0, 0, 10, 0}, 0, 72000, {24000, 48000}},
        {"hold, release and attack", {-40, -40, 5, 100, 20, 10, 0}, 0, 72000, {24000 + 4800 + 960, 48000 - 240}},
        {"a hold longer than the gap", {-40, -40, 0, 600, 0, 10, 0}, 0, 72000, {}},
        {"a release past the gap", {-40, -40, 0, 0, 600, 10, 0}, 0, 72000, {}},
        {"the tone never under a lower close level", {-90, -90, 0, 0, 0, 10, 0}, 0, 20000, {}},
        {"a range starting in the gap", {-40, -40, 0, 0, 0, 10, 0}, 30000, 40000, {30000}},
        {"a range ending in the gap", {-40, -40, 0, 0, 0, 10, 0}, 0, 30000, {24000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudFxGate gate(48000, c.gate);
        ASSERT_TRUE(gate.Apply(start, clip.get(), start + c.from, start + c.thru));
        std::vector<int64_t> expected;
        for (int64_t p : c.points)
            expected.push_back(start + p);
        EXPECT_EQ(gate.GetTransitionPoints(), expected);
    }
    CAudFxGate gate(48000, AudGateParams{});
    EXPECT_FALSE(gate.Apply(start, nullptr, 0, 100));
    EXPECT_FALSE(gate.Apply(start, clip.get(), 100, 0));
}

TEST_F(AudFxGate, SpeechChangesWhereAubioquietFindsThem)
{
    if (RunCommandLine("command -v aubioquiet").second != 0)
        GTEST_SKIP() << "aubioquiet (aubio-tools) is not installed";
    // 16 ms steps at 48 kHz: aubioquiet measures the same 768-frame blocks.
    constexpr int kStep = 768;
    for (const char* name : {"Front_Center.wav", "Front_Left.wav", "Rear_Right.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("/usr/share/sounds/alsa/") + name;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " (alsa-utils) is missing";
        AudEventPtr clip(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(nullptr, path.c_str()));
        CAudFxGate gate(48000, AudGateParams{-40, -40, 0, 0, 0, 16, 0});
        ASSERT_TRUE(gate.Apply(0, clip.get(), 0, clip->GetDuration()));
        std::vector<int64_t> ours = gate.GetTransitionPoints();
        // aubioquiet starts quiet and prints the start of a sound first; ours starts open and
        // closes at once on a quiet start.
        if (!ours.empty() && ours.front() == 0)
            ours.erase(ours.begin());
        auto [text, status] = RunCommandLine("aubioquiet -i '" + path + "' -s -40 -T samples -B 768 -H 768");
        ASSERT_EQ(status, 0) << text;
        std::istringstream in(text);
        std::vector<int64_t> theirs;
        std::string kind;
        double at = 0;
        bool noisy = true;
        while (in >> kind >> at) {
            EXPECT_EQ(kind, noisy ? "NOISY:" : "QUIET:");
            noisy = !noisy;
            theirs.push_back(static_cast<int64_t>(at));
        }
        ASSERT_EQ(ours.size(), theirs.size()) << text;
        ASSERT_FALSE(ours.empty());
        // aubioquiet reports a change four of its blocks before the block it found it in.
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(double(std::max<int64_t>(0, ours[i] - 4 * kStep)), double(theirs[i]), kStep) << i;
    }
}
