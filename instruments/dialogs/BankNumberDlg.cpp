// "Bank Number" dialog.
#include "instruments/dialogs/BankNumberDlg.h"

#include <QLabel>
#include <QLineEdit>

// Builds a one-field dialog around m_number, which is limited by -1 and MaxNumber and bound to the
// edit control; GetNumber reads that property, not the control.
CBankNumberDlg::CBankNumberDlg(int number, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_number(number, -1, MaxNumber)
{
    setWindowTitle(tr("Bank Number"));
    QLabel* label = AddStatic(-1, tr("&Bank Number:"), CRect(10, 14, 110, 30));
    label->setBuddy(AddEdit(kEditId, CRect(112, 10, 180, 34)));
    AddButton(IDOK, tr("OK"), CRect(195, 10, 275, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(195, 40, 275, 64));
    SetClientSize(285, 74);
    BindProperty(kEditId, &m_number);
}
