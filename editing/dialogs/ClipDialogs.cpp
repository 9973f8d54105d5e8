/*
 * Wraps three dialogs in functions that fit the hooks of the split, unlink and drag-and-drop code,
 * and registers them. The commands reach the dialogs only through these hooks, and each function
 * reports whether the user accepted.
 */
#include "editing/dialogs/ClipDialogs.h"

#include "editing/CmdSplitClips.h"
#include "editing/CmdUnlinkClips.h"
#include "editing/DragDropOptions.h"
#include "editing/dialogs/DragDropPropPage.h"
#include "editing/dialogs/SplitClipsDlg.h"
#include "editing/dialogs/UnlinkClipsDlg.h"
#include "platform/ui/Window.h"
#include "song/MarkerList.h"
#include "song/Seq.h"

namespace {

bool RunSplit(CCmdSplitClips::Props& options, CSeq* song)
{
    // The flag tells the dialog whether the song has markers; without a song it is false.
    CSplitClipsDlg dlg(options, song && song->GetMarkers()->GetCount() > 0);
    return dlg.DoModal() == IDOK;
}

bool RunUnlink(int& method)
{
    // One dialog for the run: its choice is the next one's starting value.
    static CUnlinkClipsDlg* dlg = new CUnlinkClipsDlg;
    // Set on each run, so the caller's value replaces whatever the kept dialog held from a
    // cancelled run.
    dlg->m_method.m_value = method;
    if (dlg->DoModal() != IDOK)
        return false;
    // Written back only after OK; cancelling leaves the caller's method as it was.
    method = dlg->m_method.m_value;
    return true;
}

bool AskDrop(CDragDropOptions& options, bool isCopy, bool transposing, bool hasAudio)
{
    return RunDragDropOptionsSheet(options, isCopy ? CDragDropPropPage::modeCopy : CDragDropPropPage::modeMove,
                                   transposing, hasAudio);
}

} // namespace

void InstallClipDialogs()
{
    CCmdSplitClips::SetDialogHook(RunSplit);
    CCmdUnlinkClips::SetDialogHook(RunUnlink);
    SetDragDropAskHook(AskDrop);
}
