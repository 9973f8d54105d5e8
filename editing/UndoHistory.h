// A document's bounded list of undo actions with a cursor: actions below it are done, the ones at
// and above it undone. The maximum comes from the settings ("Undo", "MaxUndoSteps", default 128).
#pragma once

#include <string>
#include <vector>

#include "QRVUtil/WArray.h"

class CUndoAction;

class CUndoHistory {
public:
    static constexpr int kDefaultMaximum = 128;

    // Reads the maximum from the settings.
    CUndoHistory();
    explicit CUndoHistory(int maximum);
    // Frees the array only: the owner clears the history first. Anything left is deleted anyway,
    // so that an owner that forgets leaks nothing.
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Takes a done action: drops the redo tail, then the oldest when full. Always true.
    bool Push(CUndoAction* action);
    bool Undo();
    bool Redo();
    // Deletes the undone actions above the cursor: nothing is left to redo.
    void DropRedo();
    bool CanUndo() const;
    bool CanRedo() const;
    bool GetUndoIndex(int& index) const;
    bool GetRedoIndex(int& index) const;
    bool DeleteOldest();
    void Clear();
    void GetUndoMenuText(std::string& text) const;
    void GetRedoMenuText(std::string& text) const;

    int GetCount() const { return m_actions.GetCount(); }
    int GetCursor() const { return m_cursor; }
    int GetMaximum() const { return m_maximum; }
    CUndoAction* GetAt(int index) const { return m_actions.GetAt(index); }

    // The History dialog's logic. Its lines: the names from the newest down, then "<start>"; the
    // line of the current state is count - cursor.
    void GetHistoryLines(std::vector<std::string>& lines) const;
    int GetCurrentLine() const { return GetCount() - m_cursor; }
    // What OK does: a new maximum (stored in the settings when it changed), a confirmed clear, or
    // stepping to the chosen line after trimming to the maximum.
    void ApplyHistoryChoice(int maximum, bool clear, int line);

private:
    CWArray<CUndoAction*> m_actions{16};
    int m_cursor = 0;
    int m_maximum = kDefaultMaximum;
};
