// "Save Format": a song read from an old-format file is saved in the new format or the old one.
#pragma once

#include "ui/GenDialog.h"

class CSaveFormatDlg : public CGenDialog {
public:
    enum EFormat { NewFormat = 0, OldFormat = 1 };
    enum { kTemplateId = 283, IDC_NEW = 1334, IDC_OLD = 1374 };

    explicit CSaveFormatDlg(QWidget* parent);
    EFormat GetFormat() const { return m_format; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    EFormat m_format = NewFormat;
};
