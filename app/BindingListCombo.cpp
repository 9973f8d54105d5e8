/*
 * Turns the main window's menu bar into a tree of texts and ids, has binding entries built from it
 * and shows them in a combo box whose item data carry the codes. Filling and reading form a pair:
 * a filled list holds atoms until ReadBindingList gives them up.
 */
#include "app/BindingListCombo.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

namespace {

void AddItems(const QList<QAction*>& actions, std::vector<SMenuNode>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        SMenuNode node;
        node.text = action->text().toStdString();
        if (QMenu* sub = action->menu())
            AddItems(sub->actions(), node.items);
        else
            node.id = action->data().toInt();
        // An id of 0 without children is dropped, so a submenu left with no commands disappears
        // too.
        if (node.id || !node.items.empty())
            out.push_back(std::move(node));
    }
}

} // namespace

std::vector<SMenuNode> MenuTreeOf(const QMenuBar* bar)
{
    std::vector<SMenuNode> tree;
    if (bar)
        AddItems(bar->actions(), tree);
    return tree;
}

void AddBindingEntries(QComboBox* list, const std::vector<SBindingEntry>& entries)
{
    for (const SBindingEntry& e : entries)
        list->addItem(QString::fromStdString(e.text), QVariant::fromValue<uint>(e.data));
}

int FillBindingList(QComboBox* list, BindingCode current)
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    AddBindingEntries(list, BuildBindingList(MenuTreeOf(frame ? frame->menuBar() : nullptr)));
    // findData gives -1 for a code not in the list, which leaves nothing selected.
    list->setCurrentIndex(list->findData(QVariant::fromValue<uint>(current)));
    return list->count();
}

int ReadBindingList(QComboBox* list, BindingCode* code)
{
    std::vector<SBindingEntry> entries;
    for (int i = 0; i < list->count(); ++i)
        entries.push_back({std::string(), BindingCode(list->itemData(i).toUInt())});
    const int sel = list->currentIndex();
    if (code && sel >= 0) {
        *code = entries[size_t(sel)].data;
        // The chosen name outlives the list.
        if (IsFileBinding(*code))
            GlobalAddAtom(GlobalGetAtomName(BindingAtom(*code)));
    }
    // Comes after the extra reference is taken above, or the chosen atom could be gone first.
    ReleaseBindingList(entries);
    return list->count();
}
