// Undo action: one event changed in place, or moved to another time or clip.
#pragma once

#include <string>

#include "editing/UndoAction.h"
#include "song/Event.h"

class CStream;
class CView;

class CModifyEvent : public CUndoAction {
public:
    // All or nothing: when the event cannot be put at its new place, the old one stays.
    static CModifyEvent* Create(CStream* clip, int index, CStream* target, const CEvent& event, CView* view,
                                bool afterEqual, int* newIndex, const char* name);
    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    CModifyEvent(CStream* clip, int index, CStream* target, const CEvent& event, bool afterEqual, const char* name);
    bool Do(CView* view);
    // Takes the event at fromIndex of from out and puts event into to, at toIndex or, when that is
    // -1, at its time; false, changing nothing, when either step fails.
    bool Move(CStream* from, int fromIndex, CStream* to, int toIndex, const CEvent& event, int* placed);
    void Announce(CView* sender);

    int m_state = undoStateNew;
    CStream* m_clip;
    int m_index;
    CEvent m_old;
    CStream* m_target;
    int m_newIndex = -1;
    CEvent m_new;
    bool m_afterEqual;
    std::string m_name;
};

bool ModifyEventUndoable(CStream* clip, int index, CStream* target, const CEvent& event, CView* view,
                         bool afterEqual, int* newIndex, const char* name);
