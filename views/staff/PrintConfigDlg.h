// "Staff View Print Configure": the rastral size the notation is printed at, one of the nine
// named sizes.
#pragma once

#include "ui/GenDialog.h"

class CStaffDoc;
class QComboBox;

class CPrintConfigDlg : public CGenDialog {
public:
    enum { kTemplateId = 370, kRastralId = 1595 };
    explicit CPrintConfigDlg(QWidget* parent = nullptr);

    // The chosen index (-1 until one is chosen).
    int m_rastral = -1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QComboBox* m_combo = nullptr;
};

// The dialog over the settings' rastral index; on OK an index outside 0..8 becomes 2 and the
// settings are saved. True on OK.
bool RunPrintConfigDialog(CStaffDoc& settings, QWidget* parent);
