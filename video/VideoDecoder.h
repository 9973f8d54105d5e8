// Frame-exact decoding of a file's video stream, one frame at a time: a seek starts at the key
// frame at or before the frame asked for and decodes forward to it; a short step forward decodes
// on without seeking, and a short step back takes one of the last frames decoded. Frames come out
// as 32-bit pixels 0xAARRGGBB of the native size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/VideoFacts.h"

struct AVFrame;
struct SwsContext;

struct VideoImage {
    int width = 0, height = 0;
    int64_t frame = -1;               // the frame's index in the file
    std::vector<uint32_t> pixels;     // width x height, rows top down
};

// A decoded frame (FFmpeg's, of the native size) as such a picture, at a size (0 x 0, or a size
// no screen has: the native size). Scaled in the colour conversion, which costs a fraction of
// scaling the native picture later.
class CVideoScaler {
public:
    CVideoScaler() = default;
    ~CVideoScaler();
    CVideoScaler(const CVideoScaler&) = delete;
    CVideoScaler& operator=(const CVideoScaler&) = delete;
    int32_t Convert(const AVFrame* f, int64_t n, int width, int height, VideoImage& image);

private:
    SwsContext* m_sws = nullptr;
};

class CVideoDecoder {
public:
    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    int32_t Open(const std::string& path);
    const VideoFacts& Facts() const { return m_facts; }
    // Decodes frame n (clamped to the file's frames) into the image (unless convert is false); a
    // negative result on failure.
    int32_t DecodeFrame(int64_t n, bool convert = true);
    // The decoded frame of the last DecodeFrame, until the next call.
    const AVFrame* Frame() const;
    const VideoImage& Image() const { return m_image; }
    // How many seeks the decoder made (a step forward makes none).
    int SeekCount() const { return m_seeks; }
    // How many frames the decoder gave out: on the way to a sought frame, the frames before it that
    // no other frame refers to are not decoded at all.
    int64_t FramesDecoded() const;

private:
    int32_t Finish(const AVFrame* frame, int64_t n, bool convert);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    VideoFacts m_facts;
    VideoImage m_image;
    int m_seeks = 0;
};
