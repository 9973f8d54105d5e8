/*
 * Keeps a panel's design changes as one list split by a cursor: the actions before it are done,
 * those from it on are undone. Push cuts off the undone part before it appends, so a redo is
 * possible only until the next push. Undo and Redo run the action beside the cursor and move the
 * cursor only when that action succeeds. The menu texts and the dialog's rows are read from the
 * same list and cursor.
 */
#include "panels/model/PanelUndoHistory.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelUndoActions.h"

namespace {

std::string UndoText(int id)
{
    const char* s = GetResString(GetResourceModule(), id);
    return s ? s : "";
}

} // namespace

bool CPanelUndoHistory::Push(std::unique_ptr<CPanelUndoAction> action)
{
    if (!action)
        return false;
    // With 5 actions and the cursor at 3, the undone ones at 3 and 4 are destroyed here.
    m_actions.resize(size_t(m_cursor));
    // With a limit of 128, a history of 127 drops to 126 and is back at 127 after the push. One
    // push removes at most one old action.
    if (GetCount() + 1 >= GetPanelMaxUndoSteps())
        DeleteOldest();
    m_actions.push_back(std::move(action));
    ++m_cursor;
    return true;
}

bool CPanelUndoHistory::DeleteOldest()
{
    if (m_actions.empty())
        return false;
    m_actions.erase(m_actions.begin());
    // The remaining actions move down one place, so the cursor follows to stay beside the same
    // one.
    if (m_cursor > 0)
        --m_cursor;
    return true;
}

void CPanelUndoHistory::Clear()
{
    while (DeleteOldest()) {
    }
    m_cursor = 0;
}

CPanelUndoAction* CPanelUndoHistory::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_actions[size_t(index)].get() : nullptr;
}

bool CPanelUndoHistory::GetUndoIndex(int* index) const
{
    if (m_cursor <= 0)
        return false;
    *index = m_cursor - 1;
    return true;
}

bool CPanelUndoHistory::GetRedoIndex(int* index) const
{
    if (m_cursor >= GetCount())
        return false;
    *index = m_cursor;
    return true;
}

bool CPanelUndoHistory::CanUndo() const
{
    int i;
    return GetUndoIndex(&i) && m_actions[size_t(i)]->CanUndo();
}

bool CPanelUndoHistory::CanRedo() const
{
    int i;
    return GetRedoIndex(&i) && m_actions[size_t(i)]->CanRedo();
}

bool CPanelUndoHistory::Undo()
{
    int i;
    if (!GetUndoIndex(&i) || !m_actions[size_t(i)]->CanUndo() || !m_actions[size_t(i)]->Undo())
        return false;
    --m_cursor;
    return true;
}

bool CPanelUndoHistory::Redo()
{
    int i;
    if (!GetRedoIndex(&i) || !m_actions[size_t(i)]->CanRedo() || !m_actions[size_t(i)]->Redo())
        return false;
    ++m_cursor;
    return true;
}

std::string CPanelUndoHistory::GetUndoMenuText() const
{
    int i;
    std::string text = UndoText(kStrPanelUndoPrefix);
    if (GetUndoIndex(&i))
        text += m_actions[size_t(i)]->GetName();
    return text + UndoText(kStrPanelUndoKey);
}

std::string CPanelUndoHistory::GetRedoMenuText() const
{
    int i;
    std::string text = UndoText(kStrPanelRedoPrefix);
    if (GetRedoIndex(&i))
        text += m_actions[size_t(i)]->GetName();
    return text + UndoText(kStrPanelRedoKey);
}

std::vector<std::string> CPanelUndoHistory::GetHistoryRows() const
{
    std::vector<std::string> rows;
    // Of 5 actions with the cursor at 3, the newest done one has index 2 and lands in row 2, which
    // is also 5 - 3, the current row.
    for (int i = GetCount() - 1; i >= 0; --i)
        rows.emplace_back(m_actions[size_t(i)]->GetName());
    rows.push_back(UndoText(kStrPanelUndoStart));
    return rows;
}

void CPanelUndoHistory::StepToRow(int target)
{
    int current = GetCurrentRow();
    // Lower rows are newer, so moving up redoes. The local count advances even when a step fails,
    // which is what ends the loop.
    while (target < current) {
        Redo();
        --current;
    }
    while (target > current) {
        Undo();
        ++current;
    }
}
