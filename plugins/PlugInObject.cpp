/*
 * Holds a value to a parameter's range, snapping switches to an end and rounding whole-number
 * controls.
 */
#include "plugins/PlugInObject.h"

#include <algorithm>
#include <cmath>

float ClampParam(const SPlugInParam& p, float value)
{
    if (std::isnan(value))
        value = p.defaultValue;
    const float lo = std::min(p.minimum, p.maximum), hi = std::max(p.minimum, p.maximum);
    value = std::clamp(value, lo, hi);
    if (p.toggled)
        return value > (lo + hi) / 2 ? hi : lo;
    // A range of 0.5 to 3.5 yields 1 to 3.
    if (p.integer || p.enumeration)
        value = std::clamp(std::round(value), std::ceil(lo), std::floor(hi));
    return value;
}
