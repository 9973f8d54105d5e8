// Result codes of the video classes: 0 or positive for success, negative for failure. FFmpeg's own
// failures pass through as its AVERROR values; the codes below are the video engine's own, with the
// values the project file and the commands have always given them.
#pragma once

#include <cstdint>
#include <string>

enum EVideoResult : int32_t {
    vidOk = 0,
    vidMissing = 1,                                       // a load replaced missing files by null video
    vidAbort = static_cast<int32_t>(0x80004004u),         // cancelled by the user
    vidFail = static_cast<int32_t>(0x80004005u),          // unspecified failure, malformed data
    vidOutOfMemory = static_cast<int32_t>(0x8007000Eu),
    vidInvalidArg = static_cast<int32_t>(0x80070057u),
    vidNoVideo = static_cast<int32_t>(0x80040218u),       // the file has no video stream we can decode
    vidUnavailable = static_cast<int32_t>(0x80040154u),   // FFmpeg's libraries could not be loaded
};

inline bool VideoFailed(int32_t result) { return result < 0; }

// A short text for a result: FFmpeg's own (av_strerror) for its codes, ours for the rest; at most
// maxChars characters.
std::string VideoErrorText(int32_t result, size_t maxChars = 80);
