// Sample-rate conversion of a stream of interleaved frames through libsamplerate: the best sinc
// for imports, a medium one that keeps up with many tracks while they play.
#pragma once

#include <cstdint>
#include <vector>

class CAudResampler {
public:
    CAudResampler() = default;
    ~CAudResampler();
    CAudResampler(const CAudResampler&) = delete;
    CAudResampler& operator=(const CAudResampler&) = delete;

    enum Quality { Best, Medium };
    bool Start(int channels, int fromRate, int toRate, Quality quality = Best);
    // Converts count frames (the last call with last set flushes what the filter holds) and
    // appends the frames made to out; false when the converter fails.
    bool Process(const double* in, int64_t count, bool last, std::vector<double>& out);

private:
    void* m_state = nullptr; // SRC_STATE
    int m_channels = 0;
    double m_ratio = 1.0;
    std::vector<float> m_in;
    std::vector<float> m_out;
};
