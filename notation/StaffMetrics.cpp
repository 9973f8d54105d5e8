/*
 * Turns glyph proportions into whole-pixel metrics; a point size is first reduced to a staff space
 * and then takes the same path.
 */
#include "notation/StaffMetrics.h"

#include "notation/StaffMath.h"

#include <algorithm>

StaffMetrics StaffMetrics::FromStaffSpace(int staffSpace, const StaffGlyphProportions& p)
{
    StaffMetrics m;
    int s = std::max(staffSpace, 2);
    // The other glyph widths scale from this rounded width, not from the staff space: with the
    // default proportions a space of 8 gives 10, and the sharp then 8.
    int w = std::max(StaffMulDiv(s, p.headWidth, 128), 2);
    m.staffSpace = static_cast<int16_t>(s);
    m.headWidth = static_cast<int16_t>(w);
    m.doubleFlatWidth = static_cast<int16_t>(StaffMulDiv(w, p.doubleFlatWidth, 128));
    m.halfHeadWidth = static_cast<int16_t>(StaffMulDiv(w, p.halfHeadWidth, 128));
    m.sharpWidth = static_cast<int16_t>(StaffMulDiv(w, p.sharpWidth, 128));
    m.bassClefWidth = static_cast<int16_t>(StaffMulDiv(w, p.bassClefWidth, 128));
    m.wholeHeadWidth = static_cast<int16_t>(StaffMulDiv(w, p.wholeHeadWidth, 128));
    m.pedalWidth = static_cast<int16_t>(StaffMulDiv(w, p.pedalWidth, 128));
    m.pedalHeight = static_cast<int16_t>(StaffMulDiv(s, p.pedalHeight, 128));
    return m;
}

// 19/7200 is a quarter of 0.76 over 72 points per inch: 24 points at 96 dpi give 6.08, so 6
// pixels.
StaffMetrics StaffMetrics::ForPointSize(int pointSize, int dotsPerInch, const StaffGlyphProportions& p)
{
    // The font is made at 0.76 of the point size's height, four staff spaces to its em (the
    // drawing layer's NotationStaffSpace).
    return FromStaffSpace(StaffMulDiv(pointSize * dotsPerInch, 19, 7200), p);
}
