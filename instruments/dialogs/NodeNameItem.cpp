// Name-list entry nodes: editing, adding and removing one entry.
#include "instruments/dialogs/NodeNameItem.h"

#include "instruments/InstrumentArray.h"
#include "instruments/NameList.h"
#include "instruments/RealNameList.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeNameList.h"
#include "instruments/dialogs/NodeSupport.h"
#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

// Edits a name list through nodes that each stand for one number, shown as "number = name". An
// empty name stands for no entry, so both Delete and an edit that clears the name store "" and
// drop the node. New only puts up a node for the next number; the list is not written until
// OnEndEdit has parsed the text. A changed number moves the name and replaces the node, because a
// node keeps the number it was made with.
QString CNodeNameItem::GetLabel() const
{
    return QString::asprintf("%u = ", static_cast<unsigned>(m_number)) + QString::fromUtf8(m_pList->GetItemName(m_number));
}

// This needs the entry pictures to follow one another in the order of ENameListKind.
int CNodeNameItem::GetImage(bool) const { return imgPatchItem + static_cast<int>(m_kind); }
void CNodeNameItem::OnSelected() { Dlg()->SetRightText(ListName(m_pList)); }
bool CNodeNameItem::CanEditLabel() const { return !m_pList->IsReadOnly(); }

void CNodeNameItem::OnBeginEdit(QLineEdit* editor)
{
    // Only the name is selected, so typing leaves the number alone. In "60 = Kick" the "= " is at
    // 3, so the selection starts at 5 and covers 9 - 3 - 2 = 4 characters.
    const int at = editor->text().indexOf(QStringLiteral("= "));
    if (at >= 0)
        editor->setSelection(at + 2, editor->text().size() - at - 2);
}

void CNodeNameItem::OnEndEdit(const QString& text)
{
    int number = 0;
    QString name;
    // The highest number accepted is one below the list's count, so a list of 128 takes 0 to 127.
    if (!ParseNumberedText(text, number, name, 0, m_pList->GetCount() - 1)) {
        MessageBeep();
        OnCancelEdit();
        return;
    }
    const std::string value = name.toStdString();
    if (number == m_number) {
        m_pList->SetItem(m_number, value);
        if (value.empty())
            Dlg()->DeleteTreeNode(this);
        else
            Refresh();
        return;
    }
    // The name moves: the old number is emptied and the new one overwritten, whatever it held. The
    // two numbers differ here, so the first call cannot wipe out the second.
    m_pList->SetItem(m_number, "");
    m_pList->SetItem(number, value);
    QTreeWidgetItem* listItem = Item()->parent();
    if (!value.empty()) {
        // A node that already showed the new number goes, so that each number shows once.
        for (int i = listItem->childCount() - 1; i >= 0; --i) {
            // Lists based on this one are children of the same item; the cast gives null for them
            // and they stay. Counting down keeps the remaining indexes right after a deletion.
            auto* entry = dynamic_cast<CNodeNameItem*>(NodeOf(listItem->child(i)));
            if (entry && entry != this && entry->Number() == number)
                Dlg()->DeleteTreeNode(entry);
        }
        auto* node = new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, number);
        Dlg()->InsertTreeNodeAfter(node, listItem, Item());
        // Kept in a local because the calls after the deletion still need the dialog, and Dlg()
        // belongs to this node.
        CInstrumentTreeDlg* dlg = Dlg();
        dlg->DeleteTreeNode(this);
        CNodeNameList::SortEntries(dlg, listItem);
        dlg->SelectNode(node);
        return;
    }
    Dlg()->DeleteTreeNode(this);
}

void CNodeNameItem::OnCancelEdit()
{
    // A new entry has not been written to the list yet, so removing its node is enough.
    if (Dlg()->NewKind() == CInstrumentTreeDlg::newListEntry)
        Dlg()->DeleteTreeNode(this);
}

bool CNodeNameItem::CanNew() const { return !m_pList->IsReadOnly(); }
QString CNodeNameItem::GetNewText() const { return ResText(kStrName); }

void CNodeNameItem::New()
{
    // The next number must exist and be free: 127 has no successor in a list of 128, and a number
    // already named has its own entry.
    if (m_number + 1 >= m_pList->GetCount() || m_pList->HasItem(m_number + 1)) {
        MessageBeep();
        return;
    }
    auto* node = new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, m_number + 1);
    Dlg()->InsertTreeNodeAfter(node, Item()->parent(), Item());
    Dlg()->SelectNode(node);
    Dlg()->SetNewKind(CInstrumentTreeDlg::newListEntry);
    Dlg()->EditLabel(node);
}

bool CNodeNameItem::CanDelete() const { return !m_pList->IsReadOnly(); }

void CNodeNameItem::Delete()
{
    m_pList->SetItem(m_number, "");
    Dlg()->DeleteTreeNode(this);
}
