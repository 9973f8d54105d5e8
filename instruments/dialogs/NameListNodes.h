// The editor's name-list nodes: a root per list kind, one node per list (lists based on another
// sit under it), and one node per entry a list names itself.
#pragma once

#include "instruments/NameListArray.h"
#include "instruments/dialogs/TreeViewNode.h"

// Ties the tree's name-list branch to the lists themselves. A root holds the lists of one kind
// that have no base, a list node holds its entries and the lists based on it, and an entry node
// stands for one number. Nodes only point at their CNameList and do not delete it when they go, so
// a list can change place by getting a new node while the old one is dropped.
class CNameList;

// Serves all kinds through m_kind, which picks the array, the texts and which dragged lists are
// accepted.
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
    ENameListKind m_kind;
};

// This class and the four after it differ only in the kind they pass on; all behaviour stays in
// the base class.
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

// Everything that changes the list's content or name is closed to read-only lists, but New is open
// on them because it makes a separate list beside this one.
class CNodeNameList : public CTreeViewNode {
public:
    CNodeNameList(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, CNameList* list)
        : CTreeViewNode(dlg, tree), m_kind(kind), m_pList(list) {}
    ENameListKind Kind() const { return m_kind; }
    CNameList* List() const { return m_pList; }

    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanEditLabel() const override;
    void OnEndEdit(const QString& text) override;
    void OnCancelEdit() override;
    bool CanNew() const override { return true; }
    QString GetNewText() const override;
    void New() override;
    bool CanAdd() const override;
    QString GetAddText() const override;
    void Add() override;
    bool CanDelete() const override;
    void Delete() override;
    // Read-only lists can be dragged as well; the node under the pointer decides, and
    // CNodeNameList::CanDrop turns them away.
    bool CanDrag() const override { return true; }
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;

    // Makes a list with the placeholder title and starts naming it.
    static void MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, QTreeWidgetItem* parent,
                        QTreeWidgetItem* after);
    // Sorts the entry nodes under a list node by number, lists after them.
    static void SortEntries(CInstrumentTreeDlg* dlg, QTreeWidgetItem* listItem);

private:
    // Takes back a list that MakeNew put in the array, and destroys this node with it. Callers
    // must return without touching the node again.
    void DeleteNew();

    ENameListKind m_kind;
    // Not owned. Whoever deletes the list has to remove this node first, as Delete and DeleteNew
    // do.
    CNameList* m_pList;
};

class CNodeNameItem : public CTreeViewNode {
public:
    CNodeNameItem(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, CNameList* list, int number)
        : CTreeViewNode(dlg, tree), m_kind(kind), m_pList(list), m_number(number) {}
    int Number() const { return m_number; }

    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanEditLabel() const override;
    void OnBeginEdit(QLineEdit* editor) override;
    void OnEndEdit(const QString& text) override;
    void OnCancelEdit() override;
    bool CanNew() const override;
    QString GetNewText() const override;
    void New() override;
    bool CanDelete() const override;
    void Delete() override;
    bool CanDrag() const override { return true; }

private:
    ENameListKind m_kind;
    CNameList* m_pList;
    // Stays fixed for the node's life: renumbering an entry builds a new node and deletes this
    // one.
    int m_number;
};
