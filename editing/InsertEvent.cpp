/*
 * Inserts one event into a clip as an action that moves from new to done, then between undone and
 * done. Do and Redo share the same insertion, while Undo deletes at the same index. Each checks
 * the state first, so a call out of turn returns false and changes nothing. The helper at the end
 * runs the action before pushing it on the document's history.
 */
#include "editing/InsertEvent.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/EventActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Stream.h"

CInsertEvent::CInsertEvent(CStream* clip, int index, const CEvent& event, CView* view)
    : m_clip(clip), m_index(index), m_event(event), m_view(view)
{
}

CInsertEvent* CInsertEvent::Create(CStream* clip, int index, const CEvent& event, CView* view)
{
    auto* action = new CInsertEvent(clip, index, event, view);
    // The insertion happens here, so a caller gets either an action already done or null.
    if (!action->Do()) {
        delete action;
        return nullptr;
    }
    return action;
}

const char* CInsertEvent::GetName()
{
    return GetResString(GetResourceModule(), 16541);
}

bool CInsertEvent::Insert(CView* sender)
{
    bool audio = m_event.GetType() == CEvent::Audio;
    bool ok;
    if (audio) {
        // Audio events are inserted under the pause guard, whose scope closes before the change is
        // announced.
        CEditPauseGuard guard(m_clip->GetSeq());
        ok = m_clip->InsertEvents(m_index, m_event, 1);
    } else {
        ok = m_clip->InsertEvents(m_index, m_event, 1);
    }
    if (!ok)
        return false;
    AnnounceEventChange(m_clip, sender);
    // Set only after success: a failed Redo stays undone and can be tried again.
    m_state = undoStateDone;
    return true;
}

bool CInsertEvent::Do()
{
    return m_state == undoStateNew && Insert(m_view);
}

bool CInsertEvent::Undo()
{
    if (m_state != undoStateDone)
        return false;
    CEvent now;
    // Read before deleting, so a failure here leaves both clip and state as they were.
    if (!m_clip->GetEvent(now, m_index))
        return false;
    // Later in-place changes to the event survive a redo.
    m_event = now;
    bool ok;
    if (now.GetType() == CEvent::Audio) {
        CEditPauseGuard guard(m_clip->GetSeq());
        ok = m_clip->DeleteEvents(m_index, 1);
    } else {
        ok = m_clip->DeleteEvents(m_index, 1);
    }
    if (!ok)
        return false;
    AnnounceEventChange(m_clip, nullptr);
    m_state = undoStateUndone;
    return true;
}

bool CInsertEvent::Redo()
{
    // No view is named as the sender, unlike the first run, which passes the view given at
    // creation.
    return m_state == undoStateUndone && Insert(nullptr);
}

bool InsertEventUndoable(CStream* clip, int index, const CEvent& event, CView* view)
{
    // Without a document there is no history to take the change: nothing is changed.
    ISongDocument* doc = ISongDocument::FromSong(clip->GetSeq());
    if (!doc)
        return false;
    CInsertEvent* action = CInsertEvent::Create(clip, index, event, view);
    return action && doc->GetUndoHistory().Push(action);
}
