/*
 * Edits a copy of a song's loop record. LoadFrom fills the properties, the base class exchanges
 * them with the controls bound in the constructor, and StoreTo writes them back to the caller's
 * record after OK. The loop box follows the stop tick at opening and at each click on it, and an
 * end time before the start time fails the exchange.
 */
#include "app/transport/AutoShuttleDlg.h"

#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QLineEdit>

CAutoShuttleDlg::CAutoShuttleDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Loop / Auto Shuttle"));
    AddCheckBox(kRewindId, QStringLiteral("Re&wind to Start Time on Stop"), CRect(10, 10, 250, 30));
    AddCheckBox(kStopAtEndId, QStringLiteral("S&top at the End Time"), CRect(10, 36, 250, 56));
    AddCheckBox(kLoopId, QStringLiteral("Loop &Continuously"), CRect(30, 62, 250, 82));
    QLineEdit* start = AddEdit(kStartId, CRect(95, 94, 200, 116));
    AddBuddyLabel(this, QStringLiteral("&Start Time:"), CRect(10, 97, 90, 113), start);
    QLineEdit* end = AddEdit(kEndId, CRect(95, 122, 200, 144));
    AddBuddyLabel(this, QStringLiteral("&End Time:"), CRect(10, 125, 90, 141), end);
    AddButton(IDOK, QStringLiteral("OK"), CRect(265, 10, 345, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(265, 40, 345, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(265, 70, 345, 94));
    SetClientSize(355, 156);
    BindProperty(kRewindId, &m_rewindOnStop);
    BindProperty(kStopAtEndId, &m_stopAtEnd);
    BindProperty(kLoopId, &m_loopContinuously);
    BindProperty(kStartId, &m_start);
    BindProperty(kEndId, &m_end);
}

void CAutoShuttleDlg::LoadFrom(const CSeq::Loop& loop)
{
    m_rewindOnStop.m_value = loop.rewindOnStop;
    m_stopAtEnd.m_value = loop.stopAtEnd;
    m_loopContinuously.m_value = loop.loopContinuously;
    m_start.m_value = loop.start;
    m_end.m_value = loop.end;
}

void CAutoShuttleDlg::StoreTo(CSeq::Loop& loop) const
{
    loop.rewindOnStop = m_rewindOnStop.m_value;
    loop.stopAtEnd = m_stopAtEnd.m_value;
    loop.loopContinuously = m_loopContinuously.m_value;
    loop.start = m_start.m_value;
    loop.end = m_end.m_value;
}

bool CAutoShuttleDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // EnableLoop reads the tick from the control, not from m_stopAtEnd, so it comes after the base
    // class has set the dialog up.
    EnableLoop();
    return true;
}

void CAutoShuttleDlg::EnableLoop()
{
    // Only the enabled state changes here; the loop tick itself stays as it was.
    if (QWidget* loop = GetDlgItem(this, kLoopId))
        loop->setEnabled(GetButtonCheck(GetDlgItem(this, kStopAtEndId)) == BST_CHECKED);
}

bool CAutoShuttleDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kStopAtEndId && code == BN_CLICKED) {
        EnableLoop();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CAutoShuttleDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // The times are compared only on the way from the controls to the properties, and not after a
    // field has already failed, so the user gets one complaint at a time.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    // Equal times pass: start 1920 with end 1920 is accepted, while end 1919 beeps and reports the
    // failure at the start field.
    if (m_end.m_value < m_start.m_value) {
        MessageBeep();
        pDX->PrepareCtrl(kStartId);
        pDX->Fail();
    }
}
