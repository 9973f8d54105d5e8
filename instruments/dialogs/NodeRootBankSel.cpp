// Bank-select methods root.
#include "instruments/dialogs/NodeRootBankSel.h"

#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeBankSelMethod.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"

// Fills the bank-select root with one node for each method number from 0 to 3, in that order, as
// each node goes in last. The picture shows an open or closed folder, depending on whether the
// root is expanded.
bool CNodeRootBankSel::FillChildren()
{
    for (int method = 0; method < 4; ++method)
        Dlg()->InsertTreeNode(new CNodeBankSelMethod(Dlg(), Tree(), method), Item(), CInstrumentTreeDlg::insertLast);
    return true;
}

QString CNodeRootBankSel::GetLabel() const { return ResText(kStrBankSelectMethods); }
int CNodeRootBankSel::GetImage(bool expanded) const { return expanded ? imgFolderOpen : imgFolderClosed; }
