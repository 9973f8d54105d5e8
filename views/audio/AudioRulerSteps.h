// The audio ruler's arithmetic without a window: the steps of its sample and SMPTE scales at a
// zoom, and the SMPTE label of a sample position. Free of Qt.
#pragma once

#include <cstdint>
#include <string>

class CSeq;

struct SAudioRulerSteps {
    int64_t major = 1;
    int64_t minor = 1;
};

// Samples display: 100 (10 at 1/8 sample per pixel or less), times 10 while the zoom exceeds 1.
SAudioRulerSteps GetSampleRulerSteps(double zoom);
// Hours:minutes:seconds:frames display: the span of 7 label widths (pixels) at the zoom, in the
// largest of hours, minutes, seconds or frames it reaches, cut into 30, 20, 10, 5, 2 or 1 of them.
SAudioRulerSteps GetTimeRulerSteps(const CSeq& song, double zoom, int labelWidth);
// The nearest SMPTE frame of the sample, the song's offset added: "hh:mm:ss:ff".
std::string FormatSampleSmpte(const CSeq& song, int64_t sample);
