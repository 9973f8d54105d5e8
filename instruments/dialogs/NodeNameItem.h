// The editor's node of one entry that a name list names itself.
#pragma once

#include "instruments/NameListArray.h"
#include "instruments/dialogs/TreeViewNode.h"

// Stands for one numbered entry of a name list in the editor's tree. The node keeps the list and
// the number but not the name, which is read from the list for each label. A read-only list rules
// out editing, adding and deleting, while its entries can still be dragged.
class CNameList;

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
    // Not owned: deleting the node leaves the list alone.
    CNameList* m_pList;
    int m_number;
};
