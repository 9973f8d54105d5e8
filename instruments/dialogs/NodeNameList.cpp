// Name-list nodes: making, naming, basing and deleting lists.
#include "instruments/dialogs/NodeNameList.h"

#include "instruments/InstrumentArray.h"
#include "instruments/NameList.h"
#include "instruments/RealNameList.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeNameItem.h"
#include "instruments/dialogs/NodeSupport.h"
#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

// RPN and NRPN numbers consist of two 7-bit halves, which gives 128 * 128 = 16384 entries; the
// other kinds have a single 7-bit number, hence 128.
int ListSize(ENameListKind kind) { return kind == nlRpn || kind == nlNrpn ? 16384 : 128; }

// Compares pointers, not names, with the default list of each kind.
bool IsDefault(const CNameList* list)
{
    for (int k = 0; k < nlKindCount; ++k)
        if (GetDefaultNames(static_cast<ENameListKind>(k)) == list)
            return true;
    return false;
}

} // namespace

// The list enters its kind's array before it has a real title, so that the node has something to
// show. OnEndEdit or OnCancelEdit then settles whether it stays.
void CNodeNameList::MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, ENameListKind kind, QTreeWidgetItem* parent,
                            QTreeWidgetItem* after)
{
    auto* list = new CRealNameList(ListSize(kind), ResText(kStrTypeNewTitle).toStdString());
    if (!GetNameLists(kind).AddSorted(list)) {
        // The array has not taken the list, so it is freed here.
        delete list;
        MessageBeep();
        return;
    }
    auto* node = new CNodeNameList(dlg, tree, kind, list);
    dlg->InsertTreeNodeAfter(node, parent, after);
    dlg->SelectNode(node);
    // Must come before EditLabel: the edit handlers remove the list again only if they see newList
    // here.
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
    // A read-only list shows only its entries. CanDrop also refuses such a list as a base.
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
    // The list pointer is copied and the array updated while the node still exists; after
    // DeleteTreeNode only the local is used.
    CNameList* list = m_pList;
    GetNameLists(m_kind).Remove(list);
    Dlg()->DeleteTreeNode(this);
    delete list;
}

void CNodeNameList::OnEndEdit(const QString& text)
{
    const bool isNew = Dlg()->NewKind() == CInstrumentTreeDlg::newList;
    const std::string name = text.toStdString();
    // An unchanged title must stop here, or the lookup below would find this very list and report
    // a duplicate.
    if (!isNew && name == m_pList->GetName())
        return;
    // A blank title would write a section without a name, which no file can bring back.
    if (CleanName(name).empty()) {
        MessageBeep();
        OnCancelEdit();
        return;
    }
    CNameList* other = nullptr;
    if (GetNameLists(m_kind).FindByName(CleanName(name), other)) {
        // A new list is already in the array, so one that keeps its placeholder title finds itself
        // and is removed. An existing list just keeps its old title. Only lists of the same kind
        // are compared.
        if (isNew)
            DeleteNew();
        GetInstrMgrHostApp()->Warning(ResText(kStrNameListExists).toUtf8().constData());
        return;
    }
    // The title changes before the list is put back, so that AddSorted places it by the new one.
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
    // This command only ever makes entry 0. If that is already named, the list is opened to show
    // its entries instead, and CNodeNameItem::New makes further ones, each following the entry it
    // is called on.
    if (m_pList->HasItem(0)) {
        MessageBeep();
        Item()->setExpanded(true);
        return;
    }
    auto* node = new CNodeNameItem(Dlg(), Tree(), m_kind, m_pList, 0);
    Dlg()->InsertTreeNode(node, Item(), CInstrumentTreeDlg::insertFirst);
    Dlg()->SelectNode(node);
    // The list has no entry 0 yet; it is written when the edit ends, and a cancelled edit just
    // removes the node.
    Dlg()->SetNewKind(CInstrumentTreeDlg::newListEntry);
    Dlg()->EditLabel(node);
}

// The default list of a kind stays even if it can be edited.
bool CNodeNameList::CanDelete() const { return !m_pList->IsReadOnly() && !IsDefault(m_pList); }

void CNodeNameList::Delete()
{
    MessageBeep();
    if (MessageBoxText(Dlg(), ResText(kStrDeleteNameList), QString(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Asked before the deletion, since afterwards no instrument refers to the list any more. The
    // answer also decides whether the left tree is refreshed at the end.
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
    // Collected while the list still exists, because the lists based on it can be recognised only
    // by their pointer to it.
    const CNameListArray& lists = GetNameLists(kind);
    for (int i = 0; i < lists.GetCount(); ++i)
        if (lists.GetAt(i)->GetBasedOn() == list)
            based.push_back(lists.GetAt(i));
    // Climbs to the top item rather than taking the parent, because the node of a based list lies
    // below another list. It has to happen before the node and its item go.
    QTreeWidgetItem* rootItem = Item();
    while (rootItem->parent())
        rootItem = rootItem->parent();
    CInstrumentTreeDlg* dlg = Dlg();
    QTreeWidget* tree = Tree();
    // From here on only locals are used, as this call removes the node whose method is running.
    dlg->DeleteTreeNode(this);
    delete list;  // instruments and other lists let go of it
    // The nodes of these lists were children of the removed one, so each list gets a new node
    // under the root.
    for (CNameList* moved : based)
        dlg->InsertTreeNode(new CNodeNameList(dlg, tree, kind, moved), rootItem, CInstrumentTreeDlg::insertLast);
    if (used)
        dlg->RefreshTree(dlg->LeftTree());
}

bool CNodeNameList::CanDrop(CTreeViewNode* dragged) const
{
    // The dragged list must be of this kind, editable and not this list itself. The target must be
    // editable and have no base. That last rule also prevents loops: if B is based on A, A cannot
    // be dropped on B.
    CNameList* list = DraggedList(dragged, m_kind);
    return list && list != m_pList && !list->IsReadOnly() && !m_pList->IsReadOnly() && !m_pList->GetBasedOn();
}

void CNodeNameList::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    CNameList* list = DraggedList(dragged, m_kind);
    // A list already based on this one needs no change, so the user is not asked.
    if (!list || list->GetBasedOn() == m_pList)
        return;
    const QString question = FillPercentS(ResText(kStrBaseOnList), {ListName(list), ListName(m_pList)});
    if (MessageBoxText(Dlg(), question, QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    list->SetBasedOn(m_pList);
    // The list's new node is made and handed back through select before the dragged one is
    // removed, so the caller has an item to select that still exists.
    select = Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, list), Item(), CInstrumentTreeDlg::insertLast);
    Dlg()->DeleteTreeNode(dragged);
}

void CNodeNameList::SortEntries(CInstrumentTreeDlg* dlg, QTreeWidgetItem* listItem)
{
    // Entries are ordered by number rather than by label, so 2 comes before 10. An entry comes
    // before a list, and two lists compare as equal.
    dlg->SortChildren(listItem, [](CTreeViewNode* a, CTreeViewNode* b) {
        auto* ea = dynamic_cast<CNodeNameItem*>(a);
        auto* eb = dynamic_cast<CNodeNameItem*>(b);
        if (ea && eb)
            return ea->Number() < eb->Number();
        return ea != nullptr && eb == nullptr;
    });
}
