// Undo action: a tempo change added to the song's tempo map.
#pragma once

#include "editing/UndoAction.h"
#include "song/TempoMap.h"

class CSeq;
class CView;

class CAddTempo : public CUndoAction {
public:
    CAddTempo(CSeq* song, const TempoEntry& entry, CView* view) : m_song(song), m_entry(entry), m_view(view) {}
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    // Refused while the transport records.
    bool Do();
    bool Undo() override;
    bool Redo() override;

private:
    bool Insert(CView* sender);

    int m_state = undoStateNew;
    CSeq* m_song;
    int m_index = -1;
    TempoEntry m_entry;
    CView* m_view;
};

bool AddTempoUndoable(CSeq* song, const TempoEntry& entry, CView* view);
