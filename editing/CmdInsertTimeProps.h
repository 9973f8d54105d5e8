// The options of Insert Time/Measures, with the defaults of a new command.
#pragma once

#include "editing/TimeOffset.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropTime.h"

class CCmdInsertTimeProps {
public:
    CPropTime m_at{0, 0, INT32_MAX};
    CPropInt m_amount{0, INT32_MIN, INT32_MAX};
    CPropEnum<ETimeUnits> m_units{unitsMeasures, unitsMeasures, unitsFrames};
    CPropBool m_events{1};
    CPropBool m_markers{0};
    CPropBool m_meters{0};
    CPropBool m_tempos{0};
};
