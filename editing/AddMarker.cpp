/*
 * Adds a marker to a song as an undoable step. AddMarkerUndoable runs Do first and pushes the
 * action on the document's history only if that worked. m_state goes from new to done, then back
 * and forth between undone and done, and Do, Undo and Redo each refuse a call out of turn.
 */
#include "editing/AddMarker.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/MarkerActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/MarkerList.h"
#include "song/Seq.h"

const char* CAddMarker::GetName()
{
    return GetResString(GetResourceModule(), 16882);
}

bool CAddMarker::Insert(CView* sender)
{
    CMarkerList* markers = m_song->GetMarkers();
    if (!markers->Insert(m_marker))
        return false;
    markers->Sort();
    AnnounceMarkerChange(m_song, sender, markers->GetTime(m_marker));
    m_state = undoStateDone;
    return true;
}

bool CAddMarker::Do()
{
    return m_state == undoStateNew && Insert(m_view);
}

bool CAddMarker::Undo()
{
    if (m_state != undoStateDone)
        return false;
    CMarkerList* markers = m_song->GetMarkers();
    // The marker is looked up afresh, because sorting and other insertions can shift its position.
    int index = markers->Find(m_marker);
    if (index < 0)
        return false;
    // Taken before RemoveAt, so the announcement can still name the time.
    int32_t time = markers->GetTime(m_marker);
    markers->RemoveAt(index);
    AnnounceMarkerChange(m_song, nullptr, time);
    m_state = undoStateUndone;
    return true;
}

bool CAddMarker::Redo()
{
    return m_state == undoStateUndone && Insert(nullptr);
}

bool AddMarkerUndoable(CSeq* song, const CMarker& marker, CView* view)
{
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return false;
    auto* action = new CAddMarker(song, marker, view);
    if (!action->Do()) {
        delete action;
        return false;
    }
    return doc->GetUndoHistory().Push(action);
}
