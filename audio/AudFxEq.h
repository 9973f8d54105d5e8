// The engine's equaliser: a chain of second-order filters (the usual audio-cookbook biquads)
// described by records; graphic EQ bands and the parametric EQ's one filter.
#pragma once

#include "audio/AudFx.h"

#include <array>
#include <cstddef>
#include <vector>

// One filter: kind (0 ends a list, 1 a graphic band, 2 a parametric filter), type (0 high-pass,
// 1 low-pass, 2 band-pass peak, 3 band-stop notch), F1 and F2 in Hz, quality, gain and cut in dB.
struct EqParams {
    int32_t kind = 0;
    int32_t type = 0;
    int32_t f1 = 0;
    int32_t f2 = 0;
    int32_t quality = 1;
    int32_t gain = 0;
    int32_t cut = 0;
};

// A graphic band of type 0 is a low shelf at F1, of type 1 a high shelf at F1, otherwise a peak
// over the octave [F1, F2], each by the cut word. A parametric filter is a high-pass or low-pass
// at F1 with Q = quality, a peak at F1 by the gain word with Q = quality, or a notch at F1 with
// Q = quality. Filters whose frequencies do not lie below half the sample rate are left out.
class CAudFxEq : public CAudFx {
public:
    // The records up to the first of kind 0.
    CAudFxEq(int sampleRate, const EqParams* records);
    // How many filters the records gave (left-out ones not counted).
    size_t GetFilterCount() const { return m_filters.size(); }

    struct Biquad {
        double b0, b1, b2, a1, a2; // normalised by a0
    };

protected:
    bool Begin(const CAudMaterial& audio, int64_t first, int64_t end) override;
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool TreatsChannelsApart() const override { return true; }

private:
    std::vector<Biquad> m_filters;
    // Per channel and filter: the last two inputs and outputs.
    std::vector<std::array<double, 4>> m_state;
};
