// A test signal whose every sample is a function of its frame alone: a sine of 0.3 at 440 Hz, a
// click every half second and seeded noise of 0.08, each sample a whole 16-bit step, so that any
// store depth keeps it exactly. Where a recording holds it, the frame each stretch was heard at can
// be told from the samples, and audio of another moment tells itself apart from the right one.
#pragma once

#include <cmath>
#include <cstdint>

namespace hd::test {

inline constexpr int64_t kFrameSignalRate = 48000;

inline float FrameSignalAt(int64_t frame)
{
    uint64_t z = static_cast<uint64_t>(frame) + 0x9E3779B97F4A7C15ull * 108;  // seeded
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double noise = (static_cast<double>(z % 20001) - 10000.0) / 10000.0;
    // Whole seconds hold whole periods of 440 Hz: the phase is taken within the second.
    const int64_t inSecond = ((frame % kFrameSignalRate) + kFrameSignalRate) % kFrameSignalRate;
    double v = 0.3 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(inSecond) / kFrameSignalRate) + 0.08 * noise;
    if (((frame % (kFrameSignalRate / 2)) + kFrameSignalRate / 2) % (kFrameSignalRate / 2) < 24)
        v += 0.5;  // the click
    return static_cast<float>(std::lround(v * 32767.0) / 32768.0);
}

}  // namespace hd::test
