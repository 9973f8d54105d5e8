// Sample-rate conversion of a stream of interleaved frames: imports, exports and previews at
// sox's very high quality through libsoxr (28-bit precision, 95% of the band, linear phase; as
// fast as sox's own "rate -v" since it is the same converter), and libsamplerate's medium sinc,
// which restarts cheaply, while many tracks play. A stream ends with exactly round(frames x
// ratio) frames.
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
    void Stop();
    bool ProcessSinc(const double* in, int64_t count, bool last, std::vector<double>& out);
    bool ProcessSoxr(const double* in, int64_t count, bool last, std::vector<double>& out);

    void* m_sinc = nullptr; // SRC_STATE
    void* m_soxr = nullptr; // soxr_t
    int m_channels = 0;
    double m_ratio = 1.0;
    int64_t m_framesIn = 0;
    int64_t m_framesOut = 0;
    std::vector<float> m_in;
    std::vector<float> m_out;
};
