// Undo action: a marker removed from the song.
#pragma once

#include "editing/UndoAction.h"
#include "song/Marker.h"

class CSeq;
class CView;

// Keeps the whole marker beside its index, because the index alone cannot identify it after an
// undo.
class CRemoveMarker : public CUndoAction {
public:
    // Removes the marker at once; null when the index is outside the list.
    static CRemoveMarker* Create(CSeq* song, int index, CView* view);
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    CRemoveMarker(CSeq* song, int index) : m_song(song), m_index(index) {}
    bool Do(CView* sender);

    int m_state = undoStateNew;
    // Not owned: the song must outlive the action.
    CSeq* m_song;
    CMarker m_marker;
    int m_index;
};

bool RemoveMarkerUndoable(CSeq* song, int index, CView* view);
