// Name-list nodes: making, naming, basing and deleting lists, and editing their entries.
#include "instruments/dialogs/NameListNodes.h"

#include "instruments/InstrumentArray.h"
#include "instruments/NameList.h"
#include "instruments/RealNameList.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"
#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// Keeps the name lists and the tree that shows them in step while the user edits. Each node
// changes its CNameList directly, then inserts, deletes or re-sorts nodes to match. A new list or
// entry gets its node first and is then named through a label edit; the dialog's NewKind tells the
// end or cancel handler whether to take it back. Handlers that delete their own node copy what
// they still need beforehand. New lists hold 128 numbers, or 16384 (128 times 128) for RPN and
// NRPN.
int ListSize(ENameListKind kind) { return kind == nlRpn || kind == nlNrpn ? 16384 : 128; }

// Compares pointers, not names, against the default list of each kind; CanDelete uses it to keep
// those lists from being deleted.
bool IsDefault(const CNameList* list)
{
    for (int k = 0; k < nlKindCount; ++k)
        if (GetDefaultNames(static_cast<ENameListKind>(k)) == list)
            return true;
    return false;
}

} // namespace

// ---- roots

bool CNodeRootNames::FillChildren()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CNameListArray& lists = GetNameLists(m_kind);
    // Lists with a base are skipped here, because the node of their base adds them in its own
    // FillChildren.
    for (int i = 0; i < lists.GetCount(); ++i)
        if (!lists.GetAt(i)->GetBasedOn())
            Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, lists.GetAt(i)), Item(),
                                  CInstrumentTreeDlg::insertLast);
    QApplication::restoreOverrideCursor();
    return true;
}

// The string ids of the kinds lie two apart, so kind value 1 reads kStrPatchNames + 2. The order
// of ENameListKind and of the strings must stay matched.
QString CNodeRootNames::GetLabel() const { return ResText(kStrPatchNames + 2 * static_cast<int>(m_kind)); }
int CNodeRootNames::GetImage(bool expanded) const { return expanded ? imgFolderOpen : imgFolderClosed; }
void CNodeRootNames::OnSelected() { Dlg()->SetRightText(GetLabel()); }
QString CNodeRootNames::GetAddText() const { return ResText(kStrPatchNamesList + 2 * static_cast<int>(m_kind)); }
void CNodeRootNames::Add() { CNodeNameList::MakeNew(Dlg(), Tree(), m_kind, Item(), nullptr); }

// Dropping on the root means taking the base away, so a list that has none is refused.
bool CNodeRootNames::CanDrop(CTreeViewNode* dragged) const
{
    CNameList* list = DraggedList(dragged, m_kind);
    return list && list->GetBasedOn();
}

void CNodeRootNames::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    CNameList* list = DraggedList(dragged, m_kind);
    if (!list || !list->GetBasedOn())
        return;
    const QString question = FillPercentS(ResText(kStrBaseOnNoList), {ListName(list)});
    if (MessageBoxText(Dlg(), question, QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    list->SetBasedOn(nullptr);
    // The list gets a fresh node under the root instead of having its old one moved. The dragged
    // node goes last, and select hands the new item back to the caller.
    select = Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, list), Item(), CInstrumentTreeDlg::insertLast);
    Dlg()->DeleteTreeNode(dragged);
}

// ---- lists

void CNodeNameList::MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, QTreeWidgetItem* parent,
                            QTreeWidgetItem* after)
{
    auto* list = new CRealNameList(ListSize(kind), ResText(kStrTypeNewTitle).toStdString());
    // When the array refuses the list, it still belongs to this method and has to be deleted here.
    if (!GetNameLists(kind).AddSorted(list)) {
        delete list;
        MessageBeep();
        return;
    }
    auto* node = new CNodeNameList(dlg, tree, kind, list);
    dlg->InsertTreeNodeAfter(node, parent, after);
    dlg->SelectNode(node);
    // Set before the edit opens, since OnEndEdit and OnCancelEdit read it to tell a new list from
    // a renamed one. The list is already in the array by now, so cancelling has to remove it there
    // too.
    dlg->SetNewKind(CInstrumentTreeDlg::newList);
    dlg->EditLabel(node);
}

bool CNodeNameList::FillChildren()
{
    // The walk starts before the first entry.
    int pos = -1, n = 0;
    const char* text = nullptr;
    while (m_pList->NextItem(pos, n, text))
        Dlg()->InsertTreeNode(new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, n), Item(), CInstrumentTreeDlg::insertLast);
    // Looks for lists based on this one, which follow the entries. A read-only list is not
    // searched, in keeping with CanDrop, which refuses it as a base.
    if (!m_pList->IsReadOnly()) {
        const CNameListArray& lists = GetNameLists(m_kind);
        for (int i = 0; i < lists.GetCount(); ++i)
            if (lists.GetAt(i)->GetBasedOn() == m_pList)
                Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, lists.GetAt(i)), Item(),
                                      CInstrumentTreeDlg::insertLast);
    }
    return true;
}

QString CNodeNameList::GetLabel() const { return ListName(m_pList); }
int CNodeNameList::GetImage(bool) const { return imgPatchList + static_cast<int>(m_kind); }
void CNodeNameList::OnSelected() { Dlg()->SetRightText(GetLabel()); }
bool CNodeNameList::CanEditLabel() const { return !m_pList->IsReadOnly(); }
QString CNodeNameList::GetNewText() const { return KindWord(m_kind) + QLatin1Char(' ') + ResText(kStrNameListWord); }

void CNodeNameList::New()
{
    MakeNew(Dlg(), Tree(), m_kind, Item()->parent(), Item());
}

void CNodeNameList::DeleteNew()
{
    // Kept in a local because the node, and m_pList with it, must not be touched after
    // DeleteTreeNode. The list itself is deleted last, once neither the array nor the tree refers
    // to it.
    CNameList* list = m_pList;
    GetNameLists(m_kind).Remove(list);
    Dlg()->DeleteTreeNode(this);
    delete list;
}

void CNodeNameList::OnEndEdit(const QString& text)
{
    const bool isNew = Dlg()->NewKind() == CInstrumentTreeDlg::newList;
    const std::string name = text.toStdString();
    // An existing list whose name was left alone needs no duplicate check and no re-sorting.
    if (!isNew && name == m_pList->GetName())
        return;
    // A blank title would write a section without a name, which no file can bring back.
    if (CleanName(name).empty()) {
        MessageBeep();
        // This removes a list that was just made, while an existing one simply keeps its old name.
        OnCancelEdit();
        return;
    }
    CNameList* other = nullptr;
    if (GetNameLists(m_kind).FindByName(CleanName(name), other)) {
        // After DeleteNew this node must not be used again, which is why the warning below goes
        // through the global host.
        if (isNew)
            DeleteNew();
        GetInstrMgrHostApp()->Warning(ResText(kStrNameListExists).toUtf8().constData());
        return;
    }
    m_pList->SetName(name);
    // Out and back in, so that the array stays in name order.
    GetNameLists(m_kind).Remove(m_pList);
    GetNameLists(m_kind).AddSorted(m_pList);
    Refresh();
    Dlg()->SortChildren(Item()->parent());
    OnSelected();
}

void CNodeNameList::OnCancelEdit()
{
    if (Dlg()->NewKind() == CInstrumentTreeDlg::newList)
        DeleteNew();
}

bool CNodeNameList::CanAdd() const { return !m_pList->IsReadOnly(); }
QString CNodeNameList::GetAddText() const { return KindWord(m_kind) + ResText(kStrSpaceName); }

void CNodeNameList::Add()
{
    // Add always offers number 0, so it works only while that number is free. Otherwise it beeps
    // and opens the list, where an entry's own New continues from that entry.
    if (m_pList->HasItem(0)) {
        MessageBeep();
        Item()->setExpanded(true);
        return;
    }
    // Only the node exists at first; the list receives the name in CNodeNameItem::OnEndEdit.
    // Cancelling therefore has just the node to remove.
    auto* node = new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, 0);
    Dlg()->InsertTreeNode(node, Item(), CInstrumentTreeDlg::insertFirst);
    Dlg()->SelectNode(node);
    Dlg()->SetNewKind(CInstrumentTreeDlg::newListEntry);
    Dlg()->EditLabel(node);
}

bool CNodeNameList::CanDelete() const { return !m_pList->IsReadOnly() && !IsDefault(m_pList); }

void CNodeNameList::Delete()
{
    MessageBeep();
    if (MessageBoxText(Dlg(), ResText(kStrDeleteNameList), QString(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Asked before the list is deleted, while instruments still refer to it. The answer is needed
    // again at the end to decide whether the left tree must be refreshed.
    const bool used = GetInstruments().UsesNameList(m_pList);
    if (used) {
        MessageBeep();
        if (MessageBoxText(Dlg(), ResText(kStrNamesInUse), QString(), MB_OKCANCEL | MB_ICONERROR) != IDOK)
            return;
    }
    CNameList* list = m_pList;
    const ENameListKind kind = m_kind;
    // Lists based on this one lose their base and so move up to the kind's root.
    std::vector<CNameList*> based;
    const CNameListArray& lists = GetNameLists(kind);
    for (int i = 0; i < lists.GetCount(); ++i)
        if (lists.GetAt(i)->GetBasedOn() == list)
            based.push_back(lists.GetAt(i));
    // The climb needs this node's item, so it happens before DeleteTreeNode. A list may sit under
    // another list, so the direct parent is not necessarily the root.
    QTreeWidgetItem* rootItem = Item();
    while (rootItem->parent())
        rootItem = rootItem->parent();
    CInstrumentTreeDlg* dlg = Dlg();
    QTreeWidget* tree = Tree();
    dlg->DeleteTreeNode(this);
    delete list;  // instruments and other lists let go of it
    // Their earlier nodes sat below the deleted one, so each list gets a new node at the root.
    for (CNameList* moved : based)
        dlg->InsertTreeNode(new CNodeNameList(dlg, tree, kind, moved), rootItem, CInstrumentTreeDlg::insertLast);
    if (used)
        dlg->RefreshTree(dlg->LeftTree());
}

bool CNodeNameList::CanDrop(CTreeViewNode* dragged) const
{
    CNameList* list = DraggedList(dragged, m_kind);
    // The target must have no base of its own, and neither list may be read-only. A list cannot be
    // based on itself.
    return list && list != m_pList && !list->IsReadOnly() && !m_pList->IsReadOnly() && !m_pList->GetBasedOn();
}

void CNodeNameList::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    CNameList* list = DraggedList(dragged, m_kind);
    // Dropping a list on the base it already has changes nothing, so no question is asked.
    if (!list || list->GetBasedOn() == m_pList)
        return;
    const QString question = FillPercentS(ResText(kStrBaseOnList), {ListName(list), ListName(m_pList)});
    if (MessageBoxText(Dlg(), question, QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    list->SetBasedOn(m_pList);
    select = Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, list), Item(), CInstrumentTreeDlg::insertLast);
    Dlg()->DeleteTreeNode(dragged);
}

void CNodeNameList::SortEntries(CInstrumentTreeDlg* dlg, QTreeWidgetItem* listItem)
{
    // Compares numbers because label order would put "10 = " before "2 = ". An entry goes before a
    // list, and two lists count as equal, which keeps the ordering consistent for the sort.
    dlg->SortChildren(listItem, [](CTreeViewNode* a, CTreeViewNode* b) {
        auto* ea = dynamic_cast<CNodeNameItem*>(a);
        auto* eb = dynamic_cast<CNodeNameItem*>(b);
        if (ea && eb)
            return ea->Number() < eb->Number();
        return ea != nullptr && eb == nullptr;
    });
}

// ---- entries

QString CNodeNameItem::GetLabel() const
{
    return QString::asprintf("%u = ", static_cast<unsigned>(m_number)) + QString::fromUtf8(m_pList->GetItemName(m_number));
}

int CNodeNameItem::GetImage(bool) const { return imgPatchItem + static_cast<int>(m_kind); }
void CNodeNameItem::OnSelected() { Dlg()->SetRightText(ListName(m_pList)); }
bool CNodeNameItem::CanEditLabel() const { return !m_pList->IsReadOnly(); }

void CNodeNameItem::OnBeginEdit(QLineEdit* editor)
{
    const int at = editor->text().indexOf(QStringLiteral("= "));
    // Selects only the name, so that typing leaves the number alone: in "5 = Piano" the match is
    // at 2, and the selection starts at 4 with length 5.
    if (at >= 0)
        editor->setSelection(at + 2, editor->text().size() - at - 2);
}

void CNodeNameItem::OnEndEdit(const QString& text)
{
    int number = 0;
    QString name;
    // The number must lie within the list, 0 to 127 for a list of 128. Text that fails to parse
    // changes nothing in the list, and only a new entry loses its node.
    if (!ParseNumberedText(text, number, name, 0, m_pList->GetCount() - 1)) {
        MessageBeep();
        OnCancelEdit();
        return;
    }
    const std::string value = name.toStdString();
    if (number == m_number) {
        m_pList->SetItem(m_number, value);
        // An empty name clears the entry, so its node goes as well.
        if (value.empty())
            Dlg()->DeleteTreeNode(this);
        else
            Refresh();
        return;
    }
    // Changing "5 = Piano" to "7 = Piano" clears 5 and stores Piano under 7, replacing any name 7
    // had.
    m_pList->SetItem(m_number, "");
    m_pList->SetItem(number, value);
    QTreeWidgetItem* listItem = Item()->parent();
    if (!value.empty()) {
        // A node that already showed the new number goes, so that each number shows once.
        for (int i = listItem->childCount() - 1; i >= 0; --i) {
            auto* entry = dynamic_cast<CNodeNameItem*>(NodeOf(listItem->child(i)));
            if (entry && entry != this && entry->Number() == number)
                Dlg()->DeleteTreeNode(entry);
        }
        auto* node = new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, number);
        Dlg()->InsertTreeNodeAfter(node, listItem, Item());
        // Fetched before this node is deleted; from there on only locals are used.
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
    if (Dlg()->NewKind() == CInstrumentTreeDlg::newListEntry)
        Dlg()->DeleteTreeNode(this);
}

bool CNodeNameItem::CanNew() const { return !m_pList->IsReadOnly(); }
QString CNodeNameItem::GetNewText() const { return ResText(kStrName); }

void CNodeNameItem::New()
{
    // New takes the number right after this one and does not search further for a free one. In a
    // list of 128, entry 127 has no successor, so it beeps.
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
