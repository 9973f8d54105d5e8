// The Combine Audio Events dialog: how overlapping parts of the events to combine are mixed.
#pragma once

#include "props/PropInt.h"
#include "ui/GenDialog.h"

class CCombineAudioDlg : public CGenDialog {
public:
    enum { kTemplateId = 217, kPolyphonicId = 1142, kMonophonicId = 1143 };

    explicit CCombineAudioDlg(QWidget* parent = nullptr);

    // 0 polyphonic, 1 monophonic.
    CPropInt m_mode{0, 0, 1};
};
