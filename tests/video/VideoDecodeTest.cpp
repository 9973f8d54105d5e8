// The video classes against ffmpeg's own tools on clips it makes: the facts ffprobe reports, and
// each frame as ffmpeg decodes it, reached by seeks, by steps of one and five both ways, and
// through the song time a clip with a start and trims shows it at.
#include <gtest/gtest.h>

#include "audio/AudDocument.h"
#include "support/VideoClipFiles.h"
#include "video/FfmpegLibrary.h"
#include "video/VideoClip.h"
#include "video/VideoDecoder.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace hd::test;

namespace {

struct FactsCase {
    const char* clip;
    bool countFrames;   // ffprobe counts the frames of a file that does not say
};

class VideoFactsTest : public ::testing::TestWithParam<FactsCase> {};

TEST_P(VideoFactsTest, EqualFfprobe)
{
    const std::string path = VideoClipFile(GetParam().clip);
    VideoFacts f;
    ASSERT_EQ(ProbeVideoFile(path, f), vidOk);
    EXPECT_EQ(std::to_string(f.width), ProbeValue(path, "v", "width"));
    EXPECT_EQ(std::to_string(f.height), ProbeValue(path, "v", "height"));
    const char* frames = GetParam().countFrames ? "nb_read_frames" : "nb_frames";
    EXPECT_EQ(std::to_string(f.frameCount), ProbeValue(path, "v", frames, GetParam().countFrames));
    EXPECT_EQ(std::to_string(f.fpsNum) + "/" + std::to_string(f.fpsDen), ProbeValue(path, "v", "avg_frame_rate"));
    // Duration in 100 ns units and the rate from it (frames x 10^7 / duration).
    EXPECT_EQ(f.duration, f.frameCount * f.fpsDen * kVideoUnitsPerSecond / f.fpsNum);
    EXPECT_NEAR(f.FrameRate(), double(f.fpsNum) / f.fpsDen, 1e-9);
    const std::string channels = ProbeValue(path, "a", "channels");
    EXPECT_EQ(f.hasAudio, !channels.empty());
    if (f.hasAudio) {
        EXPECT_EQ(std::to_string(f.audioChannels), channels);
        EXPECT_EQ(std::to_string(f.audioRate), ProbeValue(path, "a", "sample_rate"));
        EXPECT_EQ(f.audioFormatTag == 1, ProbeValue(path, "a", "codec_name").rfind("pcm_", 0) == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoFactsTest,
                         ::testing::Values(FactsCase{"stereo.avi", false}, FactsCase{"mono.mpg", true},
                                           FactsCase{"distant.mov", false}, FactsCase{"silent.avi", false}),
                         [](const auto& info) {
                             std::string n = info.param.clip;
                             return n.substr(0, n.find('.'));
                         });

TEST(VideoFacts, ZeroRateOrDurationDividesByNothing)
{
    VideoFacts f;
    EXPECT_EQ(f.FrameRate(), 0.0);
    EXPECT_EQ(f.FrameAt(12345), 0);
    EXPECT_EQ(f.FrameStart(7), 0);
    f.fpsNum = 30000;
    f.fpsDen = 1001;
    // Every frame's start maps back to the frame, over hours of frames.
    for (int64_t k : {0LL, 1LL, 2LL, 29LL, 30LL, 1799LL, 107892LL, 3600000LL})
        EXPECT_EQ(f.FrameAt(f.FrameStart(k)), k) << k;
}

TEST(VideoFacts, FilesThatAreNotVideoFail)
{
    VideoFacts f;
    EXPECT_LT(ProbeVideoFile(VideoClipFolder() + "/no-such-file.avi", f), 0);
    const std::string text = VideoClipFolder() + "/not-video.avi";
    std::filesystem::create_directories(VideoClipFolder());
    { std::ofstream(text) << "RIFF this is no video at all"; }
    const int32_t invalid = ProbeVideoFile(text, f);
    EXPECT_LT(invalid, 0);
    // FFmpeg's own failures read as its texts.
    EXPECT_EQ(VideoErrorText(invalid), "Invalid data found when processing input");
    EXPECT_EQ(VideoErrorText(invalid, 7), "Invalid");
    // A file of sound only has no video to show.
    const std::string wav = VideoClipFolder() + "/sound-only.wav";
    ASSERT_EQ(RunCommandLine("ffmpeg -v error -y -f lavfi -i sine=duration=0.5 '" + wav + "' 2>&1").second, 0);
    EXPECT_EQ(ProbeVideoFile(wav, f), vidNoVideo);
    int32_t result = 0;
    EXPECT_EQ(CVideoClip::Create(wav, result), nullptr);
    EXPECT_EQ(result, vidNoVideo);
}

struct FramesCase {
    const char* clip;
    std::vector<int64_t> path;   // frames decoded one after the other
};

class VideoFramesTest : public ::testing::TestWithParam<FramesCase> {};

TEST_P(VideoFramesTest, EqualFfmpegFrames)
{
    const std::string path = VideoClipFile(GetParam().clip);
    CVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(path), vidOk);
    const VideoFacts& f = decoder.Facts();
    for (int64_t k : GetParam().path) {
        ASSERT_EQ(decoder.DecodeFrame(k), vidOk) << k;
        const VideoImage& image = decoder.Image();
        ASSERT_EQ(image.width, f.width);
        ASSERT_EQ(image.height, f.height);
        EXPECT_EQ(image.frame, k);
        const std::vector<uint32_t> want = FfmpegFrame(path, k, f.width, f.height);
        ASSERT_FALSE(want.empty()) << k;
        EXPECT_GE(PicturePsnr(image.pixels, want), 40.0) << GetParam().clip << " frame " << k;
    }
}

// Frames inside key-frame intervals, then steps of +1, +5, -1 and -5, and back to the start.
INSTANTIATE_TEST_SUITE_P(Clips, VideoFramesTest,
                         ::testing::Values(FramesCase{"stereo.avi", {17, 18, 23, 22, 17, 0, 99}},
                                           FramesCase{"mono.mpg", {37, 38, 43, 42, 37, 0, 99}},
                                           FramesCase{"distant.mov", {137, 138, 143, 142, 137, 260, 259, 0, 299}},
                                           FramesCase{"silent.avi", {31, 32, 37, 36, 31, 0, 59}}),
                         [](const auto& info) {
                             std::string n = info.param.clip;
                             return n.substr(0, n.find('.'));
                         });

struct ExactCase {
    const char* clip;
    int64_t frame;       // sought from a decoder just opened
    int64_t keyFrame;    // the key frame at or before it
    bool unreferenced;   // frames no other frame refers to lie between (h264's B frames): skipped
};

class VideoExactSeekTest : public ::testing::TestWithParam<ExactCase> {};

// The frames before the one sought that nothing refers to are not decoded, which must not change
// a single byte of it: its planes as the decoder made them equal ffmpeg's frame decoded from the
// start without skipping anything, in the same pixel format.
TEST_P(VideoExactSeekTest, SoughtFrameIsByteForByteTheFullDecode)
{
    const ExactCase& c = GetParam();
    const std::string path = VideoClipFile(c.clip);
    ASSERT_EQ(ProbeValue(path, "v", "pix_fmt"), "yuv420p");
    CVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(path), vidOk);
    const int64_t before = decoder.FramesDecoded();
    ASSERT_EQ(decoder.DecodeFrame(c.frame, false), vidOk);
    const AVFrame* frame = decoder.Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    const int64_t span = c.frame - c.keyFrame + 1;
    if (c.unreferenced) {
        EXPECT_LT(decoder.FramesDecoded() - before, span) << "nothing was skipped";
    }

    const std::string want = ShellOutput("ffmpeg -v error -i '" + path + "' -vf 'select=eq(n\\," +
                                         std::to_string(c.frame) +
                                         ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
    const int w = frame->width, h = frame->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    ASSERT_EQ(want.size(), static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
    std::string got;
    const int widths[3] = {w, cw, cw}, heights[3] = {h, ch, ch};
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < heights[plane]; ++y)
            got.append(reinterpret_cast<const char*>(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane]),
                       static_cast<size_t>(widths[plane]));
    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differ += got[i] != want[i];
    EXPECT_EQ(differ, 0u) << c.clip << " frame " << c.frame << ": bytes unlike the full decode";
}

// The middle and the end of key-frame intervals; distant.mov's key frames lie 250 frames apart.
INSTANTIATE_TEST_SUITE_P(Clips, VideoExactSeekTest,
                         ::testing::Values(ExactCase{"distant.mov", 137, 0, true}, ExactCase{"distant.mov", 249, 0, true},
                                           ExactCase{"distant.mov", 283, 250, true}, ExactCase{"stereo.avi", 23, 12, false},
                                           ExactCase{"mono.mpg", 43, 30, false}),
                         [](const auto& info) {
                             std::string n = info.param.clip;
                             return n.substr(0, n.find('.')) + "_" + std::to_string(info.param.frame);
                         });

TEST(VideoDecoder, StepsForwardDecodeOnWithoutSeeking)
{
    CVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(VideoClipFile("distant.mov")), vidOk);
    ASSERT_EQ(decoder.DecodeFrame(100), vidOk);
    const int seeks = decoder.SeekCount();
    for (int64_t k = 101; k <= 110; ++k)
        ASSERT_EQ(decoder.DecodeFrame(k), vidOk);
    EXPECT_EQ(decoder.SeekCount(), seeks);
    // Back one frame comes from the frames just decoded; back further needs the key frame before.
    ASSERT_EQ(decoder.DecodeFrame(109), vidOk);
    EXPECT_EQ(decoder.SeekCount(), seeks);
    EXPECT_GE(PicturePsnr(decoder.Image().pixels, FfmpegFrame(VideoClipFile("distant.mov"), 109, 320, 240)), 40.0);
    ASSERT_EQ(decoder.DecodeFrame(60), vidOk);
    EXPECT_GT(decoder.SeekCount(), seeks);
    // Past the end stays on the last frame.
    ASSERT_EQ(decoder.DecodeFrame(100000), vidOk);
    EXPECT_EQ(decoder.Image().frame, decoder.Facts().frameCount - 1);
    EXPECT_EQ(decoder.DecodeFrame(-3), vidOk);
    EXPECT_EQ(decoder.Image().frame, 0);
}

// A jump far ahead inside the key-frame interval the decoder stands in decodes on from where it
// stands (a seek would decode the interval from its start again); into the next interval it seeks.
TEST(VideoDecoder, JumpsAheadInTheSameIntervalDecodeOn)
{
    const std::string path = VideoClipFile("distant.mov");
    CVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(path), vidOk);
    ASSERT_EQ(decoder.DecodeFrame(20), vidOk);
    const int seeks = decoder.SeekCount();
    const int64_t decoded = decoder.FramesDecoded();
    ASSERT_EQ(decoder.DecodeFrame(200), vidOk);
    EXPECT_EQ(decoder.SeekCount(), seeks);
    EXPECT_LE(decoder.FramesDecoded() - decoded, 200 - 20);
    EXPECT_GE(PicturePsnr(decoder.Image().pixels, FfmpegFrame(path, 200, 320, 240)), 40.0);
    ASSERT_EQ(decoder.DecodeFrame(283), vidOk);
    EXPECT_EQ(decoder.SeekCount(), seeks + 1);
    EXPECT_GE(PicturePsnr(decoder.Image().pixels, FfmpegFrame(path, 283, 320, 240)), 40.0);
}

TEST(VideoPlayer, PictureAtSongTimeFollowsStartAndTrims)
{
    const std::string path = VideoClipFile("stereo.avi");
    // The player keeps its state with the document.
    const std::unique_ptr<CAudDocument, void (*)(CAudDocument*)> document(CAudDocument::Create(), CAudDocument::Destroy);
    const CAudDocument* doc = document.get();
    CVideoTrack* track = CVideoPlayer::GetVideoTrack(doc);
    CVideoClip* clip = nullptr;
    ASSERT_EQ(track->AddClip(path, &clip), vidOk);
    const VideoFacts& f = clip->GetFacts();
    // Starts at 1 s on the song, trimmed to frames 10 to 79.
    ASSERT_EQ(track->MoveClip(0, kVideoUnitsPerSecond), vidOk);
    ASSERT_EQ(clip->SetTrim(f.FrameStart(10), f.FrameStart(80)), vidOk);
    EXPECT_EQ(track->GetFrameCount(), 70);
    EXPECT_EQ(track->GetEndTime(), kVideoUnitsPerSecond + f.FrameStart(80) - f.FrameStart(10));
    CVideoPlayer::OnModifyTrack(doc);
    for (int64_t k : {10, 33, 34, 79}) {
        CVideoPlayer::SetVideoPosition(doc, clip->SongTimeOfFrame(k));
        ASSERT_EQ(CVideoPlayer::RefreshWindow(doc), vidOk);
        const VideoImage* picture = CVideoPlayer::GetPicture(doc);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->frame, k);
        EXPECT_EQ(CVideoPlayer::GetVideoFrame(doc), k - 10);
        EXPECT_GE(PicturePsnr(picture->pixels, FfmpegFrame(path, k, f.width, f.height)), 40.0) << k;
    }
    // Before the start the trim-in's frame shows, after the end the trim-out's last.
    CVideoPlayer::SetVideoPosition(doc, 0);
    ASSERT_EQ(CVideoPlayer::RefreshWindow(doc), vidOk);
    EXPECT_EQ(CVideoPlayer::GetPicture(doc)->frame, 10);
    CVideoPlayer::SetVideoPosition(doc, 100 * kVideoUnitsPerSecond);
    ASSERT_EQ(CVideoPlayer::RefreshWindow(doc), vidOk);
    EXPECT_EQ(CVideoPlayer::GetPicture(doc)->frame, 79);
    // Trims out of order or past the file are refused, the clip unchanged.
    EXPECT_EQ(clip->SetTrim(f.FrameStart(20), f.FrameStart(20)), vidInvalidArg);
    EXPECT_EQ(clip->SetTrim(0, f.duration + 1), vidInvalidArg);
    EXPECT_EQ(clip->GetFrameCount(0), 70);
    CVideoPlayer::ReleaseVideoTrack(doc);
    EXPECT_EQ(CVideoPlayer::FindVideoTrack(doc), nullptr);
}

}  // namespace
