/*
 * Deletes one event from a clip as an undoable step and restores it from a kept copy. Create does
 * the first deletion itself, so the action reaches the history already done; the state then makes
 * Undo and Redo alternate. Both act at the same index, which relies on the clip being back in the
 * matching state when they run.
 */
#include "editing/RemoveEvent.h"

#include <optional>

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/EventActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Stream.h"

CRemoveEvent* CRemoveEvent::Create(CStream* clip, int index, CView* view)
{
    auto* action = new CRemoveEvent(clip, index);
    if (!action->Remove(view)) {
        delete action;
        return nullptr;
    }
    return action;
}

const char* CRemoveEvent::GetName()
{
    return GetResString(GetResourceModule(), 16542);
}

bool CRemoveEvent::Remove(CView* sender)
{
    CEvent event;
    if (!m_clip->GetEvent(event, m_index))
        return false;
    // Made only for audio events, the guard lives until the function returns and so spans both the
    // deletion and the announcement.
    std::optional<CEditPauseGuard> guard;
    if (event.GetType() == CEvent::Audio)
        guard.emplace(m_clip->GetSeq());
    if (!m_clip->DeleteEvents(m_index, 1))
        return false;
    // The copy is kept only once the deletion has succeeded; Redo comes through here too and takes
    // it afresh.
    m_event = std::move(event);
    AnnounceEventChange(m_clip, sender);
    m_state = undoStateDone;
    return true;
}

bool CRemoveEvent::Undo()
{
    if (m_state != undoStateDone)
        return false;
    std::optional<CEditPauseGuard> guard;
    if (m_event.GetType() == CEvent::Audio)
        guard.emplace(m_clip->GetSeq());
    // A refused insert leaves the state as done, so Undo can be tried again.
    if (!m_clip->InsertEvents(m_index, m_event, 1))
        return false;
    AnnounceEventChange(m_clip, nullptr);
    m_state = undoStateUndone;
    return true;
}

bool CRemoveEvent::Redo()
{
    return m_state == undoStateUndone && Remove(nullptr);
}

bool RemoveEventUndoable(CStream* clip, int index, CView* view)
{
    // The document is looked up first, so that no event is deleted without a history to take the
    // step.
    ISongDocument* doc = ISongDocument::FromSong(clip->GetSeq());
    if (!doc)
        return false;
    CRemoveEvent* action = CRemoveEvent::Create(clip, index, view);
    return action && doc->GetUndoHistory().Push(action);
}
