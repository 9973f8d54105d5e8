// The editor's "Instruments" root: one node per instrument but "<default>", sorted by name.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

class CNodeRootInstruments : public CTreeViewNode {
public:
    using CTreeViewNode::CTreeViewNode;
    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanAdd() const override { return true; }
    QString GetAddText() const override;
    void Add() override;
};
