// The editor's "Bank Select Methods" root with its four methods.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

class CNodeRootBankSel : public CTreeViewNode {
public:
    using CTreeViewNode::CTreeViewNode;
    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
};
