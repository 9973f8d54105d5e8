/*
 * Builds a fixed-size question dialog in code and ties its check box to the stored ask-again
 * setting: read when the dialog starts, written on a click. Cancel therefore does not undo a
 * click.
 */
#include "views/base/AskAutoSendDlg.h"

#include "platform/ui/Window.h"
#include "ui/UiStrings.h"
#include "views/base/SysxSend.h"

#include <QCheckBox>
#include <QLabel>

namespace {
enum { kStrCaption = 40401, kStrQuestion = 40402, kStrAskAgain = 40403, kStrOk = 16560, kStrCancel = 16561 };
}

CAskAutoSendDlg::CAskAutoSendDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(kStrCaption));
    QLabel* text = AddStatic(-1, LoadUiString(kStrQuestion), CRect(12, 12, 330, 92));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_askAgain = AddCheckBox(kAskAgainId, LoadUiString(kStrAskAgain), CRect(12, 100, 330, 120));
    AddButton(IDOK, LoadUiString(kStrOk), CRect(342, 12, 422, 36), true);
    AddButton(IDCANCEL, LoadUiString(kStrCancel), CRect(342, 42, 422, 66));
    // The buttons end at 422, so a width of 434 leaves the same margin of 12 as on the left.
    SetClientSize(434, 130);
}

bool CAskAutoSendDlg::OnInitDialog()
{
    m_askAgain->setChecked(GetAskSysxAutoSend());
    CenterWindowInWorkArea(this, false);
    return CGenDialog::OnInitDialog();
}

bool CAskAutoSendDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kAskAgainId && code == BN_CLICKED) {
        SetAskSysxAutoSend(m_askAgain->isChecked());
        return true;
    }
    // OK and Cancel have no case here and go to the base class.
    return CGenDialog::OnCommand(id, code, ctrl);
}
