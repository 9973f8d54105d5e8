// One change of a song that can be taken back and made again. Concrete actions keep their own
// state; the history only asks these operations and deletes the action.
#pragma once

#include <cstdint>

class CUndoAction {
public:
    CUndoAction();
    virtual ~CUndoAction() = default;
    CUndoAction(const CUndoAction&) = delete;
    CUndoAction& operator=(const CUndoAction&) = delete;

    // Display name for menus and the history list; valid until the next call of this operation.
    virtual const char* GetName() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;

    // Seconds since 1970 when the action was made.
    int32_t GetTimeStamp() const { return m_timeStamp; }

private:
    int32_t m_timeStamp;
};

// The state word most actions keep.
enum EUndoState { undoStateNew = 0, undoStateDone = 1, undoStateUndone = 2 };
