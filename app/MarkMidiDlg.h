// "File Options": whether a saved MIDI file is marked for media players.
#pragma once

#include "ui/GenDialog.h"

class CMarkMidiDlg : public CGenDialog {
public:
    enum { kTemplateId = 243, IDC_MARK = 1225, kHelpContext = 0x200F3 };

    explicit CMarkMidiDlg(QWidget* parent);
    void SetMark(bool mark) { m_mark = mark; }
    bool GetMark() const { return m_mark; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool m_mark = false;
};
