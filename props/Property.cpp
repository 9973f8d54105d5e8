// Property base.
#include "props/Property.h"

bool CProperty::GetRangeProps(CProperty** low, CProperty** high) const
{
    // Either pointer may be null and is then skipped.
    if (low)
        *low = nullptr;
    if (high)
        *high = nullptr;
    return false;
}
