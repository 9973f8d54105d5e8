// Undo action: one event inserted into a clip.
#pragma once

#include "editing/UndoAction.h"
#include "song/Event.h"

class CStream;
class CView;

// Holds its own copy of the event but only a plain pointer to the clip, which must outlive the
// action.
class CInsertEvent : public CUndoAction {
public:
    static CInsertEvent* Create(CStream* clip, int index, const CEvent& event, CView* view);
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Do();
    bool Undo() override;
    bool Redo() override;

private:
    CInsertEvent(CStream* clip, int index, const CEvent& event, CView* view);
    bool Insert(CView* sender);

    int m_state = undoStateNew;
    CStream* m_clip;
    // Undo deletes at this index and Redo inserts there again, so later edits must be undone
    // before this one.
    int m_index;
    CEvent m_event;
    CView* m_view;
};

bool InsertEventUndoable(CStream* clip, int index, const CEvent& event, CView* view);
