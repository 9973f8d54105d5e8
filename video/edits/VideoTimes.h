// The Video Properties sheet's values and their checks: the clip's start in ticks and its trims in
// SMPTE frames of the song's rate, read from the active clip and written back to it. These edits
// are not recorded for undo.
#pragma once

#include <cstdint>
#include <string>

class CSeq;
class ISongDocument;
struct VideoFacts;

struct SVideoTimes {
    int32_t start = 0;     // ticks
    int32_t trimIn = 0;    // frames
    int32_t trimOut = 0;   // frames
    int32_t length = 0;    // the clip's whole length in frames (the trims' upper limit)
    bool operator==(const SVideoTimes&) const = default;
};

// The active clip's times; false without a clip that can be edited or without a tempo map.
bool GetVideoTimes(CSeq* song, SVideoTimes& times);

enum EVideoTimesResult {
    videoTimesUnchanged,   // nothing to do: the song stays clean
    videoTimesChanged,
    videoTimesBadTrims,    // "Trim-in must be less than Trim-out to be valid": the sheet opens again
    videoTimesFailed,      // the engine refused; the clip as it was
};

// Checks and applies the sheet's values to the active clip; a trim-out on the clip's last frame
// becomes its exact length. On a change the views hear hint 13 (which marks the song modified).
EVideoTimesResult ApplyVideoTimes(ISongDocument* doc, const SVideoTimes& times);

// The file dialog's and the Info page's texts of a file's audio, with hundredths of a second in two
// digits: "PCM" (or unknownTag), "44100 Hz, 16 Bits, Stereo", "176400 Samples (4.00 Seconds)".
struct SVideoAudioTexts {
    std::string tag, format, length;
};
SVideoAudioTexts DescribeVideoAudio(const VideoFacts& facts, const std::string& unknownTag);
// "100 Frames (4.00 Seconds)".
std::string DescribeVideoFrames(int64_t frames, int64_t duration);
