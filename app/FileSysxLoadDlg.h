// Loading a system-exclusive bank from a file of the system-exclusive folder.
#pragma once

#include "app/GenFileDialog.h"

class CFileSysxLoadDlg : public CGenFileDialog {
public:
    explicit CFileSysxLoadDlg(QWidget* parent);
};
