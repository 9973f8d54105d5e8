// The editor's "Bank Select Methods" root and its four methods, which are dragged onto an
// instrument's "Bank Select Method = " node.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

class CNodeRootBankSel : public CTreeViewNode {
public:
    using CTreeViewNode::CTreeViewNode;
    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
};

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
