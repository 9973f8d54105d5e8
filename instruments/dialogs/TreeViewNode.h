// One node of the instrument definitions editor's trees: the object behind a tree item, which
// answers for the item's text and picture and for what the editor's keys, menu, label edits and
// drag and drop may do with it. The item owns its node.
#pragma once

#include <QString>

class CInstrumentTreeDlg;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CTreeViewNode {
public:
    CTreeViewNode(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : m_pDlg(dlg), m_pTree(tree) {}
    virtual ~CTreeViewNode() = default;
    CTreeViewNode(const CTreeViewNode&) = delete;
    CTreeViewNode& operator=(const CTreeViewNode&) = delete;

    virtual bool FillChildren() { return true; }
    virtual QString GetLabel() const = 0;
    virtual int GetImage(bool expanded) const = 0;
    virtual int GetSelectedImage(bool expanded) const { return GetImage(expanded); }

    virtual bool CanEditLabel() const { return false; }
    virtual void OnBeginEdit(QLineEdit*) {}
    virtual void OnEndEdit(const QString&) {}
    virtual void OnCancelEdit() {}

    virtual void OnSelected() {}

    virtual bool CanNew() const { return false; }
    virtual QString GetNewText() const { return QString(); }
    virtual void New() {}
    virtual bool CanAdd() const { return false; }
    virtual QString GetAddText() const { return QString(); }
    virtual void Add() {}
    virtual bool CanDelete() const { return false; }
    virtual void Delete() {}

    virtual void AddMenuItems(QMenu&, int /*firstId*/) {}
    virtual void OnMenuItem(int /*id*/, int /*firstId*/) {}

    virtual bool CanDrag() const { return false; }
    virtual bool CanDrop(CTreeViewNode* /*dragged*/) const { return false; }
    // May name the item to select afterwards.
    virtual void Drop(CTreeViewNode* /*dragged*/, QTreeWidgetItem*& /*select*/) {}

    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidgetItem* Item() const { return m_pItem; }
    void SetItem(QTreeWidgetItem* item) { m_pItem = item; }
    CInstrumentTreeDlg* Dlg() const { return m_pDlg; }

    // Asks the node again for its text and picture.
    void Refresh();
    // The node of the parent item, null at the top.
    CTreeViewNode* Parent() const;

private:
    CInstrumentTreeDlg* m_pDlg;
    QTreeWidget* m_pTree;
    QTreeWidgetItem* m_pItem = nullptr;
};

// The node behind an item, null for none.
CTreeViewNode* NodeOf(const QTreeWidgetItem* item);
