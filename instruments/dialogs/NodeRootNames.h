// The editor's roots of the five name-list kinds, each over its program-wide array; a list
// based on no other sits under its kind's root.
#pragma once

#include "instruments/NameListArray.h"
#include "instruments/dialogs/TreeViewNode.h"

// Serves as the shared root node for name lists, with the kind given at construction deciding
// which array, texts and lists it works with. The derived classes add no behaviour; each passes
// its own kind to the constructor. Filling, adding and dropping therefore work alike for all five,
// and a change here affects each of them.
class CNodeRootNames : public CTreeViewNode {
public:
    CNodeRootNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind) : CTreeViewNode(dlg, tree), m_kind(kind) {}
    ENameListKind Kind() const { return m_kind; }

    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanAdd() const override { return true; }
    QString GetAddText() const override;
    void Add() override;
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;

private:
    // Set only by the constructor, and also handed to each list node made from this root, so that
    // the two agree on the array.
    ENameListKind m_kind;
};

// Fixes the kind to nlPatch, so callers need not pass one.
class CNodeRootPatchNames : public CNodeRootNames {
public:
    CNodeRootPatchNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : CNodeRootNames(dlg, tree, nlPatch) {}
};
class CNodeRootNoteNames : public CNodeRootNames {
public:
    CNodeRootNoteNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : CNodeRootNames(dlg, tree, nlNote) {}
};
class CNodeRootCtrlNames : public CNodeRootNames {
public:
    CNodeRootCtrlNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : CNodeRootNames(dlg, tree, nlController) {}
};
class CNodeRootRpnNames : public CNodeRootNames {
public:
    CNodeRootRpnNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : CNodeRootNames(dlg, tree, nlRpn) {}
};
class CNodeRootNrpnNames : public CNodeRootNames {
public:
    CNodeRootNrpnNames(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : CNodeRootNames(dlg, tree, nlNrpn) {}
};
