// "Define Instruments and Names" dialog: the two trees, their keys, menu, label edits and drag
// and drop, and the import of definition files.
#include "instruments/dialogs/InstrumentTreeDlg.h"

#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/NameList.h"
#include "instruments/dialogs/ImportInstrumentsDlg.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/NodeInstr.h"
#include "instruments/dialogs/NodeRootBankSel.h"
#include "instruments/dialogs/NodeRootInstruments.h"
#include "instruments/dialogs/NodeRootNames.h"
#include "instruments/dialogs/NodeSupport.h"
#include "instruments/dialogs/TreeNodeItem.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

// Returned by reference, so that ImportFile can assign it. The static lasts as long as the
// program, which lets a later dialog open its file chooser in the folder of the last import.
std::string& LastInstrumentFolder()
{
    static std::string folder;
    return folder;
}

// Label edits of the trees: the node decides whether its label may be edited and what the
// text does; the item's own text is never written by the editor.
class CNodeEditDelegate : public QStyledItemDelegate {
public:
    CNodeEditDelegate(CInstrumentTreeDlg* dlg, QTreeWidget* tree) : QStyledItemDelegate(tree), m_pDlg(dlg), m_pTree(tree) {}

    // Connected after the tree's own handling of a closed editor, so that the node may delete its
    // item once the tree has let go of the editor.
    void ConnectToDialog()
    {
        // Whether the edit is kept depends on setModelData having run before the close, not on the
        // hint. The flag is cleared before the dialog is told, so the next edit starts uncommitted
        // even if this one leads straight to another.
        QObject::connect(this, &QAbstractItemDelegate::closeEditor, m_pDlg,
                         [this](QWidget*, QAbstractItemDelegate::EndEditHint) {
                             const bool keep = m_bCommitted;
                             m_bCommitted = false;
                             m_pDlg->OnEditorClosed(keep, m_text);
                         });
    }

    // Returning null refuses the edit. Otherwise the dialog learns of the editor here, which is
    // how EditLabel can tell, once editItem returns, that an edit is open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        CTreeViewNode* node = NodeOf(m_pTree->itemFromIndex(index));
        if (!node || !node->CanEditLabel())
            return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(true);
        m_pDlg->OnEditorCreated(node, editor);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QLineEdit*>(editor);
        edit->setText(index.data(Qt::DisplayRole).toString());
        edit->selectAll();
    }

    // Nothing is written to the model. The text waits here until closeEditor passes it to the
    // node's OnEndEdit, which decides what becomes of it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        m_text = static_cast<QLineEdit*>(editor)->text();
        m_bCommitted = true;
    }

    // Ends the open edit as the editor's own keys would.
    void Finish(QLineEdit* editor, bool keep)
    {
        // The commit must come first: it makes the tree call setModelData, which sets
        // m_bCommitted. With the signal left out, the close is reported as a cancelled edit.
        if (keep)
            emit commitData(editor);
        emit closeEditor(editor, keep ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::RevertModelCache);
    }

private:
    CInstrumentTreeDlg* m_pDlg;
    QTreeWidget* m_pTree;
    // These two are mutable because Qt declares setModelData const.
    mutable QString m_text;
    mutable bool m_bCommitted = false;
};

namespace {

// Shows the wait cursor for the length of a scope. Override cursors stack in Qt, so each one set
// has to be restored once, on early returns too.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QTreeWidget* MakeTree(QWidget* parent, int id, const CRect& r)
{
    auto* tree = new QTreeWidget(parent);
    SetDlgCtrlID(tree, id);
    tree->setGeometry(r.ToQRect());
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Long labels widen the column and bring a horizontal scroll bar rather than being cut.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setIconSize(QSize(16, 16));
    // The tree opens no editor by itself; edits start from EditLabel, which also lets the node
    // choose what part of its text is selected.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scrolling during a drag is done by TargetAt.
    tree->setAutoScroll(false);
    tree->show();
    return tree;
}

} // namespace

// Only builds the controls and connects them. The trees are filled in OnInitDialog, which is also
// where the instrument in m_pSelect is looked up and selected.
CInstrumentTreeDlg::CInstrumentTreeDlg(CInstrument* select, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_pSelect(select)
{
    setWindowTitle(tr("Define Instruments and Names"));
    m_pLeft = MakeTree(this, kLeftTreeId, CRect(10, 10, 290, 330));
    m_pRight = MakeTree(this, kRightTreeId, CRect(300, 10, 580, 330));
    m_pLeftText = AddStatic(kLeftTextId, QString(), CRect(10, 336, 290, 354));
    m_pRightText = AddStatic(kRightTextId, QString(), CRect(300, 336, 580, 354));
    AddButton(IDOK, tr("&Close"), CRect(595, 10, 680, 34), true);
    AddButton(kImportId, tr("&Import..."), CRect(595, 40, 680, 64));
    AddButton(ID_HELP, tr("Help"), CRect(595, 70, 680, 94));
    SetClientSize(690, 364);

    m_pLeftDelegate = new CNodeEditDelegate(this, m_pLeft);
    m_pRightDelegate = new CNodeEditDelegate(this, m_pRight);
    m_pLeft->setItemDelegate(m_pLeftDelegate);
    m_pRight->setItemDelegate(m_pRightDelegate);
    // This has to follow setItemDelegate. That call connects the tree to the delegate's signals,
    // and Qt runs slots in the order they were connected, so the tree closes the editor before the
    // node hears of it.
    m_pLeftDelegate->ConnectToDialog();
    m_pRightDelegate->ConnectToDialog();

    // A pointer resting near a tree's edge sends no mouse moves, so the timer repeats the last one
    // every 100 ms and each repeat scrolls further. TargetAt starts and stops it.
    m_pScrollTimer = new QTimer(this);
    m_pScrollTimer->setInterval(100);
    QObject::connect(m_pScrollTimer, &QTimer::timeout, this, [this] {
        if (IsDragging())
            DragMove(m_lastDragPos);
    });

    for (QTreeWidget* tree : {m_pLeft, m_pRight}) {
        // Both filters are needed: key events arrive at the tree, mouse events at its viewport.
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
        QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
            if (CTreeViewNode* node = NodeOf(item))
                node->OnSelected();
        });
        QObject::connect(tree, &QTreeWidget::itemExpanded, this, [tree](QTreeWidgetItem* item) {
            if (CTreeViewNode* node = NodeOf(item))
                node->Refresh();
            // Whatever item is expanded becomes the current one. Code that expands items for other
            // reasons, such as SortChildren and Expand All, has to set the current item again
            // afterwards.
            tree->setCurrentItem(item);
        });
        QObject::connect(tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
            if (CTreeViewNode* node = NodeOf(item))
                node->Refresh();
        });
        QObject::connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            QTreeWidgetItem* item = tree->itemAt(pos);
            CTreeViewNode* node = NodeOf(item);
            if (!node)
                return;
            tree->setCurrentItem(item);
            QMenu* menu = MakeContextMenu(node);
            QAction* chosen = menu->exec(tree->viewport()->mapToGlobal(pos));
            // 0 stands for a menu closed without a choice, so no command may use 0 as its id.
            const int id = chosen ? chosen->data().toInt() : 0;
            delete menu;
            // The menu runs its own event loop, so the node is fetched again from the current item
            // instead of being kept across it.
            if (id)
                RunCommand(NodeOf(tree->currentItem()), id);
        });
    }
}

// The drag is ended first because CancelDrag still touches the highlighted item, which ClearTrees
// then deletes.
CInstrumentTreeDlg::~CInstrumentTreeDlg()
{
    CancelDrag();
    ClearTrees();
}

QString CInstrumentTreeDlg::LeftText() const { return m_pLeftText->text(); }
QString CInstrumentTreeDlg::RightText() const { return m_pRightText->text(); }
QWidget* CInstrumentTreeDlg::DragImage() const { return m_pDragImage; }
void CInstrumentTreeDlg::SetLeftText(const QString& text) { m_pLeftText->setText(text); }
void CInstrumentTreeDlg::SetRightText(const QString& text) { m_pRightText->setText(text); }

bool CInstrumentTreeDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    SetLeftText(QString());
    SetRightText(QString());
    BuildTrees();
    if (m_pSelect) {
        QTreeWidgetItem* root = m_pLeft->topLevelItem(0);
        // The instrument nodes already exist here, since inserting the root in BuildTrees also ran
        // its FillChildren. Children of another kind are skipped by the cast, and if no node
        // matches, the selection stays as it is.
        for (int i = 0; root && i < root->childCount(); ++i) {
            auto* node = dynamic_cast<CNodeInstr*>(NodeOf(root->child(i)));
            if (node && node->Instrument() == m_pSelect) {
                SelectNode(node);
                break;
            }
        }
    }
    return true;
}

void CInstrumentTreeDlg::BuildTrees()
{
    QTreeWidgetItem* root = InsertTreeNode(new CNodeRootInstruments(this, m_pLeft), nullptr, insertLast);
    // Expanded only after insertion, because Qt keeps the expanded state in the tree and ignores
    // the call for an item outside one.
    root->setExpanded(true);
    InsertTreeNode(new CNodeRootPatchNames(this, m_pRight), nullptr, insertLast);
    InsertTreeNode(new CNodeRootNoteNames(this, m_pRight), nullptr, insertLast);
    InsertTreeNode(new CNodeRootCtrlNames(this, m_pRight), nullptr, insertLast);
    InsertTreeNode(new CNodeRootRpnNames(this, m_pRight), nullptr, insertLast);
    InsertTreeNode(new CNodeRootNrpnNames(this, m_pRight), nullptr, insertLast);
    InsertTreeNode(new CNodeRootBankSel(this, m_pRight), nullptr, insertLast);
}

void CInstrumentTreeDlg::ClearTrees()
{
    CWaitCursor wait;
    // An open label edit closes with its item; its node must not hear of it after going.
    m_pEditNode = nullptr;
    m_pEditor = nullptr;
    m_newKind = newNone;
    m_pLeft->clear();
    m_pRight->clear();
}

// Makes the item for a node, places it under parent, or at top level when parent is null, and then
// lets the node fill in its own children, so inserting one node can build a whole subtree.
QTreeWidgetItem* CInstrumentTreeDlg::InsertTreeNode(CTreeViewNode* node, QTreeWidgetItem* parent, int where)
{
    QTreeWidget* tree = node->Tree();
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int at = where == insertFirst ? 0 : count;
    // Takes the place before the first sibling that compares greater, ignoring case, which works
    // only if the siblings are already sorted. With "Alto" and "Choir" present, "bass" passes the
    // first, stops at the second and gets index 1. A label equal to an existing one goes after it.
    if (where == insertSorted) {
        const QString label = node->GetLabel();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : tree->topLevelItem(i);
            if (CompareNoCase(sibling->text(0).toStdString(), label.toStdString()) > 0) {
                at = i;
                break;
            }
        }
    }
    auto* item = new CTreeNodeItem(node);
    // Makes the tree ask the delegate for an editor at all; CanEditLabel then decides for each
    // node.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    node->SetItem(item);
    if (parent)
        parent->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
    node->Refresh();
    // Comes last, so that the children are added beneath an item which is already in the tree and
    // known to its node.
    node->FillChildren();
    return item;
}

// Inserts the node in first place and then moves it behind the given sibling; a null sibling
// leaves it first.
QTreeWidgetItem* CInstrumentTreeDlg::InsertTreeNodeAfter(CTreeViewNode* node, QTreeWidgetItem* parent, QTreeWidgetItem* after)
{
    QTreeWidgetItem* item = InsertTreeNode(node, parent, insertFirst);
    if (!after)
        return item;
    // Moved into place after its children were made, keeping them.
    const int index = parent ? parent->indexOfChild(after) : node->Tree()->indexOfTopLevelItem(after);
    if (parent) {
        parent->removeChild(item);
        // The sibling's index is looked up again because removing the item shifted it. Placing X
        // after B among A, B, C first gives X, A, B, C; with X removed B has index 1, so X goes in
        // at 2: A, B, X, C.
        parent->insertChild(parent->indexOfChild(after) + 1, item);
    } else if (index >= 0) {
        node->Tree()->takeTopLevelItem(node->Tree()->indexOfTopLevelItem(item));
        node->Tree()->insertTopLevelItem(node->Tree()->indexOfTopLevelItem(after) + 1, item);
    }
    return item;
}

// Removes the node's item together with everything below it. Pointers that the drag code holds to
// the node or into the subtree are cleared first, since they would otherwise outlive their items.
void CInstrumentTreeDlg::DeleteTreeNode(CTreeViewNode* node)
{
    if (!node)
        return;
    if (node == m_pDragNode)
        m_pDragNode = nullptr;
    QTreeWidgetItem* item = node->Item();
    // Any drop highlight inside the subtree goes with it.
    for (QTreeWidgetItem* p = m_pDropTarget; p; p = p->parent())
        if (p == item)
            m_pDropTarget = nullptr;
    // Deleting a tree item takes it out of its tree and deletes its children too.
    delete item;
}

void CInstrumentTreeDlg::SelectNode(CTreeViewNode* node)
{
    if (!node || !node->Item())
        return;
    node->Tree()->setCurrentItem(node->Item());
    node->Tree()->scrollToItem(node->Item());
}

void CInstrumentTreeDlg::SortChildren(QTreeWidgetItem* parent)
{
    SortChildren(parent, [](CTreeViewNode* a, CTreeViewNode* b) {
        return CompareNoCase(a->GetLabel().toStdString(), b->GetLabel().toStdString()) < 0;
    });
}

// Takes all children out, sorts them and puts them back, so the items and their nodes survive. The
// sort is stable: children that less treats as equal keep their present order. Each child must
// carry a node, because less is handed the nodes unchecked.
void CInstrumentTreeDlg::SortChildren(QTreeWidgetItem* parent,
                                      const std::function<bool(CTreeViewNode*, CTreeViewNode*)>& less)
{
    if (!parent)
        return;
    QTreeWidget* tree = parent->treeWidget();
    // Remembered because taking the items out of the tree moves the current item elsewhere.
    QTreeWidgetItem* current = tree ? tree->currentItem() : nullptr;
    std::vector<std::pair<QTreeWidgetItem*, bool>> children;
    // Expansion is remembered for the whole subtree, since taking items out forgets it.
    std::vector<QTreeWidgetItem*> expanded;
    std::function<void(QTreeWidgetItem*)> note = [&](QTreeWidgetItem* item) {
        if (item->isExpanded())
            expanded.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            note(item->child(i));
    };
    for (int i = 0; i < parent->childCount(); ++i)
        note(parent->child(i));
    QList<QTreeWidgetItem*> taken = parent->takeChildren();
    std::stable_sort(taken.begin(), taken.end(),
                     [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return less(NodeOf(a), NodeOf(b)); });
    parent->addChildren(taken);
    // Only now can the items be expanded, being back in the tree.
    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    // Has to come after the expanding, as each itemExpanded signal makes its own item current.
    if (tree && current)
        tree->setCurrentItem(current);
}

void CInstrumentTreeDlg::RefreshTree(QTreeWidget* tree)
{
    std::function<void(QTreeWidgetItem*)> refresh = [&](QTreeWidgetItem* item) {
        if (CTreeViewNode* node = NodeOf(item))
            node->Refresh();
        for (int i = 0; i < item->childCount(); ++i)
            refresh(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        refresh(tree->topLevelItem(i));
}

// ---- label edits

bool CInstrumentTreeDlg::EditLabel(CTreeViewNode* node)
{
    // A refused edit clears m_newKind just as a closed one does, so the kind meant for this edit
    // cannot carry over to a later one.
    if (!node || !node->Item() || !node->CanEditLabel() || IsEditing()) {
        m_newKind = newNone;
        return false;
    }
    node->Tree()->setCurrentItem(node->Item());
    node->Tree()->scrollToItem(node->Item());
    // The tree calls the delegate's createEditor before this returns, so m_pEditNode and m_pEditor
    // are already set for the check below, or still null if the editor was refused.
    node->Tree()->editItem(node->Item(), 0);
    // The tree selects the whole text as it opens the editor; the node then chooses its part.
    if (m_pEditNode == node && m_pEditor)
        node->OnBeginEdit(m_pEditor);
    return IsEditing();
}

void CInstrumentTreeDlg::OnEditorCreated(CTreeViewNode* node, QLineEdit* editor)
{
    m_pEditNode = node;
    m_pEditor = editor;
}

// The end of every edit, kept or not. The members are cleared before the node is told, so no
// pointer to the node or editor remains here if its handler deletes the item. The node is null
// after ClearTrees, and then nobody is told.
void CInstrumentTreeDlg::OnEditorClosed(bool keep, const QString& text)
{
    CTreeViewNode* node = m_pEditNode;
    m_pEditNode = nullptr;
    m_pEditor = nullptr;
    if (node) {
        if (keep)
            node->OnEndEdit(text);
        else
            node->OnCancelEdit();
    }
    // Reset after the handlers have run, so that they can still tell a new entry from a renamed
    // one.
    m_newKind = newNone;
}

// Ends the open edit from code. The editor belongs to the delegate of its own tree, and the
// signals sent there lead to OnEditorClosed before this returns.
void CInstrumentTreeDlg::FinishEdit(bool keep)
{
    if (!m_pEditNode || !m_pEditor)
        return;
    CNodeEditDelegate* delegate = m_pEditNode->Tree() == m_pLeft ? m_pLeftDelegate : m_pRightDelegate;
    delegate->Finish(m_pEditor, keep);
}

// ---- commands

QMenu* CInstrumentTreeDlg::MakeContextMenu(CTreeViewNode* node)
{
    // The caller runs the menu and deletes it. No action is connected to anything: the command id
    // travels in the action's data and is passed to RunCommand.
    auto* menu = new QMenu(this);
    auto add = [menu](const QString& text, int id, bool enabled) {
        QAction* a = menu->addAction(text);
        a->setData(id);
        a->setEnabled(enabled);
        return a;
    };
    // The text after the tab only displays the key; OnTreeKey does the work.
    add(tr("New %1\tIns").arg(node->GetNewText()), kCmdNew, node->CanNew());
    if (node->CanAdd())
        add(tr("Add %1\tShift+Ins").arg(node->GetAddText()), kCmdAdd, true);
    add(tr("Delete\tDel"), kCmdDelete, node->CanDelete());
    add(tr("Edit...\tF2"), kCmdEdit, node->CanEditLabel());
    menu->addSeparator();
    add(tr("Expand\tRight"), kCmdExpand, true);
    add(tr("Expand All"), kCmdExpandAll, true);
    add(tr("Collapse\tLeft"), kCmdCollapse, true);
    add(tr("Collapse All"), kCmdCollapseAll, true);
    const int before = menu->actions().size();
    node->AddMenuItems(*menu, kCmdNodeFirst);
    // The separator is added only if the node brought items of its own. Without "Add" there are 8
    // actions before; if the node adds two, the one at index 8 is its first, and the separator
    // goes in front of it.
    if (menu->actions().size() > before)
        menu->insertSeparator(menu->actions().at(before));
    return menu;
}

// Runs a command from the menu or the keyboard. Each Can... test is repeated here because a key
// press does not pass through the menu's disabled items. A refused command leaves the switch by
// break, beeps and returns false.
bool CInstrumentTreeDlg::RunCommand(CTreeViewNode* node, int id)
{
    if (!node)
        return false;
    QTreeWidgetItem* item = node->Item();
    QTreeWidget* tree = node->Tree();
    switch (id) {
    case kCmdNew:
        if (!node->CanNew())
            break;
        node->New();
        return true;
    case kCmdAdd:
        if (!node->CanAdd())
            break;
        // Opens the node first, so that what Add puts beneath it is on show.
        item->setExpanded(true);
        node->Add();
        return true;
    case kCmdDelete:
        if (!node->CanDelete())
            break;
        // The node may be gone after this call, so neither it nor its item is used again.
        node->Delete();
        return true;
    case kCmdEdit:
        m_newKind = newNone;
        if (!node->CanEditLabel())
            break;
        EditLabel(node);
        return true;
    case kCmdExpand:
        item->setExpanded(true);
        return true;
    case kCmdExpandAll: {
        CWaitCursor wait;
        // Painting is off while the subtree opens, so the steps in between are not drawn.
        tree->setUpdatesEnabled(false);
        tree->expandRecursively(tree->indexFromItem(item));
        tree->setUpdatesEnabled(true);
        // The itemExpanded handler makes an opening item current, so the selection is brought back
        // to where the command began.
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        return true;
    }
    case kCmdCollapse:
        item->setExpanded(false);
        return true;
    case kCmdCollapseAll: {
        // The node first: the tree then forgets its hidden descendants' state one by one, which
        // it does not reliably do for items it still shows.
        std::function<void(QTreeWidgetItem*)> collapse = [&](QTreeWidgetItem* i) {
            i->setExpanded(false);
            for (int c = 0; c < i->childCount(); ++c)
                collapse(i->child(c));
        };
        collapse(item);
        tree->setCurrentItem(item);
        tree->scrollToItem(item);
        return true;
    }
    default:
        if (id >= kCmdNodeFirst && id <= kCmdNodeLast) {
            // The base id is passed along so that the node can number its own items from it,
            // whatever value it has.
            node->OnMenuItem(id, kCmdNodeFirst);
            return true;
        }
        return false;
    }
    MessageBeep();
    return false;
}

bool CInstrumentTreeDlg::OnTreeKey(QTreeWidget* tree, QKeyEvent* e)
{
    // During a drag only Escape and Ctrl are taken. The Ctrl state is passed explicitly, since the
    // press itself is what changes it.
    if (IsDragging()) {
        if (e->key() == Qt::Key_Escape) {
            CancelDrag();
            return true;
        }
        if (e->key() == Qt::Key_Control) {
            UpdateDragCursor(true);
            return true;
        }
        return false;
    }
    CTreeViewNode* node = NodeOf(tree->currentItem());
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    // "|| true" consumes the key even if the command was refused, so the tree does not act on it
    // as well.
    case Qt::Key_Insert: return RunCommand(node, shift ? kCmdAdd : kCmdNew) || true;
    case Qt::Key_Delete: return RunCommand(node, kCmdDelete) || true;
    case Qt::Key_F2: return RunCommand(node, kCmdEdit) || true;
    default: return false;
    }
}

// ---- drag and drop

bool CInstrumentTreeDlg::BeginDrag(CTreeViewNode* node, QPoint at)
{
    // A null node, one that may not be dragged, or a drag already under way is refused, and the
    // caller then treats the gesture as an ordinary press.
    if (!node || !node->CanDrag() || IsDragging())
        return false;
    m_pDragNode = node;
    m_pDragTree = node->Tree();
    m_pDropTarget = nullptr;
    // The item's picture (its icon and text from the indentation on), held where it was grabbed.
    const QRect itemRect = m_pDragTree->visualItemRect(node->Item());
    m_pDragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // The picture lies under the pointer, so it has to let mouse events through to what is
    // beneath.
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pDragImage->setPixmap(m_pDragTree->viewport()->grab(itemRect));
    m_pDragImage->resize(itemRect.size());
    // Keeps the grabbed point under the pointer. An item at (20, 40) grabbed at (50, 46) gives
    // (30, 6); with the pointer at (300, 200) on the screen the picture is placed at (270, 194).
    m_dragHotSpot = at - itemRect.topLeft();
    m_pDragImage->move(m_pDragTree->viewport()->mapToGlobal(at) - m_dragHotSpot);
    m_pDragImage->show();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Records that one override cursor is outstanding. UpdateDragCursor only exchanges it, and
    // CancelDrag restores it once.
    m_bCursorOverridden = true;
    m_dragCursor = Qt::ArrowCursor;
    return true;
}

// Finds the item under the pointer in either tree, scrolling if the pointer is near an edge.
// Outside both trees the result and treeOut are null; over a tree's empty area treeOut is set but
// the item is null.
QTreeWidgetItem* CInstrumentTreeDlg::TargetAt(QPoint globalPos, QTreeWidget** treeOut)
{
    QTreeWidget* other = m_pDragTree == m_pLeft ? m_pRight : m_pLeft;
    for (QTreeWidget* tree : {m_pDragTree, other}) {
        QWidget* vp = tree->viewport();
        const QPoint local = vp->mapFromGlobal(globalPos);
        if (!vp->rect().contains(local))
            continue;
        *treeOut = tree;
        QTreeWidgetItem* item = tree->itemAt(local);
        // One row's height is the depth of the scrolling zone at both edges. With rows of 18 in a
        // viewport 320 high, y below 18 scrolls up and y above 302 scrolls down.
        const int itemHeight = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 16;
        // Near an edge the target is the item beyond it, brought into view, so the tree scrolls.
        if (item && local.y() < itemHeight) {
            // At the very top there is neither an item above nor a parent, and the target stays
            // the item itself.
            if (QTreeWidgetItem* above = tree->itemAbove(item))
                item = above;
            else if (item->parent())
                item = item->parent();
            tree->scrollToItem(item);
            // Starting a running timer restarts its interval, so the repeats come only once the
            // pointer has rested for 100 ms.
            m_pScrollTimer->start();
        } else if (item && local.y() > vp->height() - itemHeight) {
            if (QTreeWidgetItem* below = tree->itemBelow(item))
                item = below;
            tree->scrollToItem(item);
            m_pScrollTimer->start();
        } else {
            m_pScrollTimer->stop();
        }
        return item;
    }
    *treeOut = nullptr;
    m_pScrollTimer->stop();
    return nullptr;
}

// Called for mouse moves, by the scroll timer and once more from EndDrag, so it works from a
// screen position and needs no event.
void CInstrumentTreeDlg::DragMove(QPoint globalPos)
{
    if (!IsDragging())
        return;
    m_lastDragPos = globalPos;
    if (m_pDragImage)
        m_pDragImage->move(globalPos - m_dragHotSpot);
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* target = TargetAt(globalPos, &tree);
    // Colours are touched only when the target changes. An empty brush gives the old item its
    // normal background back.
    if (target != m_pDropTarget) {
        if (m_pDropTarget)
            m_pDropTarget->setBackground(0, QBrush());
        m_pDropTarget = target;
        if (target)
            target->setBackground(0, palette().highlight().color().lighter(160));
    }
    // The keys are read directly because a call from the timer has no event to take them from.
    UpdateDragCursor(QApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

void CInstrumentTreeDlg::UpdateDragCursor(bool ctrl)
{
    CTreeViewNode* target = NodeOf(m_pDropTarget);
    // No target, or one that rejects the node, gives the forbidden cursor whether Ctrl is down or
    // not.
    if (!target || !m_pDragNode || !target->CanDrop(m_pDragNode))
        m_dragCursor = Qt::ForbiddenCursor;
    else
        m_dragCursor = ctrl ? Qt::DragCopyCursor : Qt::ArrowCursor;
    if (m_bCursorOverridden)
        QApplication::changeOverrideCursor(m_dragCursor);
}

// Ends the drag without a drop. It may be called with no drag under way, as the destructor and
// OnDestroy do, so each step copes with state that is already cleared.
void CInstrumentTreeDlg::CancelDrag()
{
    m_pScrollTimer->stop();
    if (m_pDropTarget)
        m_pDropTarget->setBackground(0, QBrush());
    m_pDropTarget = nullptr;
    m_pDragNode = nullptr;
    m_pDragTree = nullptr;
    delete m_pDragImage;
    m_pDragImage = nullptr;
    // Without the flag a second call would restore an override cursor that some other code had
    // set.
    if (m_bCursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_bCursorOverridden = false;
    }
}

void CInstrumentTreeDlg::EndDrag(QPoint globalPos)
{
    if (!IsDragging())
        return;
    // Brings the target up to date with the point of release, which may differ from the last move.
    DragMove(globalPos);
    CTreeViewNode* dragged = m_pDragNode;
    QTreeWidgetItem* targetItem = m_pDropTarget;
    // Done before the drop, after copying what is needed: the highlight and cursor are then
    // already gone, and no drag state points at items that Drop may delete.
    CancelDrag();
    CTreeViewNode* target = NodeOf(targetItem);
    QTreeWidgetItem* select = nullptr;
    // Drop can name the item to select through its second argument; if it leaves that null, the
    // target is selected instead.
    if (target && target->CanDrop(dragged))
        target->Drop(dragged, select);
    else
        MessageBeep();
    // The drop may have removed the target's subtree; only what is still in a tree is selected.
    if (!select)
        select = targetItem && targetItem->treeWidget() ? targetItem : nullptr;
    if (select && select->treeWidget()) {
        QTreeWidget* tree = select->treeWidget();
        tree->scrollToItem(select);
        tree->setCurrentItem(select);
        tree->setFocus(Qt::OtherFocusReason);
    }
}

// Turns raw mouse events into a drag: a press is noted, enough movement starts the drag, and the
// release drops. Presses still reach the tree, so clicking selects as usual; moves and the release
// are swallowed only while dragging.
bool CInstrumentTreeDlg::eventFilter(QObject* watched, QEvent* e)
{
    for (QTreeWidget* tree : {m_pLeft, m_pRight}) {
        if (watched == tree) {
            if (e->type() == QEvent::KeyPress && OnTreeKey(tree, static_cast<QKeyEvent*>(e)))
                return true;
            // Passes false explicitly, the counterpart of the key press in OnTreeKey.
            if (e->type() == QEvent::KeyRelease && IsDragging() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) {
                UpdateDragCursor(false);
                return true;
            }
        }
        if (watched != tree->viewport())
            continue;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                m_pressPos = me->position().toPoint();
                m_pPressItem = tree->itemAt(m_pressPos);
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (IsDragging()) {
                DragMove(me->globalPosition().toPoint());
                return true;
            }
            // The distance is horizontal plus vertical: with a limit of 10, moving 6 across and 4
            // down is enough.
            if ((me->buttons() & Qt::LeftButton) && m_pPressItem &&
                (me->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // The drag starts from the point of the press, so the picture is held where the
                // item was grabbed; DragMove then catches up with the pointer.
                if (BeginDrag(NodeOf(m_pPressItem), m_pressPos)) {
                    DragMove(me->globalPosition().toPoint());
                    return true;
                }
                // Forgetting the item after a refusal stops further moves from trying again until
                // the next press.
                m_pPressItem = nullptr;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            m_pPressItem = nullptr;
            if (IsDragging()) {
                EndDrag(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return CGenDialog::eventFilter(watched, e);
}

// ---- buttons

void CInstrumentTreeDlg::OnOK()
{
    // The first OK only finishes an open label edit and keeps its text; the dialog stays open and
    // closes on the next one. During a drag OK does nothing.
    if (IsEditing()) {
        FinishEdit(true);
        return;
    }
    if (IsDragging())
        return;
    const std::string path = GetUserDataPath(MasterInsFileName);
    IInstrMgrHostApp* host = GetInstrMgrHostApp();
    host->SetStatusText(ResText(kStrWriting).toStdString().c_str(), path.c_str());
    bool written;
    {
        // The inner scope puts the normal cursor back before a warning can appear.
        CWaitCursor wait;
        written = WriteInstrumentDefinitions(path);
    }
    host->SetStatusText(nullptr);
    // The definitions could not be saved: the user hears of it and may try again, and the file on
    // disk stays as it was.
    if (!written) {
        const std::string text = ResText(kStrCannotWriteFile).toStdString() + "\n\n" + path;
        host->Warning(text.c_str());
        return;
    }
    // The broadcast goes out only once the file is written, and before the dialog closes.
    host->InstrumentsChanged();
    EndDialog(IDOK);
}

// Backs out one step per call: first a drag, then a label edit, and only then the dialog.
void CInstrumentTreeDlg::OnCancel()
{
    if (IsDragging()) {
        CancelDrag();
        return;
    }
    if (IsEditing()) {
        FinishEdit(false);
        return;
    }
    CGenDialog::OnCancel();
}

void CInstrumentTreeDlg::OnDestroy()
{
    // The picture is a window of its own and the cursor applies to the whole application, so
    // neither may outlast the dialog.
    CancelDrag();
    CGenDialog::OnDestroy();
}

bool CInstrumentTreeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kImportId && code == BN_CLICKED) {
        OnImport();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CInstrumentTreeDlg::OnImport()
{
    m_pLeft->setFocus(Qt::OtherFocusReason);
    const QString path = QFileDialog::getOpenFileName(this, ResText(kStrImportTitle),
                                                      QString::fromStdString(LastInstrumentFolder()),
                                                      QStringLiteral("Instrument Files (*.ins)"));
    // The path is empty if the user cancelled the file chooser.
    if (!path.isEmpty())
        ImportFile(path.toStdString());
}

// The same vector serves throughout: it is filled with the names found in the file, cut down by
// the dialog to those chosen, and then tells the import what to take. An unreadable file and one
// without instruments get the same warning.
void CInstrumentTreeDlg::ImportFile(const std::string& path)
{
    std::vector<std::string> names;
    if (!ListFileInstruments(path, names) || names.empty()) {
        GetInstrMgrHostApp()->Warning(ResText(kStrNoInstrumentsInFile).toUtf8().constData());
        return;
    }
    CImportInstrumentsDlg pick(&names, this);
    if (pick.DoModal() != IDOK)
        return;
    {
        CWaitCursor wait;
        ImportInstrumentDefinitions(path, names);
    }
    // Keeps the folder alone: "/music/defs/gs.ins" leaves "/music/defs". A cancelled import does
    // not get this far and changes nothing.
    LastInstrumentFolder() = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    m_pLeft->setUpdatesEnabled(false);
    m_pRight->setUpdatesEnabled(false);
    // Both trees are rebuilt from scratch, so earlier expansion and selection are lost. Painting
    // is off meanwhile, so the empty trees are not shown.
    ClearTrees();
    BuildTrees();
    m_pLeft->setUpdatesEnabled(true);
    m_pRight->setUpdatesEnabled(true);
}
