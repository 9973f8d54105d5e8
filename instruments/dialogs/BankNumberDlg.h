// "Bank Number": asks for one bank number, -1 for any, when a list is dropped on the editor's banks.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropInt.h"

class CBankNumberDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 955, kEditId = 8812 };
    static constexpr int MaxNumber = 16383;

    CBankNumberDlg(int number, QWidget* parent);

    int GetNumber() const { return m_number.m_value; }

private:
    CPropInt m_number;
};
