// The kinds of song data Copy, Cut and Delete take from the selection's range, as options: the
// selected events, the tempo changes, the meter/key changes and the markers.
#pragma once

#include <array>

#include "props/PropBool.h"

class CTrkEvtSelection;

struct CRangeKindsProps {
    CPropBool events{1};
    CPropBool tempo{1};
    CPropBool meterKey{1};
    CPropBool markers{1};

    // The four options in the order above.
    std::array<CPropBool*, 4> Kinds() { return {&events, &tempo, &meterKey, &markers}; }
    // Switches off the kinds the selection lacks (a kind it has stays as chosen); which it has,
    // in the order above.
    std::array<bool, 4> DropKindsAbsentFrom(CTrkEvtSelection* selection);
    // Whether any kind is chosen: without one there is nothing to do.
    bool AnyKind() const { return events.m_value || tempo.m_value || meterKey.m_value || markers.m_value; }
};
