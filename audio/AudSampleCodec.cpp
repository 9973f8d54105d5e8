#include "audio/AudSampleCodec.h"

#include "audio/AudWaveFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the codec copies words as they lie in memory; the wave reader takes raw bytes only on such hosts");

// The loops below are written for the compiler to vectorise: no branch or library call per
// sample, whole numbers as they lie in memory. Each gives exactly what a sample-by-sample
// conversion gives (the codec tests hold them to one).

namespace {

template <typename T>
void DecodeWords(const void* bytes, double* out, int64_t count, double scale)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int64_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, p + i * int64_t(sizeof(T)), sizeof(T));
        out[i] = double(v) * scale;
    }
}

// 24-bit samples: four of them are three little-endian words.
void DecodePcm24(const unsigned char* p, double* out, int64_t count)
{
    constexpr double kScale = 1.0 / 8388608;
    int64_t i = 0;
    for (; i + 4 <= count; i += 4, p += 12) {
        uint32_t w0, w1, w2;
        std::memcpy(&w0, p, 4);
        std::memcpy(&w1, p + 4, 4);
        std::memcpy(&w2, p + 8, 4);
        // Each sample's top byte shifted into an int's sign, then back down with it.
        out[i] = (int32_t(w0 << 8) >> 8) * kScale;
        out[i + 1] = (int32_t((w0 >> 24 | w1 << 8) << 8) >> 8) * kScale;
        out[i + 2] = (int32_t((w1 >> 16 | w2 << 16) << 8) >> 8) * kScale;
        out[i + 3] = (int32_t(w2) >> 8) * kScale;
    }
    for (; i < count; ++i, p += 3)
        out[i] = (int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) * kScale;
}

// v in steps of 1 / scale, rounded to the nearest step (halves to even, as nearbyint rounds in
// the default mode) and clipped to [low, high] steps; not-a-number is 0. Clipping first changes
// nothing, the bounds being whole steps, and keeps the value where adding 1.5 x 2^52 leaves
// whole numbers only, so the sum rounds it.
inline int32_t Step(double v, double scale, double low, double high)
{
    constexpr double kRounder = 6755399441055744.0; // 1.5 x 2^52
    double x = v * scale;
    x = x == x ? x : 0.0;
    x = x < low ? low : x;
    x = x > high ? high : x;
    return static_cast<int32_t>((x + kRounder) - kRounder);
}

template <typename T>
void EncodeWords(const double* in, void* bytes, int64_t count, double scale)
{
    auto* p = static_cast<unsigned char*>(bytes);
    const double low = -scale, high = scale - 1;
    for (int64_t i = 0; i < count; ++i) {
        const T v = static_cast<T>(Step(in[i], scale, low, high));
        std::memcpy(p + i * int64_t(sizeof(T)), &v, sizeof(T));
    }
}

// Whole 24-bit steps first (a vectorised loop into a small buffer), then packed four samples
// to three words.
void EncodePcm24(const double* in, unsigned char* p, int64_t count)
{
    constexpr int64_t kPiece = 256;
    int32_t steps[kPiece];
    for (int64_t at = 0; at < count; at += kPiece) {
        const int64_t n = std::min(kPiece, count - at);
        for (int64_t i = 0; i < n; ++i)
            steps[i] = Step(in[at + i], 8388608, -8388608, 8388607);
        unsigned char* q = p + at * 3;
        int64_t i = 0;
        for (; i + 4 <= n; i += 4, q += 12) {
            const uint32_t a = uint32_t(steps[i]) & 0xFFFFFF, b = uint32_t(steps[i + 1]) & 0xFFFFFF,
                           c = uint32_t(steps[i + 2]) & 0xFFFFFF, d = uint32_t(steps[i + 3]);
            const uint32_t w0 = a | b << 24, w1 = b >> 8 | c << 16, w2 = c >> 16 | d << 8;
            std::memcpy(q, &w0, 4);
            std::memcpy(q + 4, &w1, 4);
            std::memcpy(q + 8, &w2, 4);
        }
        for (; i < n; ++i, q += 3) {
            const auto v = uint32_t(steps[i]);
            q[0] = static_cast<unsigned char>(v);
            q[1] = static_cast<unsigned char>(v >> 8);
            q[2] = static_cast<unsigned char>(v >> 16);
        }
    }
}

template <typename T>
void EncodeFloats(const double* in, void* bytes, int64_t count)
{
    auto* p = static_cast<unsigned char*>(bytes);
    for (int64_t i = 0; i < count; ++i) {
        const T v = static_cast<T>(in[i]);
        std::memcpy(p + i * int64_t(sizeof(T)), &v, sizeof(T));
    }
}

} // namespace

void AudDecodeSamples(int format, const void* bytes, double* out, int64_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    switch (format) {
    case audFmtPcm8:
        for (int64_t i = 0; i < count; ++i)
            out[i] = (int(p[i]) - 128) * (1.0 / 128);
        break;
    case audFmtPcm16: DecodeWords<int16_t>(bytes, out, count, 1.0 / 32768); break;
    case audFmtPcm24: DecodePcm24(p, out, count); break;
    case audFmtPcm32: DecodeWords<int32_t>(bytes, out, count, 1.0 / 2147483648.0); break;
    case audFmtFloat: DecodeWords<float>(bytes, out, count, 1.0); break;
    case audFmtDouble: std::memcpy(out, bytes, static_cast<size_t>(count) * sizeof(double)); break;
    default: std::fill(out, out + count, 0.0); break;
    }
}

void AudEncodeSamples(int format, const double* in, void* bytes, int64_t count)
{
    auto* p = static_cast<unsigned char*>(bytes);
    switch (format) {
    case audFmtPcm8:
        for (int64_t i = 0; i < count; ++i)
            p[i] = static_cast<unsigned char>(Step(in[i], 128, -128, 127) + 128);
        break;
    case audFmtPcm16: EncodeWords<int16_t>(in, bytes, count, 32768); break;
    case audFmtPcm24: EncodePcm24(in, p, count); break;
    case audFmtPcm32: EncodeWords<int32_t>(in, bytes, count, 2147483648.0); break;
    case audFmtFloat: EncodeFloats<float>(in, bytes, count); break;
    case audFmtDouble: EncodeFloats<double>(in, bytes, count); break;
    default: std::memset(bytes, 0, static_cast<size_t>(count) * static_cast<size_t>(AudFormatBytes(format))); break;
    }
}
