/*
 * Removes a marker from the song as an undoable step, keeping a copy to insert again. Create
 * performs the removal, so the history receives a finished step. Undo hands the copy back to the
 * list without an index, so Redo cannot rely on the old position and checks it against the copy
 * first.
 */
#include "editing/RemoveMarker.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/MarkerActions.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/MarkerList.h"
#include "song/Seq.h"

CRemoveMarker* CRemoveMarker::Create(CSeq* song, int index, CView* view)
{
    auto* action = new CRemoveMarker(song, index);
    if (!action->Do(view)) {
        delete action;
        return nullptr;
    }
    return action;
}

const char* CRemoveMarker::GetName()
{
    return GetResString(GetResourceModule(), 16988);
}

bool CRemoveMarker::Do(CView* sender)
{
    CMarkerList* markers = m_song->GetMarkers();
    if (m_index < 0 || m_index >= markers->GetCount())
        return false;
    // Copied before RemoveAt, since Undo has nothing else to restore from.
    m_marker = markers->GetEntry(m_index);
    markers->RemoveAt(m_index);
    AnnounceMarkerChange(m_song, sender, -1);
    m_state = undoStateDone;
    return true;
}

bool CRemoveMarker::Undo()
{
    // The state is tested first, so nothing is inserted twice; a refused insert leaves the step
    // still done.
    if (m_state != undoStateDone || !m_song->GetMarkers()->Insert(m_marker))
        return false;
    AnnounceMarkerChange(m_song, nullptr, -1);
    m_state = undoStateUndone;
    return true;
}

bool CRemoveMarker::Redo()
{
    if (m_state != undoStateUndone)
        return false;
    CMarkerList* markers = m_song->GetMarkers();
    int index = m_index;
    // The old index is only a first guess. If the marker was at 3 and entry 3 now differs, the
    // list is searched for an equal marker, so that another one is not removed by mistake.
    if (index < 0 || index >= markers->GetCount() || !(markers->GetEntry(index) == m_marker))
        index = markers->Find(m_marker);
    if (index < 0)
        return false;
    markers->RemoveAt(index);
    AnnounceMarkerChange(m_song, nullptr, -1);
    m_state = undoStateDone;
    return true;
}

bool RemoveMarkerUndoable(CSeq* song, int index, CView* view)
{
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return false;
    // A null action means the index was out of range and the song is unchanged, so nothing is
    // pushed.
    CRemoveMarker* action = CRemoveMarker::Create(song, index, view);
    return action && doc->GetUndoHistory().Push(action);
}
