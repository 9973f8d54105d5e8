/*
 * Compares what the selection's range holds with the chosen kinds and switches off those with
 * nothing to take. Both arrays must list the kinds in the same order, since they are matched by
 * index.
 */
#include "editing/RangeKindsProps.h"

#include "editing/CmdCopy.h"
#include "editing/TrkEvtSelection.h"

std::array<bool, 4> CRangeKindsProps::DropKindsAbsentFrom(CTrkEvtSelection* selection)
{
    const std::array<bool, 4> has = {SelectionHasEvents(selection), selection->HasTempoInRange(),
                                     selection->HasMeterInRange(), selection->HasMarkerInRange()};
    const auto kinds = Kinds();
    for (size_t k = 0; k < kinds.size(); ++k)
        if (!has[k])
            kinds[k]->m_value = 0;
    return has;
}
