// The notation font's metrics the layout spaces by, in pixels. The font layer measures them; until
// it does (and in tools), Emmentaler's proportions stand in.
#pragma once

#include <cstdint>

// Widths and heights of the double-flat, half-head, sharp, bass-clef, whole-head and pedal glyphs,
// each as 128ths of the filled head's width or height.
struct StaffGlyphProportions {
    int16_t doubleFlatWidth = 174, doubleFlatHeight = 300;
    int16_t halfHeadWidth = 134, halfHeadHeight = 128;
    int16_t sharpWidth = 94, sharpHeight = 352;
    int16_t bassClefWidth = 284, bassClefHeight = 410;
    int16_t wholeHeadWidth = 185, wholeHeadHeight = 128;
    int16_t pedalWidth = 304, pedalHeight = 230;
};

struct StaffMetrics {
    int16_t headWidth = 0;  // the filled head
    int16_t staffSpace = 0; // the filled head's height: the distance of two staff lines
    int16_t doubleFlatWidth = 0;
    int16_t halfHeadWidth = 0;
    int16_t sharpWidth = 0;
    int16_t bassClefWidth = 0;
    int16_t wholeHeadWidth = 0;
    int16_t pedalWidth = 0;
    int16_t pedalHeight = 0;

    // The metrics of a font whose staff space is the given height, by the proportions; a filled
    // head is about 1.18 staff spaces wide.
    static StaffMetrics FromStaffSpace(int staffSpace, const StaffGlyphProportions& p = {});
    // The metrics of the notation font at a point size on a device of the given resolution.
    static StaffMetrics ForPointSize(int pointSize, int dotsPerInch = 96, const StaffGlyphProportions& p = {});
};
