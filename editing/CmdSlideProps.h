// The options of Slide: an amount in units, and whether events and markers move.
#pragma once

#include "editing/TimeOffset.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"

class CCmdSlideProps {
public:
    CPropInt m_amount{0, INT32_MIN, INT32_MAX};
    CPropEnum<ETimeUnits> m_units{unitsMeasures, unitsMeasures, unitsFrames};
    CPropBool m_events{1};
    CPropBool m_markers{0};

    // The program-wide record the Slide dialog binds to.
    static CCmdSlideProps& Shared();
};
