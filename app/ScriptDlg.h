// Tools > Test Automation scripting...: "Enter Script" with the script's language ("JavaScript",
// the only one) and its text; OK runs the text through RunAutomationScript against the
// application's automation object. An error is reported and the dialog stays open with the text;
// an empty text closes it as OK without an engine.
#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class QComboBox;
class QObject;
class QPlainTextEdit;

class CScriptDialog : public CDialog {
public:
    enum { kTemplateId = 165, IDC_SCRIPT_TYPE = 1058, IDC_SCRIPT = 1059 };

    CScriptDialog(QObject* application, QWidget* parent);
    const QString& GetScript() const { return m_script; }
    QPlainTextEdit* ScriptEdit() const { return m_edit; }
    QComboBox* TypeList() const { return m_type; }
    // How many engines OK made (tests).
    int EnginesMade() const { return m_engines; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QObject* m_application;
    QString m_script;
    QComboBox* m_type = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    int m_engines = 0;
};
