/*
 * Clones the current track to another track number as one undo step. CloneCurrentTrack chooses the
 * route: properties for an existing track go through a duplicate that is swapped in, and a free
 * number gets a CCloneTrack action. That action builds the clone in a scratch song and moves it
 * over when complete; Undo destroys the clone, and Redo makes a new one from the source track,
 * which must still exist then.
 */
#include "editing/CloneTrack.h"

#include "editing/CommandText.h"
#include "editing/EditMessages.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

constexpr int kCloneOutOfMemory = 17146;

} // namespace

CCloneTrack::CCloneTrack(ISongDocument* document, int destination, CTrack* source, bool events, bool properties)
    : m_document(document), m_destination(destination), m_source(source), m_events(events), m_properties(properties)
{
}

const char* CCloneTrack::GetName()
{
    return GetCommandMenuText(kCommandId);
}

bool CCloneTrack::Do()
{
    CSeq* song = m_document->GetSong();
    // The number must be free, on Redo as well; otherwise nothing is touched and no warning
    // appears.
    if (song->GetTrack(m_destination))
        return false;
    CEditPauseGuard guard(song);
    CSeq* scratch = CSeq::Create();
    if (!scratch) {
        EditWarning(kCloneOutOfMemory);
        return false;
    }
    scratch->BorrowTempoMap(song->GetTempoMap());
    CTrack* clone = CTrack::Clone(m_source, scratch, m_events ? CTrack::LinkedClips : CTrack::NoClips, m_properties);
    // The steps stop at the first failure. Moving comes last, so the song does not receive a clone
    // without its number.
    bool ok = clone && clone->SetNumber(m_destination) && clone->MoveToSong(song);
    if (!ok && clone)
        CTrack::Destroy(clone);
    CSeq::Destroy(scratch); // the borrowed tempo map stays the song's
    if (!ok) {
        EditWarning(kCloneOutOfMemory);
        return false;
    }
    m_document->NotifyViews(nullptr, hintTrackReplaced, m_destination);
    m_state = undoStateDone;
    return true;
}

bool CCloneTrack::Undo()
{
    CSeq* song = m_document->GetSong();
    CTrack* track = song->GetTrack(m_destination);
    if (!track)
        return false;
    CEditPauseGuard guard(song);
    // Views are told while the track still exists, so they can let go of it before it is
    // destroyed.
    m_document->NotifyViews(nullptr, hintTrackLeaving, m_destination);
    CTrack::Destroy(track);
    m_state = undoStateUndone;
    return true;
}

bool CloneCurrentTrack(ISongDocument* document, bool events, bool properties, int destination)
{
    if (!document || destination < 0 || destination > 255 || (!events && !properties))
        return false;
    CSeq* song = document->GetSong();
    CTrack* existing = song->GetTrack(destination);
    // Only properties may go to an existing track, since cloned events would have to mix with its
    // own.
    if (events && existing) {
        EditWarning(CCloneTrack::kNonEmptyTrack);
        return false;
    }
    CTrack* source = song->GetTrack(document->GetCurrentTrack());
    if (!source)
        return false;
    if (existing) {
        // Properties only, onto an existing track: a dupe-and-swap of that track.
        CTrack* copy = nullptr;
        CSelection* selection = document->GetSelectionHolder()->GetSelection();
        CUndoDupeAndSwap* step = CUndoDupeAndSwap::CreateForTrack(CCloneTrack::kCommandId, selection, existing, &copy);
        if (step && copy) {
            source->CopyProperties(copy);
            if (step->CommitAndPush()) {
                document->NotifyViews(nullptr, hintTrackOutput, destination);
                document->NotifyViews(nullptr, hintTrackVolPan, destination);
                document->NotifyViews(nullptr, hintTrackReplaced, destination);
                return true;
            }
        }
        // Reached when the step could not be made or not be pushed. It is still owned here then;
        // after a successful push it is not deleted.
        delete step;
        EditWarning(kCloneOutOfMemory);
        return false;
    }
    auto* action = new CCloneTrack(document, destination, source, events, properties);
    if (!action->Do()) {
        delete action;
        return false;
    }
    // If the history does not take the action, the clone is removed again before the action is
    // deleted, so no track stays behind that Undo could not reach.
    if (!document->GetUndoHistory().Push(action)) {
        action->Undo();
        delete action;
        EditWarning(kCloneOutOfMemory);
        return false;
    }
    if (properties) {
        document->NotifyViews(nullptr, hintTrackOutput, destination);
        document->NotifyViews(nullptr, hintTrackVolPan, destination);
    }
    document->NotifyViews(nullptr, hintTrackReplaced, destination);
    return true;
}

int ProposedCloneDestination(ISongDocument* document)
{
    // The search runs on zero-based numbers and the result is one-based. With current track 2,
    // track 3 taken and 4 free, n stops at 4 and 5 is returned. CloneCurrentTrack takes the
    // zero-based number, one less.
    CSeq* song = document->GetSong();
    int n = document->GetCurrentTrack() + 1;
    while (n < 255 && song->GetTrack(n))
        ++n;
    return n + 1;
}
