// Shifting every track from a number on up or down by one: Insert Track opens an empty row, Delete
// Track closes one. One undo step.
#pragma once

#include "editing/UndoAction.h"

class ISongDocument;

class CCmdTrackShift : public CUndoAction {
public:
    // "Insert Track"
    static constexpr int kNameId = 16549;

    CCmdTrackShift(ISongDocument* document, int first, int delta) : m_document(document), m_first(first), m_delta(delta) {}

    // Whether the shift fits: no track would leave 0..255 (an insert with track 256 taken, a row
    // closed onto an existing track). Shift refuses what this refuses.
    bool CanShift(int first, int delta) const;
    // Renumbers and tells the views (hint 17); false, changing nothing, when it does not fit.
    bool Shift(int first, int delta);
    // The shift the action was made with.
    bool Do() { return Shift(m_first, m_delta); }

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;
    int GetState() const { return m_state; }

private:
    ISongDocument* m_document;
    int m_first;
    int m_delta;
    int m_state = undoStateNew;
};
