// The sizes every audio view shares (recomputed by each view from the scroll bars' extent) and
// the program-wide values a new audio view starts from: its time format, zooms, snap grid and
// the "DrawPlayingAudio" flag the pane reads.
#pragma once

#include <cstdint>

struct SAudioViewMetrics {
    int W = 18;   // vertical scroll bar width, at least 18
    int H = 18;   // horizontal scroll bar height, at least 18
    int W5 = 22;  // W + W / 4
    int H13 = 19; // H + H / 12
    int LW = 33;  // label strip width: 1.5 x W5
    int pulseStrip = 38;
    int MS = 14;  // marker strip height
    int TOP = 33; // ruler height: MS + H13

    static SAudioViewMetrics Compute(int scrollWidth, int scrollHeight);
};

struct SAudioViewDefaults {
    int timeFormat = 0;
    float horizontalZoom = 1000.0f;
    float verticalZoom = 1000.0f;
    // The grid as a fraction of a quarter note: numerator x timebase / denominator ticks.
    int gridNumerator = 4;
    int gridDenominator = 1;
    bool snap = false;
    bool zeroCrossing = true;
    bool drawPlayingAudio = true;
};

// The program-wide metrics and defaults.
SAudioViewMetrics& AudioViewMetrics();
SAudioViewDefaults& AudioViewDefaults();
// A view window is made: the shared values start again (the time format kept for the view that
// copied it at construction) and "DrawPlayingAudio" is read again.
void ResetAudioViewDefaults(bool drawPlayingAudio);
