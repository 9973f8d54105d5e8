// A prompt that edits one property: a caption, a prompt text and one edit field (with a spin for
// kinds that step), read by the caller after OK.
#pragma once

#include "ui/GenDialog.h"

class CSinglePropDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 471, kPromptId = 1445, kEditId = 1446 };

    // Caption and prompt from the string table.
    CSinglePropDlg(CProperty* prop, int captionId, int promptId, int helpId, QWidget* parent);
    CSinglePropDlg(CProperty* prop, const QString& caption, const QString& prompt, int helpId, QWidget* parent);

protected:
    bool OnInitDialog() override;

private:
    void Build(int helpId);

    CProperty* m_pProp;  // not owned
    QString m_caption;
    QString m_prompt;
};
