/*
 * Moves one recorded clip between the document's song and a scratch song, keeping its track number
 * so that it can find its way back. Undo also destroys the track the recording made if that leaves
 * it empty, and Redo makes it again under the same number. m_state changes only at the end of a
 * successful move, so a failed call can be repeated.
 */
#include "editing/UndoStepRecording.h"

#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

CUndoStepRecording::CUndoStepRecording(ISongDocument* document, CStream* clip, bool trackCreated)
    : m_document(document), m_clip(clip), m_trackCreated(trackCreated)
{
}

CUndoStepRecording::~CUndoStepRecording()
{
    if (m_scratch)
        CSeq::Destroy(m_scratch);
}

bool CUndoStepRecording::Undo()
{
    if (m_state != undoStateDone)
        return false;
    CSeq* song = m_document->GetSong();
    CTrack* track = m_clip->GetTrack();
    // The clip may have been moved out of the document's song by something else; undo then refuses
    // before touching anything.
    if (!song || track->GetSeq() != song)
        return false;
    CEditPauseGuard guard(song);
    if (!m_scratch && !(m_scratch = CSeq::Create()))
        return false;
    // Read before the move, since afterwards the clip's track is the scratch one.
    const int number = track->GetNumber();
    CTrack* holder = m_scratch->GetTrack(number);
    if (!holder && !(holder = CTrack::Create(m_scratch, number)))
        return false;
    if (CSelectionHolder* selections = m_document->GetSelectionHolder())
        selections->GetSelection()->DeselectStream(m_clip);
    m_document->NotifyViews(nullptr, hintClipLeaving, reinterpret_cast<intptr_t>(m_clip));
    m_clip->MoveToTrack(holder, true);
    m_document->NotifyViews(nullptr, hintTrackReplaced, number);
    // The track the recording made goes too, unless clips were put on it since: those stay.
    if (m_trackCreated && track->GetStreams().GetCount() == 0) {
        // Sent while the track still exists; the next call destroys it.
        m_document->NotifyViews(nullptr, hintTrackLeaving, number);
        CTrack::Destroy(track);
    }
    m_state = undoStateUndone;
    return true;
}

bool CUndoStepRecording::Redo()
{
    if (m_state != undoStateUndone)
        return false;
    CSeq* song = m_document->GetSong();
    if (!song)
        return false;
    CEditPauseGuard guard(song);
    // While undone, the clip sits on the scratch track, whose number equals that of the song track
    // it left, even if that one was destroyed.
    const int number = m_clip->GetTrack()->GetNumber();
    CTrack* track = song->GetTrack(number);
    // A missing track is made anew only if the recording created it in the first place; otherwise
    // redo fails and the clip stays in the scratch song.
    if (!track && (!m_trackCreated || !(track = CTrack::Create(song, number))))
        return false;
    m_clip->MoveToTrack(track, true);
    m_document->NotifyViews(nullptr, hintTrackReplaced, number);
    m_state = undoStateDone;
    return true;
}
