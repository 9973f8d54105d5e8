/*
 * Replaces one marker in the song's list and keeps both values for going back and forth. Create
 * carries the change out through Do, and ModifyMarkerUndoable pushes the finished action on the
 * document's history. Undo and Redo are the same Replace with the two markers exchanged, each
 * allowed only in the matching state.
 */
#include "editing/ModifyMarker.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/MarkerActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/MarkerList.h"
#include "song/Seq.h"

CModifyMarker* CModifyMarker::Create(CSeq* song, int index, const CMarker& marker, CView* view)
{
    auto* action = new CModifyMarker(song, index, marker);
    if (!action->Do(view)) {
        delete action;
        return nullptr;
    }
    return action;
}

const char* CModifyMarker::GetName()
{
    return GetResString(GetResourceModule(), 16883);
}

bool CModifyMarker::Do(CView* sender)
{
    CMarkerList* markers = m_song->GetMarkers();
    if (m_state != undoStateNew || m_index < 0 || m_index >= markers->GetCount())
        return false;
    // Copied before SetEntry overwrites it; Undo has no other source for the old marker.
    m_old = markers->GetEntry(m_index);
    if (!markers->SetEntry(m_index, m_new, true))
        return false;
    AnnounceMarkerChange(m_song, sender, -1);
    m_state = undoStateDone;
    return true;
}

bool CModifyMarker::Replace(const CMarker& from, const CMarker& to)
{
    CMarkerList* markers = m_song->GetMarkers();
    int index = m_index;
    // m_index is never updated after construction, so it is only a first guess, and the marker is
    // searched by value when another one stands there. Trying the index first also picks the right
    // one among equal markers.
    if (index < 0 || index >= markers->GetCount() || !(markers->GetEntry(index) == from))
        index = markers->Find(from);
    if (index < 0 || !markers->SetEntry(index, to, true))
        return false;
    AnnounceMarkerChange(m_song, nullptr, -1);
    return true;
}

bool CModifyMarker::Undo()
{
    if (m_state != undoStateDone || !Replace(m_new, m_old))
        return false;
    m_state = undoStateUndone;
    return true;
}

bool CModifyMarker::Redo()
{
    if (m_state != undoStateUndone || !Replace(m_old, m_new))
        return false;
    m_state = undoStateDone;
    return true;
}

bool ModifyMarkerUndoable(CSeq* song, int index, const CMarker& marker, CView* view)
{
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return false;
    CModifyMarker* action = CModifyMarker::Create(song, index, marker, view);
    return action && doc->GetUndoHistory().Push(action);
}
