// "Bank/Patch Change" dialog.
#include "instruments/dialogs/BankPatchDlg.h"

#include "instruments/InstrumentMap.h"
#include "instruments/dialogs/PatchBrowserDlg.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Returns the control with its own type, so that a new combo can be placed and assigned to its
// member in one expression.
template <class W>
W* PlaceControl(W* w, int id, const CRect& r)
{
    SetDlgCtrlID(w, id);
    w->setGeometry(r.ToQRect());
    w->show();
    return w;
}
} // namespace

CBankPatchDlg::CBankPatchDlg(QWidget* parent, int focus) : CGenDialog(kTemplateId, parent), m_focus(focus)
{
    setWindowTitle(tr("Bank/Patch Change"));
    AddStatic(-1, tr("Port:"), CRect(10, 12, 60, 28));
    m_pPortText = AddStatic(kPortId, QString(), CRect(62, 12, 110, 28));
    AddStatic(-1, tr("Channel:"), CRect(120, 12, 180, 28));
    m_pChannelText = AddStatic(kChannelId, QString(), CRect(182, 12, 230, 28));

    QLabel* methodLabel = AddStatic(-1, tr("Bank Select &Method:"), CRect(10, 40, 140, 56));
    m_pMethod = PlaceControl(new CBankSelMethodCombo(this), kMethodId, CRect(10, 58, 230, 82));
    methodLabel->setBuddy(m_pMethod);
    QLabel* bankLabel = AddStatic(-1, tr("&Bank:"), CRect(10, 90, 140, 106));
    m_pBank = PlaceControl(new CBankCombo(this), kBankId, CRect(10, 108, 230, 132));
    bankLabel->setBuddy(m_pBank);
    QLabel* patchLabel = AddStatic(-1, tr("&Patch:"), CRect(10, 140, 140, 156));
    m_pPatch = PlaceControl(new CPatchCombo(this), kPatchId, CRect(10, 158, 200, 182));
    patchLabel->setBuddy(m_pPatch);
    // A plain button until the picture buttons arrive.
    m_pBrowse = AddButton(kBrowseId, QStringLiteral("..."), CRect(204, 158, 230, 182));

    AddButton(IDOK, tr("OK"), CRect(245, 10, 325, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(245, 40, 325, 64));
    AddButton(ID_HELP, tr("Help"), CRect(245, 70, 325, 94));
    SetClientSize(335, 195);

    // Both signals are needed: one reports a bank picked from the list, the other a number typed
    // into the edit field.
    QObject::connect(m_pBank, &QComboBox::currentIndexChanged, this, [this](int) { RefillPatches(); });
    QObject::connect(m_pBank, &QComboBox::editTextChanged, this, [this](const QString&) { RefillPatches(); });
}

bool CBankPatchDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // Port and channel are counted from zero inside and shown from one.
    m_pPortText->setText(QString::number(m_port + 1));
    m_pChannelText->setText(QString::number(m_channel + 1));
    m_pMethod->Fill(m_port, m_channel);
    // The bank combo must be filled before the patches, because the patch names depend on the bank
    // read back from it.
    m_pBank->Fill(m_port, m_channel);
    m_pPatch->Fill(m_port, m_channel, m_pBank->GetBank());
    return true;
}

void CBankPatchDlg::showEvent(QShowEvent* e)
{
    CGenDialog::showEvent(e);
    // Any focus value other than FocusMethod and FocusBank leads to the patch combo.
    QWidget* target = m_focus == FocusMethod ? static_cast<QWidget*>(m_pMethod)
                      : m_focus == FocusBank ? static_cast<QWidget*>(m_pBank)
                                             : static_cast<QWidget*>(m_pPatch);
    target->setFocus(Qt::OtherFocusReason);
}

void CBankPatchDlg::RefillPatches()
{
    // Bank signals that arrive before the dialog is initialized are ignored; OnInitDialog fills
    // the patches itself.
    if (!IsInitialized())
        return;
    // The chosen patch number stays while its names change with the bank.
    const int patch = m_pPatch->GetPatch();
    // The patch has to be read before this refill and set again after it.
    m_pPatch->Fill(m_port, m_channel, m_pBank->GetBank());
    m_pPatch->SetPatch(patch);
}

void CBankPatchDlg::OnBrowse()
{
    m_pPatch->setFocus(Qt::OtherFocusReason);
    CPatchBrowserDlg browser(GetAssignedInstrument(m_port, m_channel), nullptr, this);
    // Leaving the browser without OK keeps the bank and patch as they were.
    if (browser.DoModal() != IDOK)
        return;
    // SetBank can raise the bank signals, and RefillPatches then puts the old patch back. The
    // browser's patch is therefore set last, and the explicit refill also covers a bank that did
    // not change and so raised no signal.
    m_pBank->SetBank(browser.GetBank());
    m_pPatch->Fill(m_port, m_channel, browser.GetBank());
    m_pPatch->SetPatch(browser.GetPatch());
}

bool CBankPatchDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kBrowseId && code == BN_CLICKED) {
        OnBrowse();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}
