/*
 * Edits which MIDI message moves a console control, working directly on the control's settings.
 * The remote type's number, 0 to 6, ties the parts together: it indexes kTypes, kTypeIds and the
 * radio buttons, so all three must keep one order. A click on a type goes through OnCommand to
 * ChooseType, which sets it on the control at once, while the channel waits for DoDataExchange.
 * Without a control the dialog opens with nothing bound.
 */
#include "views/console/RemoteControlDlg.h"

#include "console/ConsoleControl.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Per remote type: the bit of the control's accepted types and the edit beside its button (none
// for None and Wheel).
struct STypeInfo {
    int bit;
    int editId;
};
constexpr STypeInfo kTypes[7] = {
    {0, 0},
    {CConsoleControl::remoteBitNoteOn, CConsoleRemoteControlDlg::kNoteOnEditId},
    {CConsoleControl::remoteBitNoteOnOff, CConsoleRemoteControlDlg::kNoteOnOffEditId},
    {CConsoleControl::remoteBitController, CConsoleRemoteControlDlg::kControllerEditId},
    {CConsoleControl::remoteBitWheel, 0},
    {CConsoleControl::remoteBitRpn, CConsoleRemoteControlDlg::kRpnEditId},
    {CConsoleControl::remoteBitNrpn, CConsoleRemoteControlDlg::kNrpnEditId},
};
constexpr int kEditIds[5] = {CConsoleRemoteControlDlg::kNoteOnEditId, CConsoleRemoteControlDlg::kNoteOnOffEditId,
                             CConsoleRemoteControlDlg::kControllerEditId, CConsoleRemoteControlDlg::kRpnEditId,
                             CConsoleRemoteControlDlg::kNrpnEditId};

} // namespace

CConsoleRemoteControlDlg::CConsoleRemoteControlDlg(CConsoleControl* control, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_control(control)
{
    setWindowTitle(QStringLiteral("Remote Control"));
    static const char* const kTexts[7] = {"&None", "Note &On", "Note On/O&ff", "&Controller", "&Wheel", "&RPN", "NR&PN"};
    // The buttons first, so that the group runs from None to NRPN in the types' order.
    for (int i = 0; i < 7; ++i)
        m_radios[i] = AddRadio(kTypeIds[i], QString::fromLatin1(kTexts[i]), CRect(12, 10 + 26 * i, 130, 30 + 26 * i), i == 0);
    // The radio button's row beside each edit; row 4, the wheel, has none. The controller's edit
    // (i = 2) is on row 3 at y = 86, two pixels above its button at 88.
    const int editRows[5] = {1, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i)
        m_edits[i] = AddEdit(kEditIds[i], CRect(136, 8 + 26 * editRows[i], 206, 30 + 26 * editRows[i]));
    AddStatic(-1, QStringLiteral("MIDI Channel:"), CRect(12, 198, 110, 218));
    m_channel = AddCombo(kChannelId, CRect(136, 196, 206, 220), false);
    AddButton(IDOK, QStringLiteral("OK"), CRect(222, 10, 302, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(222, 40, 302, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(222, 70, 302, 94));
    SetClientSize(314, 232);
    // The bindings point into the control itself, so it has to outlive the dialog.
    if (m_control) {
        BindProperty(kNoneId, &m_control->m_remoteType);
        BindProperty(kNoteOnEditId, &m_control->m_noteOnKey);
        BindProperty(kNoteOnOffEditId, &m_control->m_noteOnOffKey);
        BindProperty(kControllerEditId, &m_control->m_remoteController);
        BindProperty(kRpnEditId, &m_control->m_remoteRpn);
        BindProperty(kNrpnEditId, &m_control->m_remoteNrpn);
    }
}

bool CConsoleRemoteControlDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // The items must exist before setCurrentIndex can choose one. The control's channel counts
    // from 0, so a stored 9 shows as 10.
    for (int channel = 1; channel <= 16; ++channel)
        m_channel->addItem(QString::number(channel));
    if (!m_control)
        return true;
    m_channel->setCurrentIndex(m_control->m_remoteChannel.m_value);
    const int accepted = m_control->GetRemoteTypes();
    // Starts at 1 because None has no bit: the test would fail for it and disable its button.
    for (int type = 1; type < 7; ++type) {
        const bool on = (accepted & kTypes[type].bit) != 0;
        m_radios[type]->setEnabled(on);
        if (QWidget* edit = kTypes[type].editId ? GetDlgItem(this, kTypes[type].editId) : nullptr)
            edit->setEnabled(on);
    }
    // Runs last, as it disables the edits the loop has enabled and leaves at most the chosen
    // type's.
    ChooseType(m_control->m_remoteType.GetValue());
    return true;
}

void CConsoleRemoteControlDlg::ChooseType(int type)
{
    // A number outside the table becomes None, which keeps the index into kTypes in range and is
    // also what the control receives.
    if (type < 0 || type > 6)
        type = 0;
    if (m_control)
        m_control->m_remoteType.SetValue(static_cast<CConsoleControl::RemoteType>(type));
    // Disabling all edits first saves keeping track of the previous type. None and Wheel then
    // enable no edit, though Wheel keeps the channel list.
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(false);
    m_channel->setEnabled(type != 0);
    if (QWidget* edit = kTypes[type].editId ? GetDlgItem(this, kTypes[type].editId) : nullptr)
        edit->setEnabled(true);
}

bool CConsoleRemoteControlDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED)
        for (int type = 0; type < 7; ++type)
            if (id == kTypeIds[type]) {
                ChooseType(type);
                // Leaves the loop but not the method, so the base class still gets the click.
                break;
            }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CConsoleRemoteControlDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // The channel is written only when saving, and only when no field has failed. An index of -1,
    // a list without a choice, leaves the control's channel as it was.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed && m_control && m_channel->currentIndex() >= 0)
        m_control->m_remoteChannel.m_value = m_channel->currentIndex();
}
