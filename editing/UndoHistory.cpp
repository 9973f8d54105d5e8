/*
 * Keeps done and undone actions in one array, split by m_cursor. Push cuts off the undone tail
 * before adding, while Undo and Redo run the action just below or at the cursor and move the
 * cursor only when that action succeeds. Menu texts, the dialog's lines and the stepping in
 * ApplyHistoryChoice all derive from the same cursor, so whatever removes an action must keep the
 * cursor matched to the array.
 */
#include "editing/UndoHistory.h"

#include "QRVUtil/StringDictDict.h"
#include "settings/RegKey.h"
#include "editing/UndoAction.h"

namespace {

std::string Res(int id)
{
    return GetResString(GetResourceModule(), id);
}

} // namespace

CUndoHistory::CUndoHistory()
{
    CRegKey key("Undo");
    m_maximum = static_cast<int>(key.GetDword("MaxUndoSteps", kDefaultMaximum));
}

CUndoHistory::CUndoHistory(int maximum) : m_maximum(maximum) {}

CUndoHistory::~CUndoHistory()
{
    Clear();
}

void CUndoHistory::DropRedo()
{
    // The index stays put because each removal shifts the next action down into it: with 5 actions
    // and the cursor at 3, slot 3 is emptied twice.
    while (m_actions.GetCount() > m_cursor) {
        delete m_actions.GetAt(m_cursor);
        m_actions.RemoveAt(m_cursor);
    }
}

bool CUndoHistory::Push(CUndoAction* action)
{
    DropRedo();
    // With a maximum of 128 and 128 actions held, the oldest goes first, the cursor drops to 127,
    // and the add below brings it back to 128.
    if (m_actions.GetCount() + 1 > m_maximum)
        DeleteOldest();
    m_actions.Add(action);
    ++m_cursor;
    return true;
}

bool CUndoHistory::Undo()
{
    if (m_cursor == 0)
        return false;
    CUndoAction* action = m_actions.GetAt(m_cursor - 1);
    // A refusal or failure leaves the cursor alone, so the same action stays next in line for
    // another try.
    if (!action->CanUndo() || !action->Undo())
        return false;
    --m_cursor;
    return true;
}

bool CUndoHistory::Redo()
{
    if (m_cursor >= m_actions.GetCount())
        return false;
    CUndoAction* action = m_actions.GetAt(m_cursor);
    if (!action->CanRedo() || !action->Redo())
        return false;
    ++m_cursor;
    return true;
}

bool CUndoHistory::CanUndo() const
{
    return m_cursor > 0 && m_actions.GetAt(m_cursor - 1)->CanUndo();
}

bool CUndoHistory::CanRedo() const
{
    return m_cursor < m_actions.GetCount() && m_actions.GetAt(m_cursor)->CanRedo();
}

bool CUndoHistory::GetUndoIndex(int& index) const
{
    if (m_cursor <= 0)
        return false;
    index = m_cursor - 1;
    return true;
}

bool CUndoHistory::GetRedoIndex(int& index) const
{
    if (m_cursor >= m_actions.GetCount())
        return false;
    index = m_cursor;
    return true;
}

bool CUndoHistory::DeleteOldest()
{
    if (m_actions.IsEmpty())
        return false;
    delete m_actions.GetAt(0);
    m_actions.RemoveAt(0);
    // The remaining actions moved down one index, so the cursor follows to keep the same action
    // below it.
    if (m_cursor > 0)
        --m_cursor;
    return true;
}

void CUndoHistory::Clear()
{
    // Ends when DeleteOldest finds the array empty, by which time the cursor has come down to 0 as
    // well.
    while (DeleteOldest()) {
    }
}

void CUndoHistory::GetUndoMenuText(std::string& text) const
{
    text = Res(17158);
    int index;
    if (GetUndoIndex(index))
        text += m_actions.GetAt(index)->GetName();
    text += Res(17159);
}

void CUndoHistory::GetRedoMenuText(std::string& text) const
{
    text = Res(17160);
    int index;
    if (GetRedoIndex(index))
        text += m_actions.GetAt(index)->GetName();
    text += Res(17161);
}

void CUndoHistory::GetHistoryLines(std::vector<std::string>& lines) const
{
    lines.clear();
    for (int i = m_actions.GetCount() - 1; i >= 0; --i)
        lines.emplace_back(m_actions.GetAt(i)->GetName());
    lines.emplace_back("<start>");
}

void CUndoHistory::ApplyHistoryChoice(int maximum, bool clear, int line)
{
    int current = GetCurrentLine();
    if (maximum != m_maximum) {
        m_maximum = maximum;
        CRegKey key("Undo", CRegKey::modeCreate);
        key.SetDword("MaxUndoSteps", static_cast<uint32_t>(maximum));
    }
    if (clear) {
        Clear();
        return;
    }
    while (m_actions.GetCount() > m_maximum)
        DeleteOldest();
    // Counts taken before the trimming drive the stepping; a failing step still counts.
    while (current > line) {
        Redo();
        --current;
    }
    while (current < line) {
        Undo();
        ++current;
    }
}
