/*
 * Connects the copy, cut and paste commands to their option dialogs through hooks. Before a dialog
 * opens, its function works out which kinds of data the selection or the clipboard song holds and
 * passes them along with the caller's options. The result is true only for OK.
 */
#include "editing/dialogs/ClipboardDialogs.h"

#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdPaste.h"
#include "editing/EvtSel.h"
#include "editing/TrkEvtSelection.h"
#include "editing/dialogs/EditCopyDlg.h"
#include "editing/dialogs/EditCutDlg.h"
#include "editing/dialogs/EditPasteDlg.h"
#include "platform/ui/Wnd.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/Stream.h"

namespace {

SSelectionKinds KindsOf(CTrkEvtSelection* selection)
{
    SSelectionKinds kinds;
    kinds.events = SelectionHasEvents(selection);
    // Stops at the first clip that qualifies. The test is per clip: a clip with a non-empty
    // selection counts as soon as it holds an audio event, whether or not that event is the
    // selected one.
    for (int i = 0; i < selection->GetStreamCount() && !kinds.audio; ++i)
        kinds.audio = !selection->GetStreamSelAt(i)->IsEmpty() && selection->GetStreamAt(i)->GetAudioEventCount() > 0;
    kinds.tempo = selection->HasTempoInRange();
    kinds.meterKey = selection->HasMeterInRange();
    kinds.markers = selection->HasMarkerInRange();
    return kinds;
}

bool RunCopyDialog(CCmdCopyProps& options, CTrkEvtSelection* selection)
{
    CEditCopyDlg dialog(options, KindsOf(selection), nullptr);
    return dialog.DoModal() == IDOK;
}

bool RunCutDialog(CCmdCutOrDeleteProps& options, CTrkEvtSelection* selection, bool hasAudio, bool isCut)
{
    SSelectionKinds kinds = KindsOf(selection);
    // The command's own answer replaces the one KindsOf worked out from the clips.
    kinds.audio = hasAudio;
    CEditCutDlg dialog(options, kinds, isCut, nullptr);
    return dialog.DoModal() == IDOK;
}

bool RunPasteDialog(CPasteOptions& options, CSeq* song)
{
    CSeq* clipboard = CClipboardSong::Get().GetSong();
    SClipboardKinds kinds;
    // Without a clipboard song the track count and marker flag keep their defaults; the tempo and
    // meter flags below come from the clipboard object itself and need no song.
    if (clipboard) {
        kinds.tracks = clipboard->GetTracks().GetCount();
        kinds.markers = clipboard->GetMarkers()->GetCount() > 0;
    }
    kinds.tempo = CClipboardSong::Get().GetTempoIncluded();
    kinds.meterKey = CClipboardSong::Get().GetMeterKeyIncluded();
    CEditPasteDlg dialog(options, kinds, song, nullptr);
    return dialog.DoModal() == IDOK;
}

} // namespace

void InstallClipboardDialogs()
{
    CCmdCopy::SetDialogHook(RunCopyDialog);
    CCmdCutOrDelete::SetDialogHook(RunCutDialog);
    CCmdPaste::SetDialogHook(RunPasteDialog);
}
