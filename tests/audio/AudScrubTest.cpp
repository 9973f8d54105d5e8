// Scrubbing in the engine, its cycles pulled here at about real time: a far move is heard at once
// and briefly, a steady drag plays at the drag's speed (the clip's tone at its pitch, also when the
// device runs at another rate than the clip), overlapping clips of a track sound together, a
// muted track only when marked audible, and nothing after the end.
#include "support/AudioStoreFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudScrub.h"
#include "audio/AudTrack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kDocRate = 48000;
constexpr uint32_t kPeriod = 256;

class AudScrubTest : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        // One second of silence, then a 1 kHz tone at half scale.
        Sh("sox -n -r 48000 -b 16 -c 1 '" + File("clip.wav") + "' synth 2 sine 1000 vol 0.5 pad 1@0");
        doc = CAudDocument::Create();
        doc->SetSampleRate(kDocRate);
        clip.reset(CAudEvent::Create());
        ASSERT_TRUE(clip->ImportRiffWave(doc, File("clip.wav").c_str()));
        track = doc->SetTrack(0);
        ASSERT_TRUE(track->Add(0, clip.get()));
    }
    void TearDown() override
    {
        scrub.End();
        CAudDocument::Destroy(doc);
        clip.reset();
        AudioStoreFixture::TearDown();
    }
    // Periods pulled at about their real pace (left output); each may move the target first.
    // Each waits (a while at most) for the lead a device would find ready: a loaded machine, or
    // ThreadSanitizer's slowness, can hold the render thread back, which is not what is tested.
    std::vector<float> Pull(int periods, const std::function<void(int)>& before = {})
    {
        std::vector<float> left, right(kPeriod);
        for (int p = 0; p < periods; ++p) {
            if (before)
                before(p);
            for (int w = 0; w < 500 && scrub.IsActive() && scrub.GetBuffered() < 2 * int64_t(kPeriod); ++w)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::vector<float> l(kPeriod);
            std::fill(right.begin(), right.end(), 0.0f);
            float* outs[2] = {l.data(), right.data()};
            scrub.OnCycle(outs, 2, kPeriod);
            left.insert(left.end(), l.begin(), l.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return left;
    }
    static double Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
    {
        double peak = 0;
        for (size_t i = from; i < std::min(to, v.size()); ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(v[i])));
        return peak;
    }
    // Frames from the first loud one to the last.
    static std::pair<size_t, size_t> LoudSpan(const std::vector<float>& v)
    {
        size_t first = SIZE_MAX, last = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i]) > 0.05f) {
                first = std::min(first, i);
                last = i;
            }
        return {first, last};
    }

    CAudDocument* doc = nullptr;
    AudEventPtr clip;
    CAudTrack* track = nullptr;
    CAudScrub scrub;
};

} // namespace

TEST_F(AudScrubTest, AFarMoveIsHeardAtOnceAsAShortGrainThenSilence)
{
    ASSERT_TRUE(scrub.Begin(*doc, kDocRate, kDocRate / 5));
    EXPECT_LT(Peak(Pull(20)), 1e-6) << "nothing before a move";
    const std::vector<float> heard = Pull(60, [&](int p) {
        if (p == 0)
            scrub.ScrubTo(kDocRate * 3 / 2);
    });
    const auto [first, last] = LoudSpan(heard);
    ASSERT_NE(first, SIZE_MAX) << "the tone was not heard";
    // Within the frames rendered ahead (two periods and a block), a grain of about 40 ms.
    EXPECT_LE(first, 2 * kPeriod + 256u);
    EXPECT_NEAR(static_cast<double>(last - first) / kDocRate, 0.04, 0.015);
    EXPECT_NEAR(Peak(heard), 0.5, 0.05);
    // Faded out within a block, then silence.
    EXPECT_LT(Peak(heard, last + 128), 1e-6);
    EXPECT_NEAR(static_cast<double>(scrub.GetPosition()), kDocRate * 1.54, kDocRate * 0.01);
}

// Clips of one track that overlap sound together, as in playback: a silent clip laid over the
// tone from its second second on leaves the tone heard.
TEST_F(AudScrubTest, OverlappingClipsOfATrackAreHeardTogether)
{
    Sh("sox -n -r 48000 -b 16 -c 1 '" + File("silence.wav") + "' trim 0 3");
    AudEventPtr silence(CAudEvent::Create());
    ASSERT_TRUE(silence->ImportRiffWave(doc, File("silence.wav").c_str()));
    ASSERT_TRUE(track->Add(kDocRate, silence.get()));
    ASSERT_TRUE(scrub.Begin(*doc, kDocRate, kDocRate / 5));
    const std::vector<float> heard = Pull(60, [&](int p) {
        if (p == 0)
            scrub.ScrubTo(kDocRate * 3 / 2);
    });
    EXPECT_NEAR(Peak(heard), 0.5, 0.05);
    scrub.End();
}

// Dragged at the tone's own pace the tone keeps its pitch, counted by its rising zero crossings,
// forwards and backwards; the device's rate differing from the clip's changes nothing.
TEST_F(AudScrubTest, ASteadyDragPlaysAtItsSpeed)
{
    for (const int deviceRate : {kDocRate, 44100}) {
        for (const int direction : {1, -1}) {
            // Within the tone all the way.
            double target = direction > 0 ? kDocRate * 1.2 : kDocRate * 2.9;
            ASSERT_TRUE(scrub.Begin(*doc, deviceRate, std::llround(target)));
            const double step = static_cast<double>(kPeriod) * kDocRate / deviceRate * direction;
            const std::vector<float> heard = Pull(160, [&](int) {
                target += step;
                scrub.ScrubTo(std::llround(target));
            });
            // The second half, when the glide has caught up with the drag.
            const size_t from = heard.size() / 2;
            int rising = 0;
            for (size_t i = from + 1; i < heard.size(); ++i)
                rising += heard[i - 1] < 0 && heard[i] >= 0;
            const double seconds = static_cast<double>(heard.size() - from) / deviceRate;
            EXPECT_NEAR(rising / seconds, 1000.0, 30.0) << deviceRate << " " << direction;
            EXPECT_GT(Peak(heard, from), 0.4) << deviceRate << " " << direction;
            scrub.End();
        }
    }
}

TEST_F(AudScrubTest, AMutedTrackIsHeardOnlyWhenMarkedAudibleAndNothingAfterTheEnd)
{
    track->SetMute(true);
    ASSERT_TRUE(scrub.Begin(*doc, kDocRate, kDocRate * 3 / 2));
    auto drag = [&](int periods) {
        return Peak(Pull(periods, [&](int p) { scrub.ScrubTo(kDocRate * 3 / 2 + (p + 1) * kPeriod); }));
    };
    EXPECT_LT(drag(30), 1e-6);
    scrub.OnTrackScrubAudible(track, true);
    EXPECT_GT(drag(30), 0.4);
    scrub.OnTrackMute(track, false);
    scrub.OnTrackScrubAudible(track, false);
    EXPECT_GT(drag(30), 0.4);
    scrub.End();
    EXPECT_FALSE(scrub.IsActive());
    EXPECT_LT(drag(10), 1e-6);
}
