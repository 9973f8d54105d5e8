// The question before a song's auto-send system-exclusive banks go out, with the check box that
// turns the question off: each click of it is stored at once, whatever the answer.
#pragma once

#include "ui/GenDialog.h"

class QCheckBox;

class CAskAutoSendDlg : public CGenDialog {
public:
    enum { kTemplateId = 404, kAskAgainId = 1643 };

    explicit CAskAutoSendDlg(QWidget* parent);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    QCheckBox* m_askAgain = nullptr;
};
