// Property base.
#include "ui/Property.h"

// Default for properties without a range; null arguments are allowed.
bool CProperty::GetRangeProps(CProperty** low, CProperty** high) const
{
    if (low)
        *low = nullptr;
    if (high)
        *high = nullptr;
    return false;
}
