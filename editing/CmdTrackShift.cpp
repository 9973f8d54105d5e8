/*
 * Renumbers all tracks from a given number on by one, and undoes this by the opposite shift
 * instead of keeping copies. Do, Undo and Redo all go through Shift, which checks the fit first
 * and changes nothing when it fails. Shift marks the action as done, and Undo then corrects that
 * to undone.
 */
#include "editing/CmdTrackShift.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <vector>

namespace {

// The song's tracks numbered first or more, in ascending number.
std::vector<CTrack*> TracksFrom(CSeq* song, int first)
{
    // The pointers are collected up front, so the caller's loop does not depend on the song's
    // track table while numbers change.
    std::vector<CTrack*> tracks;
    const auto& all = song->GetTracks();
    for (int i = 0; i < all.GetCount(); ++i)
        if (all.GetKeyAt(i) >= first)
            tracks.push_back(all.GetValueAt(i));
    return tracks;
}

} // namespace

bool CCmdTrackShift::CanShift(int first, int delta) const
{
    CSeq* song = m_document ? m_document->GetSong() : nullptr;
    if (!song || (delta != 1 && delta != -1))
        return false;
    const std::vector<CTrack*> tracks = TracksFrom(song, first);
    // With no track to move the shift counts as fitting, and Shift still tells the views.
    if (tracks.empty())
        return true;
    // Only the highest track can pass the limit: 254 may move to 255, but 255 may not move.
    if (delta > 0)
        return tracks.back()->GetNumber() + delta <= 255;
    // Closing a row: the row below the first must be free (and exist).
    return tracks.front()->GetNumber() + delta >= 0 && !song->GetTrack(first + delta);
}

bool CCmdTrackShift::Shift(int first, int delta)
{
    if (!CanShift(first, delta))
        return false;
    CSeq* song = m_document->GetSong();
    {
        CEditPauseGuard pause(song);
        std::vector<CTrack*> tracks = TracksFrom(song, first);
        // Walking away from the free end keeps every new number free.
        if (delta > 0)
            for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
                (*it)->SetNumber((*it)->GetNumber() + delta);
        else
            for (CTrack* track : tracks)
                track->SetNumber(track->GetNumber() + delta);
    }
    // Sent after the block above has closed, so the pause guard is already gone when the views
    // react.
    m_document->NotifyViews(nullptr, hintTracksShifted, MakeShiftHintArg(first, delta));
    m_state = undoStateDone;
    return true;
}

const char* CCmdTrackShift::GetName()
{
    return GetResString(GetResourceModule(), kNameId);
}

bool CCmdTrackShift::Undo()
{
    // The moved tracks now start at m_first + m_delta. An insert at 3 is undone by shifting from 4
    // down, which is refused if row 3 has been filled since.
    if (m_state != undoStateDone || !Shift(m_first + m_delta, -m_delta))
        return false;
    m_state = undoStateUndone;
    return true;
}

bool CCmdTrackShift::Redo()
{
    return m_state == undoStateUndone && Shift(m_first, m_delta);
}
