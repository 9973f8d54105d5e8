#include "audio/AudSampleCodec.h"

#include "audio/AudWaveFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the codec copies words as they lie in memory; the wave reader takes raw bytes only on such hosts");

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

// Rounded to a whole step within [low, high] of the step's units.
inline double Step(double v, double scale, double low, double high)
{
    const double r = std::nearbyint(v * scale);
    return std::isnan(r) ? 0.0 : std::clamp(r, low, high);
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
    case audFmtPcm24:
        for (int64_t i = 0; i < count; ++i) {
            const unsigned char* s = p + i * 3;
            // The top byte shifted into an int's sign, then back down with it.
            const int32_t v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
            out[i] = v * (1.0 / 8388608);
        }
        break;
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
            p[i] = static_cast<unsigned char>(int(Step(in[i], 128, -128, 127)) + 128);
        break;
    case audFmtPcm16: EncodeWords<int16_t>(in, bytes, count, 32768); break;
    case audFmtPcm24:
        for (int64_t i = 0; i < count; ++i) {
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(Step(in[i], 8388608, -8388608, 8388607)));
            p[i * 3] = static_cast<unsigned char>(v);
            p[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
            p[i * 3 + 2] = static_cast<unsigned char>(v >> 16);
        }
        break;
    case audFmtPcm32: EncodeWords<int32_t>(in, bytes, count, 2147483648.0); break;
    case audFmtFloat: EncodeFloats<float>(in, bytes, count); break;
    case audFmtDouble: EncodeFloats<double>(in, bytes, count); break;
    default: std::memset(bytes, 0, static_cast<size_t>(count) * static_cast<size_t>(AudFormatBytes(format))); break;
    }
}
