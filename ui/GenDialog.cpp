// Dialog base with bound properties.
#include "ui/GenDialog.h"

#include "platform/ui/Controls.h"
#include "ui/DialogLook.h"

// Ties the item map to the life of the dialog window: attached when the dialog initialises, run at
// each data exchange, restored on Cancel and detached when the window goes.
CGenDialog::CGenDialog(int templateId, QWidget* parent) : CDialog(templateId, parent) {}

CGenDialog::~CGenDialog()
{
    m_map.Detach();
}

bool CGenDialog::OnInitDialog()
{
    // Attached before the base call, so that a data exchange started from there already finds the
    // map attached.
    m_map.Attach(this);
    CDialog::OnInitDialog();
    ApplyDialogLook(this);
    return true;
}

void CGenDialog::DoDataExchange(CDataExchange* pDX)
{
    m_map.Exchange(this, pDX);
}

void CGenDialog::OnOK()
{
    CDialog::OnOK();
}

void CGenDialog::OnCancel()
{
    // Restored before the window goes, since closing drops the saved copies.
    m_map.Restore();
    CDialog::OnCancel();
}

void CGenDialog::OnDestroy()
{
    // The destructor detaches again, so Detach has to tolerate a second call.
    m_map.Detach();
    CDialog::OnDestroy();
}

bool CGenDialog::OnEraseBkgnd(CDC& dc)
{
    return EraseDialogBackground(dc, this);
}

void CGenDialog::OnSize(int, int)
{
    // The gradient band follows the new size.
    update();
}

void PostOkOnRadioDoubleClick(QWidget* window, int code, QWidget* ctrl)
{
    if (code != BN_DOUBLECLICKED || !ctrl || GetButtonStyle(ctrl) != BS_AUTORADIOBUTTON)
        return;
    // Without an OK button, as on a property page, nothing is posted.
    if (QWidget* ok = GetDlgItem(window, IDOK))
        PostCommand(window, IDOK, BN_CLICKED, ok);
}

bool CGenDialog::OnCommand(int id, int code, QWidget* ctrl)
{
    PostOkOnRadioDoubleClick(this, code, ctrl);
    return CDialog::OnCommand(id, code, ctrl);
}
