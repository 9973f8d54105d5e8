// The notation font's metrics the layout spaces by, in pixels. The font layer measures them; until
// it does (and in tools), Emmentaler's proportions stand in.
#pragma once

#include <cstdint>

// The filled head's width in 128ths of the staff space; widths and heights of the double-flat,
// half-head, sharp, bass-clef, whole-head and pedal glyphs, as 128ths of the filled head's width
// and of the staff space. Emmentaler's, as its outlines measure (tests/notation_draw checks them
// against the shipped font).
struct StaffGlyphProportions {
    int16_t headWidth = 167;
    int16_t doubleFlatWidth = 153, doubleFlatHeight = 322;
    int16_t halfHeadWidth = 135, halfHeadHeight = 139;
    int16_t sharpWidth = 108, sharpHeight = 384;
    int16_t bassClefWidth = 264, bassClefHeight = 397;
    int16_t wholeHeadWidth = 193, wholeHeadHeight = 139;
    int16_t pedalWidth = 315, pedalHeight = 256;
};

struct StaffMetrics {
    int16_t headWidth = 0;  // the filled head
    int16_t staffSpace = 0; // the distance of two staff lines (a quarter of the notation font's em)
    int16_t doubleFlatWidth = 0;
    int16_t halfHeadWidth = 0;
    int16_t sharpWidth = 0;
    int16_t bassClefWidth = 0;
    int16_t wholeHeadWidth = 0;
    int16_t pedalWidth = 0;
    int16_t pedalHeight = 0;

    // The metrics of a font whose staff space is the given height, by the proportions.
    static StaffMetrics FromStaffSpace(int staffSpace, const StaffGlyphProportions& p = {});
    // The metrics of the notation font at a point size on a device of the given resolution.
    static StaffMetrics ForPointSize(int pointSize, int dotsPerInch = 96, const StaffGlyphProportions& p = {});
};
