// The wave reader and writer convert samples themselves, over blocks of the file's bytes: what
// they write must be what libsndfile's own conversion writes (rounding, clipping, not-a-number),
// and what they read what libsndfile reads, in every format the store keeps, across block ends,
// after a seek and from a file cut short inside a frame.
#include "support/AudioStoreFixture.h"

#include "audio/AudWaveFile.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Subtype(int format)
{
    switch (format) {
    case audFmtPcm8: return SF_FORMAT_PCM_U8;
    case audFmtPcm16: return SF_FORMAT_PCM_16;
    case audFmtPcm24: return SF_FORMAT_PCM_24;
    case audFmtPcm32: return SF_FORMAT_PCM_32;
    case audFmtFloat: return SF_FORMAT_FLOAT;
    default: return SF_FORMAT_DOUBLE;
    }
}

// libsndfile's own writing of the samples as the writer used to hand them over: whole numbers
// rounded and clipped in their steps, then converted by libsndfile without scaling.
void WriteThroughLibsndfile(const std::string& path, const std::vector<double>& in, int channels, int format)
{
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = 48000;
    info.format = (channels > 2 || format > audFmtPcm16 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | Subtype(format);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<double> data = in;
    if (format > 0) {
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        const double scale = std::ldexp(1.0, format - 1);
        for (double& v : data) {
            const double r = std::nearbyint(v * scale);
            v = std::isnan(r) ? 0.0 : std::clamp(r, -scale, scale - 1);
        }
    }
    ASSERT_EQ(sf_writef_double(f, data.data(), sf_count_t(in.size() / channels)), sf_count_t(in.size() / channels));
    sf_close(f);
}

// The file's samples as bytes and as libsndfile's doubles of full scale 1.0.
struct FileSamples {
    std::vector<unsigned char> bytes;
    std::vector<double> values;
};

FileSamples ReadThroughLibsndfile(const std::string& path, int format)
{
    SF_INFO info {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    FileSamples s;
    if (!f)
        return s;
    s.bytes.resize(static_cast<size_t>(info.frames * info.channels * AudFormatBytes(format)));
    s.bytes.resize(static_cast<size_t>(sf_read_raw(f, s.bytes.data(), sf_count_t(s.bytes.size()))));
    sf_seek(f, 0, SEEK_SET);
    const double scale = format > 0 ? std::ldexp(1.0, 1 - format) : 1.0;
    if (format > 0)
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    s.values.resize(static_cast<size_t>(info.frames * info.channels));
    s.values.resize(static_cast<size_t>(sf_readf_double(f, s.values.data(), info.frames) * info.channels));
    for (double& v : s.values)
        v *= scale;
    sf_close(f);
    return s;
}

// Equal as bits (not-a-number equals itself).
bool SameValues(const double* a, const double* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0 && a[i] != b[i])
            return false;
    return true;
}

std::string Contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class AudWaveSamples : public AudioStoreFixture {};

} // namespace

TEST_F(AudWaveSamples, TheyAreWrittenAndReadAsLibsndfileConvertsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Full scale and beyond, the steps' halves (rounded to even), the smallest steps of each
    // format, infinities and not-a-number; then noise past a block's end (65536 frames).
    std::vector<double> special = {0.0, 1.0, -1.0, 1.5, -1.5, inf, -inf, nan, 0.5 / 128, 1.5 / 128, -0.5 / 128,
                                   2.5 / 32768, -2.5 / 32768, 1.0 / 8388608, 0.5 / 2147483648.0, 127.0 / 128,
                                   32767.0 / 32768, -32767.5 / 32768, 1e-300, -0.0};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.1, 1.1);
    struct Case {
        int format, channels;
    } cases[] = {{audFmtPcm8, 1}, {audFmtPcm16, 2}, {audFmtPcm24, 3}, {audFmtPcm32, 2}, {audFmtFloat, 2},
                 {audFmtFloat, 5}, {audFmtDouble, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.channels << " channels");
        std::vector<double> in = special;
        while (in.size() < size_t(70001 * c.channels))
            in.push_back(noise(random));
        in.resize(size_t(70001 * c.channels));
        const int64_t frames = 70001;

        const std::string ours = File("ours.wav"), theirs = File("theirs.wav");
        CAudWaveWriter writer;
        ASSERT_TRUE(writer.Create(ours, c.channels, 48000, c.format));
        // Pieces of uneven sizes, one past a block's end.
        ASSERT_TRUE(writer.WriteFrames(in.data(), 3));
        ASSERT_TRUE(writer.WriteFrames(in.data() + 3 * c.channels, frames - 3));
        ASSERT_TRUE(writer.Close());
        WriteThroughLibsndfile(theirs, in, c.channels, c.format);

        const FileSamples got = ReadThroughLibsndfile(ours, c.format), want = ReadThroughLibsndfile(theirs, c.format);
        ASSERT_EQ(got.bytes.size(), size_t(frames * c.channels * AudFormatBytes(c.format)));
        EXPECT_TRUE(got.bytes == want.bytes);
        // Written as bytes, libsndfile never sees the samples: a peak chunk would hold zeros.
        EXPECT_EQ(Contents(ours).find("PEAK"), std::string::npos);

        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(ours));
        ASSERT_TRUE(reader.HasRawLayout());
        std::vector<double> read(in.size());
        ASSERT_EQ(reader.ReadFrames(read.data(), 5), 5);
        ASSERT_EQ(reader.ReadFrames(read.data() + 5 * c.channels, frames), frames - 5); // only what there is
        EXPECT_TRUE(SameValues(read.data(), want.values.data(), read.size()));
        EXPECT_EQ(reader.ReadFrames(read.data(), 1), 0);
        ASSERT_TRUE(reader.Seek(65535));
        ASSERT_EQ(reader.ReadFrames(read.data(), 2), 2);
        EXPECT_TRUE(SameValues(read.data(), want.values.data() + 65535 * c.channels, size_t(2 * c.channels)));

        // Cut inside the last frame, the file reads its whole frames only (an odd chunk has a pad byte).
        const bool padded = got.bytes.size() % 2 == 1;
        std::filesystem::resize_file(ours, std::filesystem::file_size(ours) - (padded ? 2 : 1));
        ASSERT_TRUE(reader.Open(ours));
        EXPECT_EQ(reader.GetInfo().frames, frames - 1);
        ASSERT_EQ(reader.ReadFrames(read.data(), frames), frames - 1);
        EXPECT_TRUE(SameValues(read.data(), want.values.data(), size_t((frames - 1) * c.channels)));
    }
}

TEST_F(AudWaveSamples, FloatingFilesHaveTheEighteenByteFormatChunkThatSoxAndSoundfileRead)
{
    auto le = [](const std::string& b, size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
        return v;
    };
    struct Case {
        int format, channels;
    } cases[] = {{audFmtFloat, 1}, {audFmtFloat, 2}, {audFmtDouble, 2}};
    constexpr int64_t kFrames = 4801; // an odd count of frames
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.channels << " channels");
        std::vector<double> in;
        for (int64_t i = 0; i < kFrames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                in.push_back(0.9 * std::sin(0.0577 * double(i) + ch));
        const std::string path = File("float.wav");
        CAudWaveWriter writer;
        ASSERT_TRUE(writer.Create(path, c.channels, 44100, c.format));
        ASSERT_TRUE(writer.WriteFrames(in.data(), 100));
        ASSERT_TRUE(writer.WriteFrames(in.data() + 100 * c.channels, kFrames - 100));
        ASSERT_TRUE(writer.Close());

        // The chunks: 'fmt ' of 18 bytes ending in cbSize 0, 'fact' with the frames, then the data.
        const std::string b = Contents(path);
        const int bytes = AudFormatBytes(c.format);
        const uint64_t data = uint64_t(kFrames) * c.channels * bytes;
        ASSERT_EQ(b.size(), 58 + data);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(le(b, 4, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(b, 16, 4), 18u);
        EXPECT_EQ(le(b, 20, 2), 3u); // WAVE_FORMAT_IEEE_FLOAT
        EXPECT_EQ(le(b, 22, 2), uint64_t(c.channels));
        EXPECT_EQ(le(b, 24, 4), 44100u);
        EXPECT_EQ(le(b, 28, 4), 44100u * c.channels * bytes);
        EXPECT_EQ(le(b, 32, 2), uint64_t(c.channels * bytes));
        EXPECT_EQ(le(b, 34, 2), uint64_t(8 * bytes));
        EXPECT_EQ(le(b, 36, 2), 0u);
        EXPECT_EQ(b.substr(38, 4), "fact");
        EXPECT_EQ(le(b, 42, 4), 4u);
        EXPECT_EQ(le(b, 46, 4), uint64_t(kFrames));
        EXPECT_EQ(b.substr(50, 4), "data");
        EXPECT_EQ(le(b, 54, 4), data);

        // python3-soundfile reads every sample as written; sox reads them without a warning.
        auto [sf, sfStatus] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as f\n"
            "a, r = f.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "i = f.info(sys.argv[1])\n"
            "print(r, a.shape[0], a.shape[1], i.subtype, a.astype('<f8').tobytes().hex())\" '" + path + "' 2>&1");
        ASSERT_EQ(sfStatus, 0) << sf;
        std::istringstream words(sf);
        int rate = 0;
        int64_t frames = 0;
        int channels = 0;
        std::string subtype, hex;
        words >> rate >> frames >> channels >> subtype >> hex;
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(frames, kFrames);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(subtype, c.format == audFmtFloat ? "FLOAT" : "DOUBLE");
        ASSERT_EQ(hex.size(), in.size() * 16);
        std::vector<double> read(in.size());
        for (size_t i = 0; i < read.size() * 8; ++i)
            reinterpret_cast<unsigned char*>(read.data())[i] =
                static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        for (size_t i = 0; i < in.size(); ++i) {
            const double want = c.format == audFmtFloat ? double(float(in[i])) : in[i];
            ASSERT_EQ(read[i], want) << i;
        }

        const std::string raw = File("float.s32");
        auto [soxOut, soxStatus] =
            RunCommandLine("sox -V2 '" + path + "' -t raw -e signed-integer -b 32 '" + raw + "' 2>&1");
        ASSERT_EQ(soxStatus, 0) << soxOut;
        EXPECT_EQ(soxOut, "") << "sox warned";
        const std::string ints = Contents(raw);
        ASSERT_EQ(ints.size(), in.size() * 4);
        for (size_t i = 0; i < in.size(); ++i) {
            const double got = double(int32_t(uint32_t(le(ints, 4 * i, 4)))) / 2147483648.0;
            ASSERT_NEAR(got, in[i], c.format == audFmtFloat ? 1e-7 : 1e-9) << i;
        }
    }

    // A folder that is not there: no file. A closed writer takes no more frames.
    CAudWaveWriter writer;
    EXPECT_FALSE(writer.Create(File("missing/float.wav"), 1, 44100, audFmtFloat));
    ASSERT_TRUE(writer.Create(File("closed.wav"), 1, 44100, audFmtFloat));
    ASSERT_TRUE(writer.Close());
    const double one = 0.5;
    EXPECT_FALSE(writer.WriteFrames(&one, 1));
    EXPECT_EQ(Contents(File("closed.wav")).size(), 58u);
}
