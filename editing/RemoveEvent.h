// Undo action: one event deleted from a clip.
#pragma once

#include "editing/UndoAction.h"
#include "song/Event.h"

class CStream;
class CView;

// State goes from new to done in Create, then between done and undone; a failed step leaves it
// unchanged.
class CRemoveEvent : public CUndoAction {
public:
    // Returns an action whose deletion has already happened, or null when nothing was deleted.
    static CRemoveEvent* Create(CStream* clip, int index, CView* view);
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    CRemoveEvent(CStream* clip, int index) : m_clip(clip), m_index(index) {}
    bool Remove(CView* sender);

    int m_state = undoStateNew;
    // Not owned: the clip must outlive the action.
    CStream* m_clip;
    int m_index;
    CEvent m_event;
};

bool RemoveEventUndoable(CStream* clip, int index, CView* view);
