// The editor's node of one bank-select method, dragged onto an instrument's
// "Bank Select Method = " node.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

class CNodeBankSelMethod : public CTreeViewNode {
public:
    CNodeBankSelMethod(CInstrumentTreeDlg* dlg, QTreeWidget* tree, int method) : CTreeViewNode(dlg, tree), m_method(method) {}
    int Method() const { return m_method; }
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    bool CanDrag() const override { return true; }

private:
    int m_method;
};
