// The pulse finder of Extract Timing: aubio's onset detector over the clips' audio, answering
// where pulses (beats, hits) begin and how loud they are. It changes no audio.
#pragma once

#include "audio/AudFx.h"

#include <cstdint>
#include <vector>

// The finder's settings: the trigger level in dB (the detector's silence threshold; a value above
// 0 is a percentage of full scale) and the minimum length in ms (the shortest time between two
// pulses).
struct AudPulseParams {
    int32_t triggerLevel = 0;
    int32_t minLength = 0;
};
// Stock settings: 0 is aubioonset's own defaults (-90 dB, 12 ms). Null for another kind.
const AudPulseParams* AudGetStockPulse(int kind);

class CAudFxFindPulse : public CAudFx {
public:
    CAudFxFindPulse(int sampleRate, const AudPulseParams& params);
    ~CAudFxFindPulse() override;
    CAudFxFindPulse(const CAudFxFindPulse&) = delete;
    CAudFxFindPulse& operator=(const CAudFxFindPulse&) = delete;

    // Pairs {song sample, level} in the order found, clip after clip; the level is the pulse's
    // peak over its first 20 ms, full scale 32767.
    const std::vector<int32_t>& GetPulsePoints()
    {
        FinishClip();
        return m_points;
    }

protected:
    bool Begin(const CAudMaterial& audio, int64_t first, int64_t end) override;
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool Analyses() const override { return true; }

private:
    // The levels of the clip's pulses from the hops' peaks, once its range is through.
    void FinishClip();

    int m_rate;
    AudPulseParams m_params;
    struct Detector;
    Detector* m_detector = nullptr;
    std::vector<int32_t> m_points;
    std::vector<int64_t> m_clipOnsets;  // the clip's pulses, frames from its range's start
    std::vector<float> m_hopPeaks;      // the clip's peak of every hop
    int64_t m_clipStart = 0;
};
