// One undo step made of many performed actions (a drag over several events, a recording pass).
#pragma once

#include "QRVUtil/WArray.h"
#include "editing/UndoAction.h"

class CUndoComposite : public CUndoAction {
public:
    explicit CUndoComposite(int nameId) : m_nameId(nameId) {}
    ~CUndoComposite() override;

    bool Add(CUndoAction* action);
    // Undoes and deletes the actions, last first; for a gesture abandoned before the push.
    void Rollback();
    int GetCount() const { return m_actions.GetCount(); }

    const char* GetName() override;
    bool CanUndo() override { return !m_undone; }
    bool CanRedo() override { return m_undone; }
    // All or nothing: when one action refuses, the ones already stepped are stepped back, the
    // song is as it was and the answer is false.
    bool Undo() override;
    bool Redo() override;

private:
    bool m_undone = false;
    int m_nameId;
    CWArray<CUndoAction*> m_actions{16};
};
