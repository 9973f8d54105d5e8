// The Unlink Clips dialog: whether the selected clips become a new linked group of their own or
// each independent.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropInt.h"

class CUnlinkClipsDlg : public CGenDialog {
public:
    enum { kTemplateId = 302, kNewGroupId = 1440, kIndependentId = 1441 };

    explicit CUnlinkClipsDlg(QWidget* parent = nullptr);

    // 0 a new linked group, 1 independent; kept while the dialog lives.
    CPropInt m_method{0, 0, 1};
};
