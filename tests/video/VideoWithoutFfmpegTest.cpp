// Without FFmpeg's libraries the video features fail cleanly: the loader's table answers as
// FFmpeg answers a failure, every entry point says video support is unavailable, an export leaves
// no file, and a project's video is kept and saved back as it was read.
#include <gtest/gtest.h>

#include "songfile/SongFileSupport.h"
#include "song/SeqFileChunks.h"
#include "song/SeqVideoHost.h"
#include "support/VideoClipFiles.h"
#include "video/FfmpegLibrary.h"
#include "video/VideoDecoder.h"
#include "video/VideoExport.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoSongHost.h"

#include "audio/AudDocument.h"

using namespace hd::test;

namespace {

constexpr const char* kMissing[5] = {"libavutil-not-here.so", "libswresample-not-here.so", "libswscale-not-here.so",
                                     "libavcodec-not-here.so", "libavformat-not-here.so"};

// Ff() answers with a table whose libraries could not be opened while this lives.
class WithoutFfmpeg {
public:
    WithoutFfmpeg() { UseFfmpegForTesting(&m_api); }
    ~WithoutFfmpeg() { UseFfmpegForTesting(nullptr); }
    WithoutFfmpeg(const WithoutFfmpeg&) = delete;
    WithoutFfmpeg& operator=(const WithoutFfmpeg&) = delete;

private:
    FfmpegApi m_api = LoadFfmpeg(kMissing);
};

std::unique_ptr<CVideoClip> Clip(const std::string& name)
{
    int32_t result = 0;
    auto clip = CVideoClip::Create(VideoClipFile(name), result);
    EXPECT_TRUE(clip) << result;
    return clip;
}

}  // namespace

TEST(FfmpegLibrary, AMissingLibraryGivesStandInsThatFail)
{
    const FfmpegApi api = LoadFfmpeg(kMissing);
    EXPECT_FALSE(api.available);
    EXPECT_NE(api.error.find("libavutil-not-here.so"), std::string::npos) << api.error;
    AVFormatContext* ctx = nullptr;
    EXPECT_EQ(api.avformat_open_input(&ctx, VideoClipFile("stereo.avi").c_str(), nullptr, nullptr), AVERROR(ENOSYS));
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(api.av_frame_alloc(), nullptr);
    EXPECT_EQ(api.avcodec_find_encoder_by_name("mpeg4"), nullptr);
    AVFrame* none = nullptr;
    api.av_frame_free(&none);   // a void stand-in does nothing

    // The libraries of the headers we were built with are what the program opens.
    EXPECT_TRUE(FfmpegAvailable()) << Ff().error;
}

TEST(FfmpegLibrary, VideoFeaturesSayVideoSupportIsUnavailable)
{
    // Clips made while FFmpeg was there, as a song holds them.
    const std::unique_ptr<CVideoClip> stereo = Clip("stereo.avi");
    ASSERT_TRUE(stereo);
    const std::string target = VideoClipFolder() + "/without-ffmpeg-" + std::to_string(getpid()) + ".avi";

    const WithoutFfmpeg without;
    EXPECT_FALSE(FfmpegAvailable());
    int32_t result = vidOk;
    EXPECT_EQ(CVideoClip::Create(VideoClipFile("stereo.avi"), result), nullptr);
    EXPECT_EQ(result, vidUnavailable);
    EXPECT_EQ(VideoErrorText(result), "Video support is unavailable: FFmpeg's libraries could not be loaded.");

    CVideoDecoder decoder;
    EXPECT_EQ(decoder.Open(VideoClipFile("stereo.avi")), vidUnavailable);
    EXPECT_EQ(decoder.DecodeFrame(0), vidFail);

    struct DocFreer {
        void operator()(CAudDocument* d) const { CAudDocument::Destroy(d); }
    };
    std::unique_ptr<CAudDocument, DocFreer> doc(CAudDocument::Create());
    CAudEvent *left = nullptr, *right = nullptr;
    std::string text;
    EXPECT_EQ(CVideoPlayer::ImportAudio(doc.get(), *stereo, &left, &right, text), vidUnavailable);
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, nullptr);
    EXPECT_EQ(text, VideoErrorText(vidUnavailable));

    EXPECT_TRUE(GetVideoExportEncoders().empty());
    EXPECT_TRUE(GetAudioExportEncoders().empty());
    EXPECT_TRUE(DescribeEncoderOptions("mpeg4").empty());
    EXPECT_EQ(ExportVideoClip(*stereo, target, SVideoExportSettings{}), vidUnavailable);
    EXPECT_FALSE(std::filesystem::exists(target));
    // A code of FFmpeg's own is still given a text.
    EXPECT_FALSE(VideoErrorText(AVERROR(EIO)).empty());
}

TEST(FfmpegLibrary, AProjectsVideoIsKeptWithoutFfmpeg)
{
    InstallVideoSongHost();
    SongPtr song = NewSong();
    ASSERT_EQ(CVideoPlayer::GetVideoTrack(song->GetAudDocument())->AddClip(VideoClipFile("stereo.avi"), nullptr), vidOk);
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    {
        const WithoutFfmpeg without;
        SongPtr loaded = NewSong();
        // The clip cannot be opened, so it stands as a missing one, and is written back as it was.
        EXPECT_EQ(LoadBytes(loaded.get(), file), sfsMissingVideo);
        const CVideoTrack* track = CVideoPlayer::FindVideoTrack(loaded->GetAudDocument());
        ASSERT_TRUE(track);
        ASSERT_EQ(track->GetClipCount(0), 1);
        EXPECT_TRUE(track->GetClip(0)->IsMissing());
        EXPECT_EQ(ChunkBody(SaveBytes(loaded.get(), CSeq::ProjectFile), chunkVideo), ChunkBody(file, chunkVideo));
    }
    ISeqVideoHost::Install(nullptr);
}
