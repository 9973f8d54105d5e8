// What a video file holds, as the video classes and dialogs report it: the first video stream's
// size, rate, frame count and duration, and the first audio stream's format. Times are in
// 100-nanosecond units throughout the video classes.
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t kVideoUnitsPerSecond = 10000000;

struct VideoFacts {
    int streamCount = 0;
    bool hasVideo = false;
    int width = 0, height = 0;
    int fpsNum = 0, fpsDen = 1;       // frames per second as a fraction
    int64_t frameCount = 0;
    int64_t duration = 0;             // frameCount frames at the rate
    std::string videoCodec;
    bool hasAudio = false;
    int audioRate = 0, audioChannels = 0, audioBits = 0;
    int audioFormatTag = 0;           // 1 for PCM, 0 for anything else
    int64_t audioDuration = 0;
    std::string audioCodec;
    int64_t bitRate = 0;              // bits a second of the whole file, 0 when unknown

    // Frames a second; 0 without a duration (a file of no frames has no rate).
    double FrameRate() const;
    // The frame shown at time t from the start of the file, and the time a frame starts (the
    // first 100 ns unit inside it, so that FrameAt(FrameStart(k)) == k).
    int64_t FrameAt(int64_t t) const;
    int64_t FrameStart(int64_t frame) const;
};

// Reads the facts of the file at path; a negative result (FFmpeg's or vidNoVideo) on failure.
int32_t ProbeVideoFile(const std::string& path, VideoFacts& facts);
