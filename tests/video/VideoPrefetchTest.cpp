// Frames decoded ahead of the picture: the pictures made from them are the exact frames, a frame
// elsewhere is decoded when asked and the decoding ahead starts again after it, a new picture size
// converts the kept frames again, the budget bounds what is kept, and closing or going away while
// frames are being decoded ahead is safe.
#include <gtest/gtest.h>

#include "support/VideoClipFiles.h"
#include "video/VideoPrefetch.h"
#include "video/VideoResult.h"

#include <chrono>
#include <cstring>
#include <utility>

using namespace hd::test;
using namespace std::chrono_literals;

TEST(VideoPrefetch, FramesDecodedAheadAreTheExactFrames)
{
    const std::string path = VideoClipFile("distant.mov");
    CVideoPrefetch frames;
    ASSERT_EQ(frames.Open(path), vidOk);
    VideoImage image;
    ASSERT_EQ(frames.Picture(100, image), vidOk);
    EXPECT_EQ(frames.DecodedWhenAsked(), 1);
    ASSERT_TRUE(frames.WaitAhead(140, 120s));
    const int seeks = frames.SeekCount();
    for (const int64_t k : {101, 125, 140}) {
        ASSERT_EQ(frames.Picture(k, image), vidOk);
        EXPECT_EQ(image.frame, k);
        EXPECT_GE(PicturePsnr(image.pixels, FfmpegFrame(path, k, 320, 240)), 40.0) << k;
    }
    EXPECT_EQ(frames.DecodedWhenAsked(), 1);
    // Decoded on from the frame asked for, never sought.
    EXPECT_EQ(frames.SeekCount(), seeks);

    // Elsewhere: decoded when asked, exactly, and decoded ahead from there.
    ASSERT_EQ(frames.Picture(20, image), vidOk);
    EXPECT_EQ(frames.DecodedWhenAsked(), 2);
    EXPECT_GE(PicturePsnr(image.pixels, FfmpegFrame(path, 20, 320, 240)), 40.0);
    ASSERT_TRUE(frames.WaitAhead(30, 120s));
    ASSERT_EQ(frames.Picture(30, image), vidOk);
    EXPECT_EQ(frames.DecodedWhenAsked(), 2);
    EXPECT_GE(PicturePsnr(image.pixels, FfmpegFrame(path, 30, 320, 240)), 40.0);

    // Another size: the kept frame converted again, as ffmpeg's bilinear scaler makes it.
    ASSERT_TRUE(frames.WaitAhead(31, 120s));
    EXPECT_TRUE(frames.SetOutputSize(160, 120));
    EXPECT_FALSE(frames.SetOutputSize(160, 120));
    ASSERT_EQ(frames.Picture(31, image), vidOk);
    EXPECT_EQ(frames.DecodedWhenAsked(), 2);
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 120);
    const std::string raw = ShellOutput("ffmpeg -v error -i '" + path +
                                        "' -vf 'select=eq(n\\,31),scale=160:120:flags=bilinear' -fps_mode passthrough "
                                        "-frames:v 1 -f rawvideo -pix_fmt bgra -");
    std::vector<uint32_t> want(160 * 120);
    ASSERT_EQ(raw.size(), want.size() * 4);
    std::memcpy(want.data(), raw.data(), raw.size());
    EXPECT_GE(PicturePsnr(image.pixels, want), 35.0);
    // Sizes no picture is shown at mean the native size.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{-1, 120}, std::pair{160, 0}, std::pair{20000, 120}}) {
        frames.SetOutputSize(w, h);
        ASSERT_EQ(frames.Picture(31, image), vidOk);
        EXPECT_EQ(image.width, 320) << w << "x" << h;
        EXPECT_EQ(image.height, 240) << w << "x" << h;
    }
    EXPECT_EQ(frames.DecodedWhenAsked(), 2);

    // The last frame has nothing after it; past it is the last frame.
    const int64_t last = frames.Facts().frameCount - 1;
    ASSERT_EQ(frames.Picture(last + 10, image), vidOk);
    EXPECT_EQ(image.frame, last);
    EXPECT_FALSE(frames.WaitAhead(last + 1, 60s));
}

TEST(VideoPrefetch, TheBudgetBoundsWhatIsKept)
{
    const std::string path = VideoClipFile("stereo.avi");
    // Less than one frame: the frame shown and the one after it.
    CVideoPrefetch frames(1);
    ASSERT_EQ(frames.Open(path), vidOk);
    VideoImage image;
    for (int64_t k = 10; k < 16; ++k) {
        ASSERT_EQ(frames.Picture(k, image), vidOk);
        EXPECT_GE(PicturePsnr(image.pixels, FfmpegFrame(path, k, 320, 240)), 40.0) << k;
        EXPECT_TRUE(frames.WaitAhead(k + 1, 120s)) << k;
        EXPECT_LE(frames.KeptFrames(), 2u) << k;
    }
    // Each step after the first found its frame decoded ahead.
    EXPECT_EQ(frames.DecodedWhenAsked(), 1);
}

TEST(VideoPrefetch, ClosingOrGoingAwayWhileDecodingAhead)
{
    VideoImage image;
    {
        CVideoPrefetch frames;
        ASSERT_EQ(frames.Open(VideoClipFile("distant.mov")), vidOk);
        ASSERT_EQ(frames.Picture(0, image), vidOk);
        frames.Close();
        EXPECT_EQ(frames.KeptFrames(), 0u);
        EXPECT_EQ(frames.Picture(1, image), vidFail);
        // Another clip after it: its own frames.
        const std::string other = VideoClipFile("silent.avi");
        ASSERT_EQ(frames.Open(other), vidOk);
        ASSERT_EQ(frames.Picture(5, image), vidOk);
        EXPECT_EQ(image.width, 160);
        EXPECT_GE(PicturePsnr(image.pixels, FfmpegFrame(other, 5, 160, 120)), 40.0);
        // Goes away at once, frames being decoded ahead.
    }
    CVideoPrefetch never;
    EXPECT_EQ(never.Picture(0, image), vidFail);
    EXPECT_LT(never.Open(VideoClipFolder() + "/not-there.avi"), 0);
}
