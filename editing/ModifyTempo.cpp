/*
 * Replaces one entry of the song's tempo map. Do, Undo and Redo all go through Exchange, which
 * puts one stored entry in and saves the displaced one in the other, so m_old and m_new always
 * hold the two sides. ModifyTempoUndoable runs Do first and pushes only an action that succeeded.
 */
#include "editing/ModifyTempo.h"

#include <optional>

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"

const char* CModifyTempo::GetName()
{
    return GetResString(GetResourceModule(), 16986);
}

bool CModifyTempo::Exchange(const TempoEntry& entry, TempoEntry& kept, bool checkRecording, CView* sender)
{
    CTempoMap* map = m_song->GetTempoMap();
    if (m_index < 0 || m_index >= map->GetCount())
        return false;
    std::optional<CEditPauseGuard> guard;
    if (m_song->GetClock() != CSeq::Internal) {
        // Only Do asks for this check; Undo and Redo go ahead while recording.
        if (checkRecording && IEditTransport::Get().IsRecording())
            return false;
        guard.emplace(m_song);
    }
    TempoEntry previous = map->GetEntry(m_index);
    if (!map->SetEntry(m_index, entry, true))
        return false;
    if (ISongDocument* doc = ISongDocument::FromSong(m_song))
        SendTempoIfSounding(doc->LiveSends(), *map, m_index);
    // Stored only after SetEntry has succeeded, so a refused change leaves both kept entries
    // intact for another try.
    kept = previous;
    // Ends the pause before the views are notified, while the tempo above is sent with it still in
    // force.
    guard.reset();
    if (ISongDocument* doc = ISongDocument::FromSong(m_song))
        doc->NotifyViews(sender, hintTempoMap, -1);
    return true;
}

bool CModifyTempo::Do()
{
    if (m_state != undoStateNew || !Exchange(m_new, m_old, true, m_view))
        return false;
    m_state = undoStateDone;
    return true;
}

bool CModifyTempo::Undo()
{
    if (m_state != undoStateDone || !Exchange(m_old, m_new, false, nullptr))
        return false;
    m_state = undoStateUndone;
    return true;
}

bool CModifyTempo::Redo()
{
    if (m_state != undoStateUndone || !Exchange(m_new, m_old, false, nullptr))
        return false;
    m_state = undoStateDone;
    return true;
}

bool ModifyTempoUndoable(CSeq* song, int index, const TempoEntry& entry, CView* view)
{
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return false;
    auto* action = new CModifyTempo(song, index, entry, view);
    if (!action->Do()) {
        delete action;
        return false;
    }
    return doc->GetUndoHistory().Push(action);
}
