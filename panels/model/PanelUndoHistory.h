// A panel window's own undo history of design changes, apart from the song's: the actions in the
// order they were done and a cursor between the done and the undone ones. Every completed action
// is a step of its own; the oldest goes when the history is full.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CPanelUndoAction;

constexpr int kStrPanelUndoPrefix = 29053;   // "&Undo "
constexpr int kStrPanelUndoKey = 29054;      // "\tCtrl+Z"
constexpr int kStrPanelRedoPrefix = 29055;   // "&Redo "
constexpr int kStrPanelRedoKey = 29056;      // "\tCtrl+A"
constexpr int kStrPanelUndoStart = 29057;    // "<start>"
constexpr int kStrPanelUndoClearAsk = 29061; // "Clear the entire Undo History?"

class CPanelUndoHistory {
public:
    CPanelUndoHistory() = default;
    ~CPanelUndoHistory() { Clear(); }
    CPanelUndoHistory(const CPanelUndoHistory&) = delete;
    CPanelUndoHistory& operator=(const CPanelUndoHistory&) = delete;

    // A completed action: the undone ones go first, then the oldest when the history is full (it
    // holds at most the library's limit less one). The history owns the action either way.
    bool Push(std::unique_ptr<CPanelUndoAction> action);
    bool DeleteOldest();
    void Clear();

    int GetCount() const { return int(m_actions.size()); }
    // The number of done actions.
    int GetCursor() const { return m_cursor; }
    CPanelUndoAction* GetAt(int index) const;
    bool GetUndoIndex(int* index) const;
    bool GetRedoIndex(int* index) const;
    bool CanUndo() const;
    bool CanRedo() const;
    // False, and nothing moves, when there is nothing to do or the action's own step fails.
    bool Undo();
    bool Redo();
    // "&Undo name\tCtrl+Z" and "&Redo name\tCtrl+A"; without an action no name.
    std::string GetUndoMenuText() const;
    std::string GetRedoMenuText() const;

    // What the Undo History dialog lists: the names newest first, then "<start>"; the current
    // row is that of the newest done action ("<start>" when none is done).
    std::vector<std::string> GetHistoryRows() const;
    int GetCurrentRow() const { return GetCount() - m_cursor; }
    // Undoes or redoes until the target row is the current one; a step that fails is not retried.
    void StepToRow(int target);

private:
    std::vector<std::unique_ptr<CPanelUndoAction>> m_actions;
    int m_cursor = 0;
};
