// The audio benchmarks' source: a 10-minute stereo 48 kHz wave file, a sine on each side, in 32-bit
// float unless another of the store's formats is asked for.
#pragma once

#include "audio/AudWaveFile.h"

#include <cmath>
#include <string>
#include <vector>

constexpr int kTenMinuteRate = 48000;

inline bool WriteTenMinuteWave(const std::string& path, double leftHz, double leftGain, double rightHz,
                               double rightGain, int format = audFmtFloat)
{
    CAudWaveWriter w;
    if (!w.Create(path, 2, kTenMinuteRate, format))
        return false;
    std::vector<double> block(2 * kTenMinuteRate);
    for (int second = 0; second < 600; ++second) {
        for (int i = 0; i < kTenMinuteRate; ++i) {
            const double t = double(second * kTenMinuteRate + i) / kTenMinuteRate;
            block[2 * i] = leftGain * std::sin(2 * M_PI * leftHz * t);
            block[2 * i + 1] = rightGain * std::sin(2 * M_PI * rightHz * t);
        }
        if (!w.WriteFrames(block.data(), kTenMinuteRate))
            return false;
    }
    return w.Close();
}
