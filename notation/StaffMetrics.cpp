#include "notation/StaffMetrics.h"

#include "notation/StaffMath.h"

#include <algorithm>

StaffMetrics StaffMetrics::FromStaffSpace(int staffSpace, const StaffGlyphProportions& p)
{
    StaffMetrics m;
    int s = std::max(staffSpace, 2);
    int w = std::max(StaffMulDiv(s, 151, 128), 2);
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

StaffMetrics StaffMetrics::ForPointSize(int pointSize, int dotsPerInch, const StaffGlyphProportions& p)
{
    // A music font's em is four staff spaces.
    return FromStaffSpace(StaffMulDiv(pointSize, dotsPerInch, 72 * 4), p);
}
