// Name-list roots: making a first list, and basing a list on no other.
#include "instruments/dialogs/NodeRootNames.h"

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

// Shows the lists of one kind that have no base and takes back lists that are to lose theirs.
// Lists with a base are left out here because CNodeNameList puts them under the list they are
// based on. Dropping a list on the root clears its base and swaps its old node for one at this
// level.
bool CNodeRootNames::FillChildren()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CNameListArray& lists = GetNameLists(m_kind);
    for (int i = 0; i < lists.GetCount(); ++i)
        if (!lists.GetAt(i)->GetBasedOn())
            Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, lists.GetAt(i)), Item(),
                                  CInstrumentTreeDlg::insertLast);
    QApplication::restoreOverrideCursor();
    return true;
}

// The text ids of neighbouring kinds lie two apart, so a kind value of 3 gives kStrPatchNames + 6.
// Changing the order of the kinds or of these strings would mix up the labels, as it would in
// GetAddText.
QString CNodeRootNames::GetLabel() const { return ResText(kStrPatchNames + 2 * static_cast<int>(m_kind)); }
int CNodeRootNames::GetImage(bool expanded) const { return expanded ? imgFolderOpen : imgFolderClosed; }
void CNodeRootNames::OnSelected() { Dlg()->SetRightText(GetLabel()); }
QString CNodeRootNames::GetAddText() const { return ResText(kStrPatchNamesList + 2 * static_cast<int>(m_kind)); }
void CNodeRootNames::Add() { CNodeNameList::MakeNew(Dlg(), Tree(), m_kind, Item(), nullptr); }

bool CNodeRootNames::CanDrop(CTreeViewNode* dragged) const
{
    CNameList* list = DraggedList(dragged, m_kind);
    // Only a list of this kind that has a base can be dropped; one without a base is already at
    // this level.
    return list && list->GetBasedOn();
}

void CNodeRootNames::Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select)
{
    CNameList* list = DraggedList(dragged, m_kind);
    // The same test as in CanDrop, so a list that does not qualify is left alone without a
    // question.
    if (!list || !list->GetBasedOn())
        return;
    const QString question = FillPercentS(ResText(kStrBaseOnNoList), {ListName(list)});
    if (MessageBoxText(Dlg(), question, QString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    list->SetBasedOn(nullptr);
    // The new node goes in, and select is set to it, before the dragged node is removed.
    select = Dlg()->InsertTreeNode(new CNodeNameList(Dlg(), Tree(), m_kind, list), Item(), CInstrumentTreeDlg::insertLast);
    Dlg()->DeleteTreeNode(dragged);
}
