// Undo action: one tempo change replaced.
#pragma once

#include "editing/UndoAction.h"
#include "song/TempoMap.h"

class CSeq;
class CView;

class CModifyTempo : public CUndoAction {
public:
    CModifyTempo(CSeq* song, int index, const TempoEntry& entry, CView* view)
        : m_song(song), m_index(index), m_new(entry), m_view(view)
    {
    }
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Do();
    bool Undo() override;
    bool Redo() override;

private:
    // Puts entry in at the index, keeping what was there in kept; on the internal clock directly,
    // otherwise with playback paused (and refused while recording when checkRecording).
    bool Exchange(const TempoEntry& entry, TempoEntry& kept, bool checkRecording, CView* sender);

    int m_state = undoStateNew;
    CSeq* m_song;
    int m_index;
    TempoEntry m_old;
    TempoEntry m_new;
    CView* m_view;
};

bool ModifyTempoUndoable(CSeq* song, int index, const TempoEntry& entry, CView* view);
