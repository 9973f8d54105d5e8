// Undo action: a marker added to the song.
#pragma once

#include "editing/UndoAction.h"
#include "song/Marker.h"

class CSeq;
class CView;

class CAddMarker : public CUndoAction {
public:
    CAddMarker(CSeq* song, const CMarker& marker, CView* view) : m_song(song), m_marker(marker), m_view(view) {}
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Do();
    // False when the marker was changed or removed meanwhile.
    bool Undo() override;
    bool Redo() override;

private:
    bool Insert(CView* sender);

    int m_state = undoStateNew;
    CSeq* m_song;
    CMarker m_marker;
    CView* m_view;
};

bool AddMarkerUndoable(CSeq* song, const CMarker& marker, CView* view);
