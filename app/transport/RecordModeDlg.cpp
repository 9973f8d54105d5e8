/*
 * Lays out the record options and binds them to four public properties, which the base class
 * exchanges with the controls. The punch labels and fields are enabled from the state of the Auto
 * Punch button, at opening and after each command from a mode button. Every exchange ends by
 * putting the two punch times in order.
 */
#include "app/transport/RecordModeDlg.h"

#include "platform/ui/Wnd.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CRecordModeDlg::CRecordModeDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Record Options"));
    // The last argument is true for the first button of each set, the same button whose id is
    // bound below for the whole set.
    AddRadio(kSoundOnSoundId, tr("&Sound on Sound (Blend)"), CRect(10, 10, 220, 30), true);
    AddRadio(kOverwriteId, tr("&Overwrite (Replace)"), CRect(10, 32, 220, 52), false);
    AddRadio(kAutoPunchId, tr("&Auto Punch (Replace)"), CRect(10, 54, 220, 74), false);
    // The label's buddy is its edit field, so the label's shortcut key moves the focus there.
    AddStatic(kPunchInLabelId, tr("Punch &In Time:"), CRect(30, 80, 130, 100))
        ->setBuddy(AddEdit(kPunchInId, CRect(135, 78, 235, 100)));
    AddStatic(kPunchOutLabelId, tr("Punch O&ut Time:"), CRect(30, 106, 130, 126))
        ->setBuddy(AddEdit(kPunchOutId, CRect(135, 104, 235, 126)));
    AddRadio(kSingleTrackId, tr("S&tore Takes in a Single Track"), CRect(10, 138, 240, 158), true);
    AddRadio(kSeparateTracksId, tr("Store Ta&kes in Separate Tracks"), CRect(10, 160, 240, 180), false);
    AddButton(IDOK, tr("OK"), CRect(250, 10, 325, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(250, 39, 325, 62));
    AddButton(ID_HELP, tr("Help"), CRect(250, 68, 325, 91));
    SetClientSize(335, 190);
    BindProperty(kSoundOnSoundId, &m_mode);
    BindProperty(kPunchInId, &m_punchIn);
    BindProperty(kPunchOutId, &m_punchOut);
    BindProperty(kSingleTrackId, &m_loopRecord);
}

bool CRecordModeDlg::OnInitDialog()
{
    const bool result = CGenDialog::OnInitDialog();
    EnablePunch();
    return result;
}

void CRecordModeDlg::EnablePunch()
{
    auto* punch = qobject_cast<QRadioButton*>(GetDlgItem(this, kAutoPunchId));
    // The button is asked rather than m_mode, which does not follow a click until the next
    // exchange.
    const bool on = punch && punch->isChecked();
    for (int id : {kPunchInLabelId, kPunchOutLabelId, kPunchInId, kPunchOutId})
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
}

bool CRecordModeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // The base class handles the command first and its answer is returned unchanged; the punch
    // fields are refreshed whether it handled the command or not.
    const bool handled = CGenDialog::OnCommand(id, code, ctrl);
    if (id == kSoundOnSoundId || id == kOverwriteId || id == kAutoPunchId)
        EnablePunch();
    return handled;
}

void CRecordModeDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // Times in the wrong order are adjusted, not refused: in 3840 with out 1920 becomes out 3840,
    // an empty range. The direction of the exchange is not tested, so this holds for loading too.
    if (m_punchOut.m_value < m_punchIn.m_value)
        m_punchOut.m_value = m_punchIn.m_value;
}
