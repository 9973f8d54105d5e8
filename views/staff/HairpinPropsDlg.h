// "Hairpin Properties": the time, direction (crescendo or diminuendo) and duration of one hairpin
// (event kind 6). The caller fills the properties from the event and writes them back after OK.
#pragma once

#include "props/PropDur.h"
#include "props/PropInt.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CEvent;

class CHairpinPropsDlg : public CGenDialog {
public:
    enum { kTemplateId = 250, kTimeId = 1019, kCrescendoId = 1256, kDiminuendoId = 1257, kDurationId = 1147 };
    explicit CHairpinPropsDlg(QWidget* parent = nullptr);
    void SetEvent(const CEvent& event);
    void GetEvent(CEvent& event) const;

    CPropTime m_time{0, 0, 0x7FFFFFFF};
    CPropInt m_direction{0, INT32_MIN, INT32_MAX};
    CPropDur m_duration{0};
};
