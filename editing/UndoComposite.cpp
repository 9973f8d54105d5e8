/*
 * Steps a group of actions as one: undo runs last to first and redo first to last, so each action
 * meets the state it expects. The composite owns its actions and deletes them on destruction or
 * rollback. One flag decides which direction is allowed.
 */
#include "editing/UndoComposite.h"

#include "QRVUtil/StringDictDict.h"

CUndoComposite::~CUndoComposite()
{
    for (int i = 0; i < m_actions.GetCount(); ++i)
        delete m_actions.GetAt(i);
}

bool CUndoComposite::Add(CUndoAction* action)
{
    m_actions.Add(action);
    return true;
}

void CUndoComposite::Rollback()
{
    for (int i = m_actions.GetCount() - 1; i >= 0; --i) {
        CUndoAction* action = m_actions.GetAt(i);
        action->Undo();
        delete action;
    }
    m_actions.RemoveAll();
}

const char* CUndoComposite::GetName()
{
    return GetResString(GetResourceModule(), m_nameId);
}

bool CUndoComposite::Undo()
{
    if (m_undone)
        return false;
    for (int i = m_actions.GetCount() - 1; i >= 0; --i) {
        if (m_actions.GetAt(i)->Undo())
            continue;
        // With four actions and a refusal at 1, actions 2 and 3 are redone in that order.
        for (int j = i + 1; j < m_actions.GetCount(); ++j)
            m_actions.GetAt(j)->Redo();
        return false;
    }
    m_undone = true;
    return true;
}

bool CUndoComposite::Redo()
{
    if (!m_undone)
        return false;
    for (int i = 0; i < m_actions.GetCount(); ++i) {
        if (m_actions.GetAt(i)->Redo())
            continue;
        for (int j = i - 1; j >= 0; --j)
            m_actions.GetAt(j)->Undo();
        return false;
    }
    m_undone = false;
    return true;
}
