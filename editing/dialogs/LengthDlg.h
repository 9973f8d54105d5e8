// The Length dialog: percent, and whether start times and durations change.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropInt.h"

class CLengthDlg : public CGenDialog {
public:
    enum { kTemplateId = 256, kPercentId = 1276, kStartTimesId = 1275, kDurationsId = 1147, kStretchAudioId = 1229 };

    explicit CLengthDlg(QWidget* parent = nullptr);

    CPropInt m_percent{100, 1, INT32_MAX};
    CPropBool m_startTimes{1};
    CPropBool m_durations{1};
    CPropBool m_stretchAudio{0};

protected:
    bool OnInitDialog() override;
};
