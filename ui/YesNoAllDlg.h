// The four-way question box (Yes, Yes All, No, No All) for an answer that may apply to many items.
#pragma once

#include "platform/ui/Dialog.h"

enum EYesNoAllIds { IDC_YES_ALL = 1640, IDC_NO_ALL = 1641, IDC_YESNOALL_QUESTION = 1642 };

class CYesNoAllDlg : public CDialog {
public:
    static constexpr int kTemplateId = 403;
    explicit CYesNoAllDlg(QWidget* parent = nullptr);

    void SetQuestion(const QString& question) { m_question = question; }
    // Always replaces the title, an empty caption too.
    void SetCaption(const QString& caption) { m_caption = caption; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    QString m_question;
    QString m_caption;
};

// IDYES, IDNO, IDC_YES_ALL, IDC_NO_ALL, or IDCANCEL when the box is closed otherwise.
int AskYesNoAll(const QString& question, const QString& caption);
