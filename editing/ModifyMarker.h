// Undo action: a marker replaced (moved, renamed, locked).
#pragma once

#include "editing/UndoAction.h"
#include "song/Marker.h"

class CSeq;
class CView;

class CModifyMarker : public CUndoAction {
public:
    static CModifyMarker* Create(CSeq* song, int index, const CMarker& marker, CView* view);
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    CModifyMarker(CSeq* song, int index, const CMarker& marker) : m_song(song), m_new(marker), m_index(index) {}
    bool Do(CView* sender);
    // Finds from (at the kept index or by look-up) and puts to in its place.
    bool Replace(const CMarker& from, const CMarker& to);

    int m_state = undoStateNew;
    CSeq* m_song;
    CMarker m_new;
    CMarker m_old;
    int m_index;
};

bool ModifyMarkerUndoable(CSeq* song, int index, const CMarker& marker, CView* view);
