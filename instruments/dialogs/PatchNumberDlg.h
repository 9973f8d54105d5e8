// "Patch Number": asks for one patch number, -1 for any, when a list is dropped on the editor's patchs.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropInt.h"

class CPatchNumberDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 956, kEditId = 8811 };
    static constexpr int MaxNumber = 127;

    CPatchNumberDlg(int number, QWidget* parent);

    int GetNumber() const { return m_number.m_value; }

private:
    CPropInt m_number;
};
