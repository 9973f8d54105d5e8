/*
 * Changes one event and keeps both versions, so the change can be taken back and repeated.
 * ModifyEventUndoable has Create build the action and carry it out at once, then pushes it on the
 * history of the song's document. An event that keeps its clip and time is overwritten; otherwise
 * Move takes it out and inserts it anew. Undo and Redo reuse the indexes stored by Do, so the
 * clips must be as the preceding step left them.
 */
#include "editing/ModifyEvent.h"

#include <optional>

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/EventActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Stream.h"

CModifyEvent::CModifyEvent(CStream* clip, int index, CStream* target, const CEvent& event, bool afterEqual,
                           const char* name)
    : m_clip(clip), m_index(index), m_target(target ? target : clip), m_new(event), m_afterEqual(afterEqual),
      m_name(name ? name : "")
{
}

CModifyEvent* CModifyEvent::Create(CStream* clip, int index, CStream* target, const CEvent& event, CView* view,
                                   bool afterEqual, int* newIndex, const char* name)
{
    auto* action = new CModifyEvent(clip, index, target, event, afterEqual, name);
    if (!action->Do(view)) {
        delete action;
        return nullptr;
    }
    if (newIndex)
        *newIndex = action->m_newIndex;
    return action;
}

const char* CModifyEvent::GetName()
{
    return m_name.empty() ? GetResString(GetResourceModule(), 16624) : m_name.c_str();
}

bool CModifyEvent::Move(CStream* from, int fromIndex, CStream* to, int toIndex, const CEvent& event, int* placed)
{
    CEvent removed;
    if (!from->GetEvent(removed, fromIndex) || !from->DeleteEvents(fromIndex, 1))
        return false;
    // Looked up after the deletion, so within one clip the index counts the events without the old
    // one. Undo and Redo delete first as well, which keeps the stored indexes valid for them.
    if (toIndex < 0)
        toIndex = m_afterEqual ? to->FindTimeAfter(event.GetTime()) : to->FindTime(event.GetTime());
    if (to->InsertEvents(toIndex, event, 1)) {
        if (placed)
            *placed = toIndex;
        return true;
    }
    // The insert failed: the removed event goes back where it was, so the event is never lost.
    from->InsertEvents(fromIndex, removed, 1);
    return false;
}

void CModifyEvent::Announce(CView* sender)
{
    AnnounceEventChange(m_clip, sender);
    if (m_target != m_clip)
        AnnounceEventChange(m_target, nullptr);
}

bool CModifyEvent::Do(CView* view)
{
    if (m_state != undoStateNew || !m_clip->GetEvent(m_old, m_index))
        return false;
    std::optional<CEditPauseGuard> guard;
    // Only an audio event that changes its time needs the pause. The optional keeps the guard
    // alive until the function returns, past the announcement.
    if (m_old.GetType() == CEvent::Audio && m_old.GetTime() != m_new.GetTime())
        guard.emplace(m_clip->GetSeq());
    if (m_target == m_clip && m_new.GetTime() == m_old.GetTime()) {
        if (!m_clip->SetEvent(m_index, m_new))
            return false;
        m_newIndex = m_index;
    } else if (!Move(m_clip, m_index, m_target, -1, m_new, &m_newIndex)) {
        return false;
    }
    Announce(view);
    m_state = undoStateDone;
    return true;
}

bool CModifyEvent::Undo()
{
    if (m_state != undoStateDone)
        return false;
    std::optional<CEditPauseGuard> guard;
    if (m_old.GetType() == CEvent::Audio && m_old.GetTime() != m_new.GetTime())
        guard.emplace(m_clip->GetSeq());
    // Equal indexes also cover an event retimed without passing a neighbour: one moved from 10 to
    // 12 between events at 0 and 20 keeps index 1 and is overwritten here, though Do went through
    // Move.
    if (m_target == m_clip && m_newIndex == m_index) {
        if (!m_clip->SetEvent(m_index, m_old))
            return false;
    } else if (!Move(m_target, m_newIndex, m_clip, m_index, m_old, nullptr)) {
        return false;
    }
    Announce(nullptr);
    m_state = undoStateUndone;
    return true;
}

bool CModifyEvent::Redo()
{
    if (m_state != undoStateUndone)
        return false;
    std::optional<CEditPauseGuard> guard;
    if (m_old.GetType() == CEvent::Audio && m_old.GetTime() != m_new.GetTime())
        guard.emplace(m_clip->GetSeq());
    if (m_target == m_clip && m_newIndex == m_index) {
        if (!m_clip->SetEvent(m_index, m_new))
            return false;
    } else if (!Move(m_clip, m_index, m_target, m_newIndex, m_new, nullptr)) {
        return false;
    }
    Announce(nullptr);
    m_state = undoStateDone;
    return true;
}

bool ModifyEventUndoable(CStream* clip, int index, CStream* target, const CEvent& event, CView* view,
                         bool afterEqual, int* newIndex, const char* name)
{
    // The document is looked up before anything changes, so an event of a song without one is left
    // alone.
    ISongDocument* doc = ISongDocument::FromSong(clip->GetSeq());
    if (!doc)
        return false;
    CModifyEvent* action = CModifyEvent::Create(clip, index, target, event, view, afterEqual, newIndex, name);
    return action && doc->GetUndoHistory().Push(action);
}
