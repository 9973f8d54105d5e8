// Export Video to AVI, checked from outside with ffprobe: the key frames where the key-frame rate
// puts them, the bit rate the data rate asks for, the frames and samples between the trims, and
// every encoder the export offers writing a file ffmpeg reads.
#include <gtest/gtest.h>

#include "support/VideoClipFiles.h"
#include "video/VideoClip.h"
#include "video/VideoExport.h"
#include "video/VideoResult.h"

#include <numeric>
#include <sstream>

using namespace hd::test;

namespace {

// Gives each test an export folder of its own, made before it and removed after it. A test may
// therefore count the files in the folder and know that it or the export put them there.
class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process reuse the name one after the other, which works because TearDown removes the
        // folder.
        m_folder = VideoClipFolder() + "/export-" + std::to_string(getpid());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    // EXPECT_TRUE records a failure but does not end the test, so null can come back. That is why
    // callers assert the result again before using it.
    std::unique_ptr<CVideoClip> Clip(const std::string& name)
    {
        int32_t result = 0;
        auto clip = CVideoClip::Create(VideoClipFile(name), result);
        EXPECT_TRUE(clip) << result;
        return clip;
    }
    // Runs a command that prints one number a line and returns the numbers in order. Empty lines
    // are skipped, and stoll throws on a line that does not begin with a number.
    static std::vector<int64_t> Column(const std::string& command)
    {
        std::vector<int64_t> values;
        std::istringstream in(ShellOutput(command));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                values.push_back(std::stoll(line));
        return values;
    }
    std::string m_folder;
};

TEST_F(VideoExportTest, KeyFrameRateAndDataRateReachTheFile)
{
    auto clip = Clip("distant.mov");
    ASSERT_TRUE(clip);
    SVideoExportSettings settings;
    settings.videoEncoder = "mpeg4";
    settings.audioEncoder = "mp2";
    // With 300 frames and a key frame each 25, frames 0, 25, 50 and so on up to 275 must be key
    // frames, 12 in all, and no others.
    settings.keyFrameRate = 25;
    settings.dataRate = 100;   // 100 KB a second: 800 kbit/s
    const std::string path = m_folder + "/keys.avi";
    ASSERT_EQ(ExportVideoClip(*clip, path, settings), vidOk);
    const std::vector<int64_t> keys = Column("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + path + "'");
    ASSERT_EQ(keys.size(), 300u);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], i % 25 == 0 ? 1 : 0) << "frame " << i;
    const std::vector<int64_t> sizes = Column("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path + "'");
    // The int64_t start value makes the sum run in 64 bits. Only the video packets are summed, so
    // the sound and the AVI container's own bytes do not count towards the rate.
    const double bits = 8.0 * std::accumulate(sizes.begin(), sizes.end(), int64_t(0));
    // The 300 frames last 12 seconds at 25 a second. The rate may lie a tenth either way of the
    // 800000 bits asked for.
    const double rate = bits / 12.0;
    EXPECT_NEAR(rate, 800000.0, 80000.0);
    EXPECT_EQ(ProbeValue(path, "a", "codec_name"), "mp2");
}

TEST_F(VideoExportTest, TheClipBetweenItsTrimsWithItsOwnAudio)
{
    auto clip = Clip("stereo.avi");
    ASSERT_TRUE(clip);
    const VideoFacts& f = clip->GetFacts();
    // The trim-out is the start of the first frame left out: frames 10 to 59 are written, which
    // makes 50.
    ASSERT_EQ(clip->SetTrim(f.FrameStart(10), f.FrameStart(60)), vidOk);
    SVideoExportSettings settings;
    const std::string path = m_folder + "/trimmed.avi";
    ASSERT_EQ(ExportVideoClip(*clip, path, settings), vidOk);
    EXPECT_EQ(ProbeValue(path, "v", "nb_frames"), "50");
    EXPECT_EQ(ProbeValue(path, "v", "codec_name"), "rawvideo");
    // Uncompressed, each frame is the source's frame from the trim-in on.
    for (int64_t k : {0, 17, 49})
        EXPECT_GE(PicturePsnr(FfmpegFrame(path, k, 320, 240), FfmpegFrame(clip->GetPath(), k + 10, 320, 240)), 40.0) << k;
    // 2 s of 44.1 kHz stereo, sample for sample the source's from 0.4 s on.
    const std::vector<int16_t> audio = FfmpegAudio(path, 2);
    const std::vector<int16_t> source = FfmpegAudio(clip->GetPath(), 2);
    // 2 s x 44100 is 88200 samples for each of two channels. The size is asserted first because
    // std::equal compares only as many values as audio holds, so a short or empty export would
    // pass. The source offset is 0.4 s x 44100 = 17640 samples, doubled because the channels are
    // interleaved.
    ASSERT_EQ(audio.size(), 2u * 88200u);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), source.begin() + 2 * 17640));
}

TEST_F(VideoExportTest, EveryOfferedEncoderWritesAFileFfmpegReads)
{
    auto clip = Clip("stereo.avi");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->SetTrim(0, clip->GetFacts().FrameStart(12)), vidOk);
    const auto video = GetVideoExportEncoders();
    const auto audio = GetAudioExportEncoders();
    ASSERT_GE(video.size(), 6u);
    ASSERT_GE(audio.size(), 4u);
    EXPECT_EQ(video[0].label, "No Compression");
    EXPECT_EQ(audio[0].label, "No Compression");
    // The shorter list starts over, so each encoder of both lists is used at least once, though
    // not each pair. With 6 video and 4 audio encoders, pass 4 would join video 4 with audio 0.
    // The size checks above also keep the remainders from dividing by zero.
    for (size_t i = 0; i < std::max(video.size(), audio.size()); ++i) {
        SVideoExportSettings settings;
        settings.videoEncoder = video[i % video.size()].name;
        settings.audioEncoder = audio[i % audio.size()].name;
        settings.quality = 80;
        const std::string path = m_folder + "/enc" + std::to_string(i) + ".avi";
        ASSERT_EQ(ExportVideoClip(*clip, path, settings), vidOk) << settings.videoEncoder << " " << settings.audioEncoder;
        EXPECT_EQ(ProbeValue(path, "v", "nb_read_frames", true), "12") << settings.videoEncoder;
        EXPECT_FALSE(ProbeValue(path, "a", "codec_name").empty()) << settings.audioEncoder;
    }
    EXPECT_FALSE(DescribeEncoderOptions("libx264").empty());
}

TEST_F(VideoExportTest, AFailedExportLeavesTheOldFile)
{
    auto clip = Clip("silent.avi");
    ASSERT_TRUE(clip);
    const std::string path = m_folder + "/kept.avi";
    { std::ofstream(path) << "old"; }
    SVideoExportSettings settings;
    settings.videoEncoder = "no-such-encoder";
    EXPECT_EQ(ExportVideoClip(*clip, path, settings), vidInvalidArg);
    settings.videoEncoder = "mpeg4";
    // The encoder exists this time, but its option g takes a number, so the export fails at a
    // different point than with the unknown name.
    settings.videoOptions["g"] = "not a number";
    EXPECT_LT(ExportVideoClip(*clip, path, settings), 0);
    EXPECT_TRUE(ReadWholeFile(path) == "old");
    // One entry means that neither failed export left a partial or temporary file beside the old
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}

}  // namespace
