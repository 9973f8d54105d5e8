/*
 * Lets the user type a script and run it from the dialog. OnOK keeps the text, runs it and closes
 * the dialog if it ran; otherwise it shows what went wrong and leaves the text open for
 * correction. The application object is passed on to the engine untouched.
 */
#include "app/ScriptDlg.h"

#include "app/ScriptEngine.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>
#include <QPlainTextEdit>

CScriptDialog::CScriptDialog(QObject* application, QWidget* parent) : CDialog(kTemplateId, parent), m_application(application)
{
    setWindowTitle(QStringLiteral("Enter Script"));
    SetClientSize(420, 300);
    AddStatic(0, QStringLiteral("Script &Type:"), CRect(10, 12, 90, 30));
    m_type = AddCombo(IDC_SCRIPT_TYPE, CRect(94, 8, 300, 32), false);
    AddStatic(0, QStringLiteral("&Script:"), CRect(10, 42, 90, 60));
    // A multi-line edit takes Enter as a new line; OK is the button.
    m_edit = new QPlainTextEdit(this);
    SetDlgCtrlID(m_edit, IDC_SCRIPT);
    m_edit->setGeometry(10, 62, 400, 192);
    m_edit->setTabChangesFocus(true);
    AddButton(IDOK, QStringLiteral("OK"), CRect(250, 264, 326, 290), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(334, 264, 410, 290));
}

bool CScriptDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // QJSEngine's ECMAScript stands where JScript stood; there is no VBScript engine here.
    m_type->clear();
    m_type->addItem(QStringLiteral("JavaScript"));
    m_type->setCurrentIndex(0);
    m_edit->setPlainText(m_script);
    m_edit->setFocus();
    // False tells the dialog code that the focus has been set here and should stay on the edit.
    return false;
}

void CScriptDialog::OnOK()
{
    // Stored before the run, so GetScript returns the text of a failed attempt too. Only a truly
    // empty text skips the engine; a single space is run.
    m_script = m_edit->toPlainText();
    if (m_script.isEmpty()) {
        CDialog::OnOK();
        return;
    }
    ++m_engines;
    const SScriptOutcome outcome = RunAutomationScript(m_script, m_application);
    if (outcome.kind == SScriptOutcome::ran) {
        CDialog::OnOK();
        return;
    }
    // A failure can come without a report; then only the general message below appears.
    if (!outcome.report.isEmpty())
        MessageBoxText(this, outcome.report, windowTitle(), MB_OK | MB_ICONWARNING);
    MessageBoxText(this,
                   outcome.kind == SScriptOutcome::parseFailed ? QStringLiteral("Failed to parse script.")
                                                               : QStringLiteral("Script failed to run."),
                   windowTitle(), MB_OK);
}
