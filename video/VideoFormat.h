// An open media file (libavformat) with its first video and first audio stream picked: the one
// place the video classes open files and read their streams' facts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "video/FfmpegLibrary.h"

struct VideoFacts;

struct VideoFormatCloser {
    void operator()(AVFormatContext* p) const { Ff().avformat_close_input(&p); }
};
struct VideoCodecFreer {
    void operator()(AVCodecContext* p) const { Ff().avcodec_free_context(&p); }
};
struct VideoPacketFreer {
    void operator()(AVPacket* p) const { Ff().av_packet_free(&p); }
};
struct VideoFrameFreer {
    void operator()(AVFrame* p) const { Ff().av_frame_free(&p); }
};
using VideoCodecPtr = std::unique_ptr<AVCodecContext, VideoCodecFreer>;
using VideoPacketPtr = std::unique_ptr<AVPacket, VideoPacketFreer>;
using VideoFramePtr = std::unique_ptr<AVFrame, VideoFrameFreer>;

class CVideoFormat {
public:
    // Opens and reads the stream information; FFmpeg's negative code on failure.
    int32_t Open(const std::string& path);
    AVFormatContext* Context() const { return m_ctx.get(); }
    int VideoIndex() const { return m_video; }
    int AudioIndex() const { return m_audio; }
    AVStream* VideoStream() const { return m_video >= 0 ? m_ctx->streams[m_video] : nullptr; }
    AVStream* AudioStream() const { return m_audio >= 0 ? m_ctx->streams[m_audio] : nullptr; }
    // A decoder opened on a stream's parameters (threads as many as useful for video).
    int32_t OpenDecoder(AVStream* stream, VideoCodecPtr& codec) const;
    // Fills the facts; a file whose video stream does not say its frame count is counted by its
    // packets (one demuxing pass, which leaves the file at its end).
    void Describe(VideoFacts& facts);

private:
    std::unique_ptr<AVFormatContext, VideoFormatCloser> m_ctx;
    int m_video = -1;
    int m_audio = -1;
};
