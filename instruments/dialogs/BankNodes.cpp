// Bank and patch nodes: the patch-name list of each bank and the note-name list of each patch.
#include "instruments/dialogs/BankNodes.h"

#include "instruments/Instrument.h"
#include "instruments/NameList.h"
#include "instruments/dialogs/BankNumberDlg.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"
#include "instruments/dialogs/PatchNumberDlg.h"
#include "platform/ui/MessageBox.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// A bank entry holds a patch-name list and a patch entry a note-name list; this picks the kind
// that lookups and drops accept.
ENameListKind KindOf(bool bank) { return bank ? nlPatch : nlNote; }
// The upper limit for a typed number and for the number that New offers.
int HighestOf(bool bank) { return bank ? CBankNumberDlg::MaxNumber : CPatchNumberDlg::MaxNumber; }

// The list an entry currently resolves to, inherited ones included.
CNameList* CurrentList(CInstrument* instrument, bool bank, int bankNumber, int number)
{
    // For a bank, number is the bank itself and bankNumber is not used.
    return bank ? instrument->GetPatchNames(number) : instrument->GetNoteNames(bankNumber, number);
}

// Looks for an entry stored under exactly this key, unlike CurrentList, which also resolves
// inherited lists. Banks are stored with patch -1 in their key.
bool HasEntry(CInstrument* instrument, bool bank, int bankNumber, int number)
{
    CNameList* list = nullptr;
    if (bank)
        return instrument->GetBankPatchLists().Lookup(CInstrument::MakeKey(number, -1), list);
    return instrument->GetNoteNameLists().Lookup(CInstrument::MakeKey(bankNumber, number), list);
}

// Callers pass a null list to take an entry away.
void Store(CInstrument* instrument, bool bank, int bankNumber, int number, CNameList* list)
{
    if (bank)
        instrument->SetPatchNames(number, list);
    else
        instrument->SetNoteNames(bankNumber, number, list);
}

// Asks for the number of a dropped list; false when cancelled.
bool AskNumber(bool bank, int& number, QWidget* parent)
{
    if (bank) {
        CBankNumberDlg dlg(number, parent);
        if (dlg.DoModal() != IDOK)
            return false;
        // number is written only after OK, so a cancelled dialog leaves the caller's value as it
        // was.
        number = dlg.GetNumber();
    } else {
        CPatchNumberDlg dlg(number, parent);
        if (dlg.DoModal() != IDOK)
            return false;
        number = dlg.GetNumber();
    }
    return true;
}

// Null when the parent is not a numbered root, so callers test the result.
CNodeNumberedRoot* RootOf(const CTreeViewNode* node) { return dynamic_cast<CNodeNumberedRoot*>(node->Parent()); }

} // namespace

// ---- entries

QString CNodeNumberedEntry::GetLabel() const
{
    // The any entry, number -1, is shown as "*"; the others show their number, as in "5 = list
    // name".
    const QString number = m_number == -1 ? QStringLiteral("*") : QString::number(m_number);
    return number + QStringLiteral(" = ") + ListName(CurrentList(m_pInstrument, IsBank(), m_bank, m_number));
}

void CNodeNumberedEntry::OnSelected() { Dlg()->SetLeftText(QString::fromStdString(m_pInstrument->GetName())); }

// New always proposes the next number, so it is offered only if that is in range and has no entry
// of its own. Entry 5 offers 6 unless 6 is stored already; the any entry offers 0.
bool CNodeNumberedEntry::CanNew() const
{
    return m_number + 1 <= HighestOf(IsBank()) && !HasEntry(m_pInstrument, IsBank(), m_bank, m_number + 1);
}

QString CNodeNumberedEntry::GetNewText() const
{
    return ResText(IsBank() ? kStrPatchNamesForNewBank : kStrNoteNamesForNewPatch);
}

void CNodeNumberedEntry::New()
{
    // Only the tree node is made here; nothing is stored in the instrument until OnEndEdit accepts
    // the label.
    CNodeNumberedEntry* node = IsBank()
        ? static_cast<CNodeNumberedEntry*>(new CNodeInstrBank(Dlg(), Tree(), m_pInstrument, m_number + 1))
        : new CNodeInstrPatch(Dlg(), Tree(), m_pInstrument, m_bank, m_number + 1);
    Dlg()->InsertTreeNodeAfter(node, Item()->parent(), Item());
    Dlg()->SelectNode(node);
    // Must be set before the edit begins, since OnCancelEdit uses it to tell a node just added
    // from an existing one.
    Dlg()->SetNewKind(IsBank() ? CInstrumentTreeDlg::newBank : CInstrumentTreeDlg::newPatch);
    Dlg()->EditLabel(node);
}

// Takes text with a number and a list name. If the number is out of range or no list of the right
// kind has that name, it beeps and proceeds as if the edit had been cancelled.
void CNodeNumberedEntry::OnEndEdit(const QString& text)
{
    int number = 0;
    QString name;
    CNameList* list = nullptr;
    if (!ParseNumberedText(text, number, name, -1, HighestOf(IsBank())) ||
        !GetNameLists(KindOf(IsBank())).FindByName(name.toStdString(), list) || !list) {
        MessageBeep();
        OnCancelEdit();
        return;
    }
    // Stored before the node is looked up, because labels are read from the instrument.
    Store(m_pInstrument, IsBank(), m_bank, number, list);
    CNodeNumberedRoot* root = RootOf(this);
    // With an unchanged number this finds and refreshes the present node; with a new one it finds
    // or creates another.
    QTreeWidgetItem* item = root ? root->FindOrInsert(number) : nullptr;
    if (item)
        Tree()->setCurrentItem(item);
    // Changing 5 to 9 stores the list under 9, then clears 5 and removes its node. Typing 3 over
    // "*" adds entry 3 and keeps the any entry. The removal comes last, as it concerns this very
    // node.
    if (m_number != -1 && m_number != number) {
        Store(m_pInstrument, IsBank(), m_bank, m_number, nullptr);
        Dlg()->DeleteTreeNode(this);
    }
}

void CNodeNumberedEntry::OnCancelEdit()
{
    const CInstrumentTreeDlg::ENewKind kind = IsBank() ? CInstrumentTreeDlg::newBank : CInstrumentTreeDlg::newPatch;
    // Only a node still being added is removed; cancelling the edit of an existing entry leaves it
    // alone.
    if (Dlg()->NewKind() == kind)
        Dlg()->DeleteTreeNode(this);
}

void CNodeNumberedEntry::Delete()
{
    if (m_number == -1) {
        // The any entry stays, pointing at the default list.
        Store(m_pInstrument, IsBank(), m_bank, -1, GetDefaultNames(KindOf(IsBank())));
        Refresh();
        return;
    }
    Store(m_pInstrument, IsBank(), m_bank, m_number, nullptr);
    Dlg()->DeleteTreeNode(this);
}

void CNodeNumberedEntry::AddMenuItems(QMenu& menu, int firstId)
{
    // Uses a single id, firstId, which OnMenuItem compares against. A bank asks for its drum flag
    // with patch -1, a patch with its bank and own number.
    QAction* drums = menu.addAction(ResText(kStrDrums));
    drums->setData(firstId);
    drums->setCheckable(true);
    drums->setChecked(IsBank() ? m_pInstrument->IsDrumPatch(m_number, -1) : m_pInstrument->IsDrumPatch(m_bank, m_number));
}

void CNodeNumberedEntry::OnMenuItem(int id, int firstId)
{
    if (id != firstId)
        return;
    if (IsBank())
        m_pInstrument->SetDrumPatch(m_number, -1, !m_pInstrument->IsDrumPatch(m_number, -1));
    else
        m_pInstrument->SetDrumPatch(m_bank, m_number, !m_pInstrument->IsDrumPatch(m_bank, m_number));
}

bool CNodeNumberedEntry::CanDrop(CTreeViewNode* dragged) const
{
    return DraggedList(dragged, KindOf(IsBank())) != nullptr;
}

void CNodeNumberedEntry::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    // The root does the work, with this entry's number as the proposal. The user may change it in
    // the dialog, so the list can end up on another entry.
    if (CNodeNumberedRoot* root = RootOf(this))
        root->Drop(dragged, select, m_number);
}

bool CNodeInstrBank::FillChildren()
{
    // A bank has one child, the root of its patches, which carries the bank number on to every
    // patch entry below it.
    Dlg()->InsertTreeNode(new CNodeInstrPatchRoot(Dlg(), Tree(), m_pInstrument, m_number), Item(),
                          CInstrumentTreeDlg::insertLast);
    return true;
}

int CNodeInstrBank::GetImage(bool) const { return imgBank; }
int CNodeInstrPatch::GetImage(bool) const { return imgPatch; }

// ---- roots

int CNodeNumberedRoot::GetImage(bool expanded) const { return expanded ? imgFolderOpen : imgFolderClosed; }
void CNodeNumberedRoot::OnSelected() { Dlg()->SetLeftText(QString::fromStdString(m_pInstrument->GetName())); }

QString CNodeNumberedRoot::GetAddText() const
{
    return ResText(IsBank() ? kStrPatchNamesForNewBank : kStrNoteNamesForNewPatch);
}

CNodeNumberedEntry* CNodeNumberedRoot::MakeEntry(int number)
{
    if (IsBank())
        return new CNodeInstrBank(Dlg(), Tree(), m_pInstrument, number);
    return new CNodeInstrPatch(Dlg(), Tree(), m_pInstrument, m_bank, number);
}

void CNodeNumberedRoot::Add()
{
    const bool any = IsBank() ? m_pInstrument->GetBankPatchLists().GetCount() > 0
                              : m_pInstrument->GetNoteNameLists().GetCount() > 0;
    if (any) {
        MessageBeep();
        Item()->setExpanded(true);
        return;
    }
    // Begins with number 0 and, as in New, stores nothing until the label is accepted.
    CNodeNumberedEntry* node = MakeEntry(0);
    Dlg()->InsertTreeNode(node, Item(), CInstrumentTreeDlg::insertFirst);
    Dlg()->SelectNode(node);
    Dlg()->SetNewKind(IsBank() ? CInstrumentTreeDlg::newBank : CInstrumentTreeDlg::newPatch);
    Dlg()->EditLabel(node);
}

// Relies on the children standing in ascending order. With children *, 2 and 7, asking for 5 moves
// after from * to 2, passes over 7 and inserts behind 2; if no child is smaller, after stays null.
QTreeWidgetItem* CNodeNumberedRoot::FindOrInsert(int number)
{
    QTreeWidgetItem* after = nullptr;
    for (int i = 0; i < Item()->childCount(); ++i) {
        auto* entry = dynamic_cast<CNodeNumberedEntry*>(NodeOf(Item()->child(i)));
        if (!entry)
            continue;
        if (entry->Number() == number) {
            // The caller may just have stored another list under this number, so the label is
            // renewed.
            entry->Refresh();
            return entry->Item();
        }
        if (entry->Number() < number)
            after = entry->Item();
    }
    CNodeNumberedEntry* node = MakeEntry(number);
    return Dlg()->InsertTreeNodeAfter(node, Item(), after);
}

bool CNodeNumberedRoot::CanDrop(CTreeViewNode* dragged) const
{
    return DraggedList(dragged, KindOf(IsBank())) != nullptr;
}

void CNodeNumberedRoot::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    Drop(dragged, select, -1);
}

void CNodeNumberedRoot::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select, int prefill)
{
    CNameList* list = DraggedList(dragged, KindOf(IsBank()));
    int number = prefill;
    // The list is tested first, so an unsuitable drop opens no dialog. On either failure select
    // keeps the caller's value.
    if (!list || !AskNumber(IsBank(), number, Dlg()))
        return;
    // Storing first lets the node found or made next show the new list.
    Store(m_pInstrument, IsBank(), m_bank, number, list);
    select = FindOrInsert(number);
}

bool CNodeInstrBankRoot::FillChildren()
{
    // The any entry is shown whether or not the instrument stores one; the loop skips bank -1 so
    // that it does not appear twice.
    Dlg()->InsertTreeNode(MakeEntry(-1), Item(), CInstrumentTreeDlg::insertLast);
    const CDict<int, CNameList*>& lists = m_pInstrument->GetBankPatchLists();
    for (int i = 0; i < lists.GetCount(); ++i) {
        const int bank = CInstrument::KeyBank(lists.GetKeyAt(i));
        if (bank != -1)
            Dlg()->InsertTreeNode(MakeEntry(bank), Item(), CInstrumentTreeDlg::insertLast);
    }
    return true;
}

QString CNodeInstrBankRoot::GetLabel() const { return ResText(kStrPatchNamesForBanks); }

bool CNodeInstrPatchRoot::FillChildren()
{
    Dlg()->InsertTreeNode(MakeEntry(-1), Item(), CInstrumentTreeDlg::insertLast);
    const CDict<int, CNameList*>& lists = m_pInstrument->GetNoteNameLists();
    for (int i = 0; i < lists.GetCount(); ++i) {
        const int key = lists.GetKeyAt(i);
        // One dictionary holds the note names of all banks, so keys are filtered by this root's
        // bank; patch -1 already has its node from above.
        if (CInstrument::KeyBank(key) == m_bank && CInstrument::KeyPatch(key) != -1)
            Dlg()->InsertTreeNode(MakeEntry(CInstrument::KeyPatch(key)), Item(), CInstrumentTreeDlg::insertLast);
    }
    return true;
}

QString CNodeInstrPatchRoot::GetLabel() const { return ResText(kStrNoteNamesForPatches); }
