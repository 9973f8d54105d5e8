/*
 * Asks for a time range, with both edits bound to the caller's own properties, so the result is
 * delivered through those pointers and they must stay valid while the dialog lives.
 */
#include "editing/dialogs/SelectByTimeDlg.h"

#include <QLineEdit>

#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Wnd.h"
#include "props/PropTime.h"

CSelectByTimeDlg::CSelectByTimeDlg(CPropTime* from, CPropTime* thru, bool focusFrom, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_focusFrom(focusFrom)
{
    setWindowTitle(QStringLiteral("Select by Time"));
    QLineEdit* fromEdit = AddEdit(kFromId, CRect(60, 7, 170, 29));
    AddBuddyLabel(this, QStringLiteral("&From:"), CRect(7, 10, 55, 26), fromEdit);
    QLineEdit* thruEdit = AddEdit(kThruId, CRect(60, 35, 170, 57));
    AddBuddyLabel(this, QStringLiteral("&Thru:"), CRect(7, 38, 55, 54), thruEdit);
    AddButton(IDOK, QStringLiteral("OK"), CRect(185, 7, 265, 31), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(185, 37, 265, 61));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(185, 67, 265, 91));
    SetClientSize(275, 98);
    BindProperty(kFromId, from);
    BindProperty(kThruId, thru);
}

bool CSelectByTimeDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    if (QWidget* focus = GetDlgItem(this, m_focusFrom ? kFromId : kThruId))
        focus->setFocus();
    // False follows the MFC convention for a dialog that has set the focus itself; true would let
    // the default focus replace the caller's choice.
    return false;
}
