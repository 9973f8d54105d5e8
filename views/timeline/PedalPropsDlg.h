// "Pedal Properties": time, channel and value of one sustain-pedal event (0 off, 127 on).
#pragma once

#include "props/PropInt.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CPedalPropsDlg : public CGenDialog {
public:
    enum { kTemplateId = 273, kTimeId = 1019, kChannelId = 1291, kValueId = 1305 };

    explicit CPedalPropsDlg(QWidget* parent = nullptr);

    CPropTime m_time{0, 0, 0x7FFFFFFF};
    CPropInt m_channel{1, 1, 16};
    CPropInt m_value{64, 0, 127};
};
