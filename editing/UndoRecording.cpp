/*
 * Undoes a recording by moving its clips to a private holding song instead of deleting them, and
 * redoes it by moving them back. The holding track carries the same number as the song track,
 * which is how Redo knows where each clip belongs. A clip's current song tells whether it has been
 * moved yet, so a pass that stopped halfway can be run again.
 */
#include "editing/UndoRecording.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

CUndoRecording::CUndoRecording(ISongDocument* document, const CSet<CStream*>& clips) : m_document(document)
{
    // The set is copied, so later changes to the caller's set do not alter this step.
    for (int i = 0; i < clips.GetCount(); ++i)
        m_clips.Add(clips.GetAt(i), false);
}

CUndoRecording::~CUndoRecording()
{
    if (m_holding)
        CSeq::Destroy(m_holding);
}

const char* CUndoRecording::GetName()
{
    return GetResString(GetResourceModule(), 17198);
}

bool CUndoRecording::Undo()
{
    if (m_undone)
        return false;
    CSeq* song = m_document->GetSong();
    CEditPauseGuard guard(song);
    // Made on the first undo and kept for later ones; the destructor destroys it.
    if (!m_holding && !(m_holding = CSeq::Create()))
        return false;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetAt(i);
        if (clip->GetSeq() != song)
            continue; // parked by an earlier, partly failed undo
        int number = clip->GetTrack()->GetNumber();
        CTrack* holder = m_holding->GetTrack(number);
        if (!holder && !(holder = CTrack::Create(m_holding, number)))
            return false;
        // The selection and the views are told while the clip is still in the song, before its
        // track changes.
        if (CSelectionHolder* selections = m_document->GetSelectionHolder())
            selections->GetSelection()->DeselectStream(clip);
        m_document->NotifyViews(nullptr, hintClipLeaving, reinterpret_cast<intptr_t>(clip));
        clip->MoveToTrack(holder, true);
        m_document->NotifyViews(nullptr, hintTrackReplaced, number);
    }
    // Reached only when the loop got through all clips. After an early return the step still
    // counts as done, and the next Undo skips the clips already parked.
    m_undone = true;
    return true;
}

bool CUndoRecording::Redo()
{
    if (!m_undone || !m_holding)
        return false;
    CSeq* song = m_document->GetSong();
    CEditPauseGuard guard(song);
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetAt(i);
        // Already in the song, either put back by a Redo that stopped early or never taken out.
        if (clip->GetSeq() == song)
            continue;
        int number = clip->GetTrack()->GetNumber();
        CTrack* track = song->GetTrack(number);
        // Redo does not create tracks: if the song has no track of this number, the step stays
        // undone with the remaining clips parked.
        if (!track)
            return false;
        clip->MoveToTrack(track, true);
        m_document->NotifyViews(nullptr, hintTrackReplaced, number);
    }
    m_undone = false;
    return true;
}
