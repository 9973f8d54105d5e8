// "Bank/Patch Change": the bank-select method, bank and patch for an output port and channel, by
// the names of the instrument assigned there, with the patch browser behind "...".
#pragma once

#include "instruments/dialogs/BankCombo.h"
#include "instruments/dialogs/BankSelMethodCombo.h"
#include "instruments/dialogs/PatchCombo.h"
#include "ui/GenDialog.h"

class QPushButton;
class QLabel;

class CBankPatchDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 184, kPortId = 1053, kChannelId = 1054, kMethodId = 1055, kBankId = 1056,
        kPatchId = 1057, kBrowseId = 1742,
    };
    enum EFocus { FocusMethod = 0, FocusBank = 1, FocusPatch = 2 };

    CBankPatchDlg(QWidget* parent, int focus);

    // Set before showing the dialog; the combos' values are read after OK.
    int m_port = 0;
    int m_channel = 0;
    CBankSelMethodCombo* m_pMethod;
    CBankCombo* m_pBank;
    CPatchCombo* m_pPatch;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // Opens the browser for the assigned instrument; what it chooses goes to the combos.
    void OnBrowse();

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* e) override;

private:
    void RefillPatches();

    int m_focus;
    QLabel* m_pPortText;
    QLabel* m_pChannelText;
    QPushButton* m_pBrowse;
};
