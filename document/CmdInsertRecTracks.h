// Inserts the tracks that receive the loop passes recorded on one track: the passes after the
// first go to new tracks right above it, copies of its properties. Undo removes them again.
#pragma once

#include "editing/UndoAction.h"

class CTunemillDoc;

class CCmdInsertRecTracks : public CUndoAction {
public:
    CCmdInsertRecTracks(CTunemillDoc* doc, int baseTrack, int count)
        : m_document(doc), m_baseTrack(baseTrack), m_count(count) {}

    // Positive: inserts n tracks above the base track, moving the tracks above up by n; the last
    // new one is the armed, audible one. Negative: removes them again. False when refused.
    bool Apply(int n);

    const char* GetName() override { return "Insert Track"; }
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override { return m_state == undoStateDone && Apply(-m_count); }
    bool Redo() override { return m_state == undoStateUndone && Apply(m_count); }

private:
    CTunemillDoc* m_document;
    int m_state = undoStateNew;
    int m_baseTrack;
    int m_count;
};
