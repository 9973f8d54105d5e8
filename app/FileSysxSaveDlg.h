// Saving a system-exclusive bank to a file of the system-exclusive folder, asking before a file
// is replaced.
#pragma once

#include "app/GenFileDialog.h"

class CFileSysxSaveDlg : public CGenFileDialog {
public:
    explicit CFileSysxSaveDlg(QWidget* parent);
};
