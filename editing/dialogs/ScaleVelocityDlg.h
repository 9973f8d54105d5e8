// The Scale Velocity dialog: begin and end of the ramp, as values or percentages.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropInt.h"

class CScaleVelocityDlg : public CGenDialog {
public:
    enum { kTemplateId = 303, kBeginId = 1198, kEndId = 1199, kPercentagesId = 1442 };

    explicit CScaleVelocityDlg(QWidget* parent = nullptr);

    CPropInt m_begin{100, 0, INT32_MAX};
    CPropInt m_end{100, 0, INT32_MAX};
    CPropBool m_percentages{0};
};
