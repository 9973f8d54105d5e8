/*
 * Asks for a bank and patch for the current track and stores the answer in one of two ways. Past
 * tick 0 it becomes a patch event inserted in the nearest clip; otherwise it is set on a copy of
 * the track that an undo step commits. The dialog is reached through a function pointer, so until
 * one is installed a call without its own chooser ends as a cancel.
 */
#include "editing/InsertBankPatch.h"

#include "editing/CmdSetTrackProperty.h"
#include "editing/EditMessages.h"
#include "editing/EnsureTrack.h"
#include "editing/InsertEvent.h"
#include "editing/Selection.h"
#include "editing/UndoDupeAndSwap.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

constexpr int kInsertBankPatchName = 16892;
constexpr int kBankPatchOutOfMemory = 17146;

EditPatchEventFn g_dialog = nullptr;

} // namespace

void InstallEditPatchEventDialog(EditPatchEventFn dialog)
{
    g_dialog = dialog;
}

bool EditPatchEventDlg(CSeq* song, int track, CEvent& patch, int focus)
{
    return song && song->GetTrack(track) && g_dialog && g_dialog(song, track, patch, focus);
}

bool InsertBankPatchChange(CSelection* selection, EditPatchEventFn chooser)
{
    CSeq* song = selection->GetSong();
    const int number = CurrentTrackOf(selection);
    CTrack* track = EnsureTrackWithStream(song, number);
    if (!track)
        return false;
    const int32_t now = song->GetNow();
    CEvent patch;
    patch.InitWithData(CEvent::Patch, -1, 0);
    patch.SetBank(-1);
    patch.SetPatch(0);
    patch.SetTime(now);
    // A chooser passed in replaces the installed dialog; either one returning false ends the
    // command without a message.
    if (chooser ? !chooser(song, number, patch, 0) : !EditPatchEventDlg(song, number, patch, 0))
        return false;
    if (now > 0) {
        CStream* clip = track->FindNearestClip(now);
        if (clip && InsertEventUndoable(clip, clip->FindTime(now), patch, nullptr))
            return true;
        // Reached both when no clip is found and when the insertion fails.
        EditWarning(kBankPatchOutOfMemory);
        return false;
    }
    CTrack* copy = nullptr;
    CUndoDupeAndSwap* step = CUndoDupeAndSwap::CreateForTrack(kInsertBankPatchName, selection, track, &copy);
    if (step && copy) {
        copy->SetBank(patch.GetBank());
        copy->SetPatch(patch.GetPatch());
        if (step->CommitAndPush())
            return true;
    }
    // After a successful commit the step is not deleted here; on failure it still belongs to this
    // function, and may be null.
    delete step;
    EditWarning(kBankPatchOutOfMemory);
    return false;
}
