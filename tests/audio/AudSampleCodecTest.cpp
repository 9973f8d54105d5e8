// The sample codec against the plainest conversion of one sample at a time, as a property over
// random blocks: every format, blocks of every length at every byte offset (the block loops and
// their tails), random bytes decoded and random values encoded, with the values that decide the
// rounding and the clipping (halves of steps, full scale and past it, infinities, not-a-number).
#include <gtest/gtest.h>

#include "audio/AudSampleCodec.h"
#include "audio/AudWaveFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

const int kFormats[] = {audFmtPcm8, audFmtPcm16, audFmtPcm24, audFmtPcm32, audFmtFloat, audFmtDouble};

// One sample of the file's bytes as a double, little-endian, 8-bit unsigned.
double ReferenceDecode(int format, const unsigned char* p)
{
    const int bytes = AudFormatBytes(format);
    if (format == audFmtFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    if (format == audFmtDouble) {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    if (format == audFmtPcm8)
        v -= 128;
    else if (v >= int64_t(1) << (format - 1))
        v -= int64_t(1) << format;
    return double(v) / std::ldexp(1.0, format - 1);
}

// One double as the file's bytes: whole numbers rounded to the nearest step (halves to even),
// clipped at full scale, not-a-number as 0.
void ReferenceEncode(int format, double value, unsigned char* p)
{
    if (format == audFmtFloat) {
        const auto f = float(value);
        std::memcpy(p, &f, 4);
        return;
    }
    if (format == audFmtDouble) {
        std::memcpy(p, &value, 8);
        return;
    }
    const double scale = std::ldexp(1.0, format - 1);
    double r = std::nearbyint(value * scale);
    r = std::isnan(r) ? 0.0 : std::min(std::max(r, -scale), scale - 1);
    auto v = static_cast<int64_t>(r);
    if (format == audFmtPcm8)
        v += 128;
    for (int i = 0; i < AudFormatBytes(format); ++i)
        p[i] = static_cast<unsigned char>(uint64_t(v) >> (8 * i));
}

// Bit for bit (not-a-number equals itself).
bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Values that decide the rounding and clipping at the format's step, and ordinary noise.
double InterestingValue(int format, std::mt19937& random)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double step = format > 0 ? std::ldexp(1.0, 1 - format) : 1e-7;
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double whole = std::floor(unit(random) / step);
    switch (kind(random)) {
    case 0: return (whole + 0.5) * step;                    // a half step: to even
    case 1: return std::nextafter((whole + 0.5) * step, inf); // just past it
    case 2: return std::nextafter((whole + 0.5) * step, -inf);
    case 3: {
        const double edges[] = {1.0, -1.0, 1.0 - step, -1.0 - step, 1.0 - step / 2, -1.0 - step / 2, 0.0, -0.0};
        return edges[std::uniform_int_distribution<int>(0, 7)(random)];
    }
    case 4: {
        const double far[] = {nan, inf, -inf, 1e300, -1e300, 3.0, -2.5, 1e-300, -1e-300};
        return far[std::uniform_int_distribution<int>(0, 8)(random)];
    }
    default: return unit(random) * 1.05;
    }
}

} // namespace

TEST(AudSampleCodec, DecodingEqualsTheSampleBySampleConversion)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 700), offset(0, 7);
    for (int format : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const int bytes = AudFormatBytes(format);
        for (int block = 0; block < 200; ++block) {
            const int count = length(random), at = offset(random);
            std::vector<unsigned char> in(size_t(at + count * bytes));
            for (unsigned char& b : in)
                b = static_cast<unsigned char>(byte(random));
            std::vector<double> out(size_t(count) + 1, 42.0);
            AudDecodeSamples(format, in.data() + at, out.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(SameDouble(out[size_t(i)], ReferenceDecode(format, in.data() + at + i * bytes)))
                    << "sample " << i << " of " << count;
            EXPECT_EQ(out[size_t(count)], 42.0) << "written past the block";
        }
    }
}

TEST(AudSampleCodec, EncodingEqualsTheSampleBySampleConversion)
{
    std::mt19937 random(12);
    std::uniform_int_distribution<int> length(0, 700), offset(0, 7);
    for (int format : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const int bytes = AudFormatBytes(format);
        for (int block = 0; block < 200; ++block) {
            const int count = length(random), at = offset(random);
            std::vector<double> in(static_cast<size_t>(count));
            for (double& v : in)
                v = InterestingValue(format, random);
            std::vector<unsigned char> out(static_cast<size_t>(at + count * bytes + 1), 0xA5), want(static_cast<size_t>(bytes));
            AudEncodeSamples(format, in.data(), out.data() + at, count);
            for (int i = 0; i < count; ++i) {
                ReferenceEncode(format, in[size_t(i)], want.data());
                ASSERT_EQ(std::memcmp(out.data() + at + i * bytes, want.data(), size_t(bytes)), 0)
                    << "sample " << i << " of " << count << ": " << in[size_t(i)];
            }
            EXPECT_EQ(out.back(), 0xA5) << "written past the block";
        }
        // Every whole-number step comes back as itself through a decode and an encode.
        if (format > 0 && format <= audFmtPcm24) {
            const int64_t steps = int64_t(1) << format;
            std::vector<unsigned char> all(size_t(steps * bytes)), again(all.size());
            for (int64_t s = 0; s < steps; ++s)
                for (int i = 0; i < bytes; ++i)
                    all[size_t(s * bytes + i)] = static_cast<unsigned char>(uint64_t(s) >> (8 * i));
            std::vector<double> values(static_cast<size_t>(steps));
            AudDecodeSamples(format, all.data(), values.data(), steps);
            AudEncodeSamples(format, values.data(), again.data(), steps);
            EXPECT_TRUE(all == again);
        }
    }
}
