// Export Video to AVI: the active clip between its trims, with its own audio, encoded by one of
// FFmpeg's encoders and written by libavformat's AVI muxer. The file is written under a temporary
// name and renamed into place, so a failed export leaves nothing (and never half a file) behind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CVideoClip;

struct SVideoEncoderChoice {
    std::string name;    // FFmpeg's encoder name ("mpeg4"); "rawvideo" or "pcm_s16le" for none
    std::string label;   // what the dialog lists
};

// The encoders the export offers that this FFmpeg has, the uncompressed one first.
std::vector<SVideoEncoderChoice> GetVideoExportEncoders();
std::vector<SVideoEncoderChoice> GetAudioExportEncoders();

struct SVideoExportSettings {
    std::string videoEncoder = "rawvideo";
    std::string audioEncoder = "pcm_s16le";
    int keyFrameRate = -1;   // frames between key frames (the GOP size); -1: the encoder's own
    int dataRate = -1;       // kilobytes a second (1000 bytes); -1: the encoder's own
    int quality = -1;        // 0..100; -1: the encoder's own
    // The encoders' own options by name (the "Props..." pages), as FFmpeg reads them.
    std::map<std::string, std::string> videoOptions, audioOptions;
};

// A negative result (FFmpeg's, or vidInvalidArg for an encoder this FFmpeg lacks) on failure.
int32_t ExportVideoClip(const CVideoClip& clip, const std::string& path, const SVideoExportSettings& settings);

// The options an encoder offers, "name: help (default)" each, for its "Props..." page.
std::vector<std::string> DescribeEncoderOptions(const std::string& encoder);
