// The editor's node of one name list: its own entries, then the lists based on it.
#pragma once

#include "instruments/NameListArray.h"
#include "instruments/dialogs/TreeViewNode.h"

class CNameList;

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
    bool CanDrag() const override { return true; }
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;

    // Makes a list with the placeholder title and starts naming it.
    static void MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, QTreeWidgetItem* parent,
                        QTreeWidgetItem* after);
    // Sorts the entry nodes under a list node by number, lists after them.
    static void SortEntries(CInstrumentTreeDlg* dlg, QTreeWidgetItem* listItem);

private:
    void DeleteNew();

    ENameListKind m_kind;
    CNameList* m_pList;
};
