/*
 * Opens or closes a row of the track grid by shifting track numbers, as one undo step. Each
 * command is carried out first and handed to the history afterwards. Deletion collects the kill
 * and the shift in a composite, so that a failure midway can roll back the steps already added.
 */
#include "editing/TrackRows.h"

#include "editing/CmdTrackKill.h"
#include "editing/CmdTrackShift.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"

ETrackRowResult InsertTrackRow(ISongDocument* document, int current)
{
    if (!document || !document->GetSong() || current < 0 || current > 255)
        return ETrackRowResult::Failed;
    auto* shift = new CCmdTrackShift(document, current, 1);
    // Asked before Do, so a full grid gives Refused with nothing changed.
    if (!shift->CanShift(current, 1)) {
        delete shift;
        return ETrackRowResult::Refused;
    }
    if (!shift->Do() || !document->GetUndoHistory().Push(shift)) {
        delete shift;
        return ETrackRowResult::Failed;
    }
    return ETrackRowResult::Done;
}

ETrackRowResult DeleteTrackRows(ISongDocument* document, CTrkEvtSelection* selection, int current)
{
    CSeq* song = document ? document->GetSong() : nullptr;
    if (!song || !selection || current < 0 || current > 255)
        return ETrackRowResult::Failed;
    auto* composite = new CUndoComposite(kDeleteTrackNameId);
    if (song->GetTrack(current)) {
        // The kill takes its targets from the selection, so the current track must join it first.
        selection->SelectTrack(current, true);
        auto* kill = new CCmdTrackKill;
        if (!kill->Execute(selection) || !kill->CanUndo() || !composite->Add(kill)) {
            delete kill;
            composite->Rollback();
            delete composite;
            return ETrackRowResult::Failed;
        }
        selection->SelectNone();
        if (CSelectionHolder* holder = document->GetSelectionHolder())
            holder->NotifyChanged(nullptr);
    }
    // With current 5, track 6 becomes 5, 7 becomes 6, and so on; the kill comes first to free row
    // 5.
    auto* shift = new CCmdTrackShift(document, current + 1, -1);
    if (!shift->Do() || !composite->Add(shift)) {
        delete shift;
        composite->Rollback();
        delete composite;
        return ETrackRowResult::Failed;
    }
    if (!document->GetUndoHistory().Push(composite)) {
        composite->Rollback();
        delete composite;
        return ETrackRowResult::Failed;
    }
    return ETrackRowResult::Done;
}
