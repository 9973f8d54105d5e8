/*
 * Inserts an entry into the song's tempo map and takes it out again by the index the insertion
 * gave. Do, Undo and Redo check m_state, change the map under a pause guard and then announce the
 * entry's tick to the views. AddTempoUndoable puts the action on the history only after Do
 * succeeded.
 */
#include "editing/AddTempo.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"

namespace {

void Announce(CSeq* song, CView* sender, intptr_t arg)
{
    if (ISongDocument* doc = ISongDocument::FromSong(song))
        doc->NotifyViews(sender, hintTempoMap, arg);
}

} // namespace

const char* CAddTempo::GetName()
{
    return GetResString(GetResourceModule(), 16985);
}

bool CAddTempo::Insert(CView* sender)
{
    {
        // The inner block ends the guard before the views are told, so the announcement runs
        // outside the pause.
        CEditPauseGuard guard(m_song);
        if (!m_song->GetTempoMap()->InsertEntry(m_entry, &m_index))
            return false;
        if (ISongDocument* doc = ISongDocument::FromSong(m_song))
            SendTempoIfSounding(doc->LiveSends(), *m_song->GetTempoMap(), m_index);
    }
    Announce(m_song, sender, m_entry.tick);
    m_state = undoStateDone;
    return true;
}

bool CAddTempo::Do()
{
    if (m_state != undoStateNew || IEditTransport::Get().IsRecording())
        return false;
    return Insert(m_view);
}

bool CAddTempo::Undo()
{
    if (m_state != undoStateDone)
        return false;
    {
        CEditPauseGuard guard(m_song);
        // m_index fits only while the map is as the insertion left it, so later tempo edits have
        // to be undone first.
        if (!m_song->GetTempoMap()->RemoveEntry(m_index))
            return false;
    }
    Announce(m_song, nullptr, m_entry.tick);
    m_state = undoStateUndone;
    return true;
}

bool CAddTempo::Redo()
{
    return m_state == undoStateUndone && Insert(nullptr);
}

bool AddTempoUndoable(CSeq* song, const TempoEntry& entry, CView* view)
{
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return false;
    auto* action = new CAddTempo(song, entry, view);
    if (!action->Do()) {
        delete action;
        return false;
    }
    return doc->GetUndoHistory().Push(action);
}
