// Controller, RPN, NRPN and bank-select nodes of an instrument.
#include "instruments/dialogs/SettingNodes.h"

#include "instruments/Instrument.h"
#include "instruments/NameListArray.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"

namespace {
// Shows one setting of an instrument per node and replaces it when a list or method is dropped
// there, with m_what choosing the setting throughout. CanDrop must accept a node before Drop is
// called, because Drop stores what the drag helpers return without testing it. This table is
// indexed by m_what, so its order must follow the first three values of EWhat.
const ENameListKind kKinds[3] = {nlController, nlRpn, nlNrpn};
}

QString CNodeInstrSetting::GetLabel() const
{
    switch (m_what) {
    case Controllers: return ResText(kStrControllerNamesIs) + ListName(m_pInstrument->GetControllerNames());
    case Rpns: return ResText(kStrRpnNamesIs) + ListName(m_pInstrument->GetRpnNames());
    case Nrpns: return ResText(kStrNrpnNamesIs) + ListName(m_pInstrument->GetNrpnNames());
    default: return ResText(kStrBankSelectMethodIs) + MethodText(m_pInstrument->GetBankSelMethod());
    }
}

int CNodeInstrSetting::GetImage(bool) const
{
    // Indexed by m_what without a range check, so the pictures must stay in the order of EWhat.
    static const int kImages[4] = {imgController, imgRpn, imgNrpn, imgBankSel};
    return kImages[m_what];
}

void CNodeInstrSetting::OnSelected() { Dlg()->SetLeftText(QString::fromStdString(m_pInstrument->GetName())); }

bool CNodeInstrSetting::CanDrop(CTreeViewNode* dragged) const
{
    // Must come before the table lookup: BankSelect is 3, one past the last entry of kKinds.
    if (m_what == BankSelect)
        return DraggedMethod(dragged) >= 0;
    return DraggedList(dragged, kKinds[m_what]) != nullptr;
}

void CNodeInstrSetting::Drop(CTreeViewNode* dragged, QTreeWidgetItem*&)
{
    switch (m_what) {
    case Controllers: m_pInstrument->SetControllerNames(DraggedList(dragged, nlController)); break;
    case Rpns: m_pInstrument->SetRpnNames(DraggedList(dragged, nlRpn)); break;
    case Nrpns: m_pInstrument->SetNrpnNames(DraggedList(dragged, nlNrpn)); break;
    default: m_pInstrument->SetBankSelMethod(DraggedMethod(dragged)); break;
    }
    // The label contains the setting's value, so it has to be built again after the change.
    Refresh();
}
