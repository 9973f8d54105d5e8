// The fade effect's gain at each frame of a range, as a property over random fades: a clip of
// doubles (so that the store keeps every product exactly) faded over a random range by a random
// list of segments comes out frame for frame as the plainest reading of the list makes it: frame
// i of the range at i / total of the list's weight, its gain on the straight line of the segment
// that place falls in. Ranges of a few frames to several processing blocks, one to three channels.
#include "support/AudioStoreFixture.h"

#include "audio/AudFx.h"
#include "audio/AudMaterial.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The gain of frame i of a range of total frames: the segment found by walking the list.
double ReferenceGain(const std::vector<AudFadeParams>& list, int64_t i, int64_t total)
{
    int64_t weight = 0;
    for (const AudFadeParams& s : list)
        weight += s.duration;
    const double x = double(i) * (double(weight) / double(total));
    double before = 0;
    size_t k = 0;
    while (k + 1 < list.size() && x >= before + list[k].duration)
        before += list[k++].duration;
    const AudFadeParams& s = list[k];
    const double t = (x - before) / s.duration;
    return (s.start + (double(s.end) - s.start) * t) / s.full;
}

class AudFxFade : public AudioStoreFixture {};

} // namespace

TEST_F(AudFxFade, EachFrameTakesTheGainOfItsPlaceInTheSegments)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    for (int trial = 0; trial < 24; ++trial) {
        const int channels = 1 + trial % 3;
        const int64_t frames = trial % 4 == 0 ? 150001 : std::uniform_int_distribution<int64_t>(1, 5000)(random);
        std::vector<double> in(static_cast<size_t>(frames * channels));
        for (double& v : in)
            v = sample(random);
        CAudStore::CWriter writer;
        ASSERT_TRUE(writer.Create(channels, 48000, audFmtDouble));
        ASSERT_TRUE(writer.Write(in.data(), frames));
        const AudStoreFilePtr file = writer.Commit();
        ASSERT_TRUE(file);
        AudEventPtr clip(CAudEvent::Create());
        clip->SetMaterial(std::make_shared<const CAudMaterial>(channels, 48000, std::vector<SAudSegment>{{file, -1, 0, frames}}));

        // One to twenty segments of uneven weights; levels over and under their full level.
        std::vector<AudFadeParams> list;
        const int segments = std::uniform_int_distribution<int>(1, 20)(random);
        for (int s = 0; s < segments; ++s) {
            const int32_t full = std::uniform_int_distribution<int32_t>(1, 1 << 20)(random);
            std::uniform_int_distribution<int32_t> level(0, 2 * full);
            list.push_back({std::uniform_int_distribution<int32_t>(1, 5000)(random), level(random), level(random), full});
        }
        list.push_back({});
        const int64_t from = std::uniform_int_distribution<int64_t>(0, frames - 1)(random);
        const int64_t thru = std::uniform_int_distribution<int64_t>(from + 1, frames)(random);
        SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames, range " << from << ".."
                                        << thru << ", " << segments << " segments");

        CAudFxFade fade(list.data());
        ASSERT_TRUE(fade.Apply(clip.get(), 1, from, thru));
        std::vector<double> out(in.size());
        ASSERT_TRUE(clip->GetWaveData(0, frames, out.data()));
        list.pop_back();
        for (int64_t f = 0; f < frames; ++f) {
            const double gain = f >= from && f < thru ? ReferenceGain(list, f - from, thru - from) : 1.0;
            for (int c = 0; c < channels; ++c) {
                const size_t i = static_cast<size_t>(f * channels + c);
                const double want = f >= from && f < thru ? in[i] * gain : in[i];
                ASSERT_EQ(std::memcmp(&out[i], &want, sizeof want), 0) << "frame " << f << ": " << out[i] << " for " << want;
            }
        }
    }
}
