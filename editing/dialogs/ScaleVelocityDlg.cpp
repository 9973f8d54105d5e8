/*
 * Lays out the ramp's controls and binds them to the dialog's own properties, from which the
 * caller reads the result after OK.
 */
#include "editing/dialogs/ScaleVelocityDlg.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>

CScaleVelocityDlg::CScaleVelocityDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Scale Velocity"));
    // The buddy link makes the label's mnemonic move the focus to its edit, so Alt+B reaches the
    // begin value.
    AddStatic(0, tr("&Begin:"), CRect(10, 12, 60, 30))->setBuddy(AddEdit(kBeginId, CRect(64, 10, 124, 30)));
    AddStatic(0, tr("&End:"), CRect(10, 42, 60, 60))->setBuddy(AddEdit(kEndId, CRect(64, 40, 124, 60)));
    AddCheckBox(kPercentagesId, tr("&Percentages"), CRect(10, 70, 150, 90));
    AddButton(IDOK, tr("OK"), CRect(170, 10, 245, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(170, 39, 245, 62));
    AddButton(ID_HELP, tr("Help"), CRect(170, 68, 245, 91));
    SetClientSize(255, 100);
    BindProperty(kBeginId, &m_begin);
    BindProperty(kEndId, &m_end);
    BindProperty(kPercentagesId, &m_percentages);
}
