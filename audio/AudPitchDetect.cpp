// CAudEvent::PitchDetect on aubio's pitch detector.
#include "audio/AudPitchDetect.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint_t kPitchHop = 256;
constexpr uint_t kPitchLongestWindow = 1u << 16;
constexpr int64_t kPitchReadBlock = 65536;

struct PitchDetector {
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    ~PitchDetector()
    {
        if (pitch)
            del_aubio_pitch(pitch);
        if (in)
            del_fvec(in);
        if (out)
            del_fvec(out);
    }
};

} // namespace

bool CAudEvent::PitchDetect(int64_t first, int64_t last, double lowHz, double highHz, IPitchAdviseSink* sink,
                            int) const
{
    if (!sink || first < 0 || last > GetDuration() || last <= first || lowHz <= 0 || highHz < lowHz) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    const int rate = GetSampleRate() > 0 ? GetSampleRate() : 48000;
    // yin looks for periods up to half its window: the shortest window that holds the lowest pitch's
    // period twice, so that a window straddles as little of two notes as it can.
    uint_t window = 4 * kPitchHop;
    while (window < kPitchLongestWindow && window < 2 * rate / lowHz)
        window *= 2;
    PitchDetector d;
    // yin, not yinfft: aubio 0.4.9's yinfft answers confidence 0 for every input, and its estimate
    // of a pure 440 Hz is 3.5 cents sharp.
    d.pitch = new_aubio_pitch("yin", window, kPitchHop, static_cast<uint_t>(rate));
    d.in = new_fvec(kPitchHop);
    d.out = new_fvec(1);
    if (!d.pitch || !d.in || !d.out) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    aubio_pitch_set_unit(d.pitch, "Hz");
    const int channels = GetChannels();
    // The estimate of a hop describes the window that ends there: its middle, half a window back.
    int64_t told = first; // where the next period begins
    double hz = 0, confidence = 0;
    auto tell = [&](int64_t until) {
        while (told < until) {
            const bool voiced = hz >= lowHz && hz <= highHz && confidence > 0;
            const int period = voiced ? std::max(1, static_cast<int>(std::lround(rate / hz))) : int(kPitchHop);
            if (sink->OnCycle(period, voiced ? confidence : 0.0))
                return false;
            told += period;
        }
        return true;
    };
    std::vector<double> block;
    uint_t filled = 0;
    int64_t fed = first;
    for (int64_t at = first; at < last; at += kPitchReadBlock) {
        const int64_t n = std::min(kPitchReadBlock, last - at);
        block.resize(static_cast<size_t>(n * channels));
        if (!GetWaveData(at, n, block.data()))
            std::fill(block.begin(), block.end(), 0.0);
        for (int64_t i = 0; i < n; ++i) {
            double sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += block[static_cast<size_t>(i * channels + c)];
            d.in->data[filled++] = static_cast<smpl_t>(sum / channels);
            if (filled < kPitchHop)
                continue;
            filled = 0;
            fed += kPitchHop;
            aubio_pitch_do(d.pitch, d.in, d.out);
            hz = d.out->data[0];
            confidence = aubio_pitch_get_confidence(d.pitch);
            if (!tell(fed - window / 2))
                return true;
        }
    }
    tell(last);
    return true;
}
