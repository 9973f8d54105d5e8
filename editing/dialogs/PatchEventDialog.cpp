/*
 * Lets the user pick a bank-select method, bank and patch for an event, copying them into the
 * dialog before it opens and back into the event only on OK. Without a song or track it answers
 * false and shows nothing.
 */
#include "editing/dialogs/PatchEventDialog.h"

#include "instruments/dialogs/BankCombo.h"
#include "instruments/dialogs/BankPatchDlg.h"
#include "instruments/dialogs/BankSelMethodCombo.h"
#include "instruments/dialogs/PatchCombo.h"
#include "platform/ui/Window.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"

bool RunPatchEventDialog(CSeq* song, int number, CEvent& patch, int focus)
{
    CTrack* track = song ? song->GetTrack(number) : nullptr;
    if (!track)
        return false;
    CBankPatchDlg dlg(nullptr, focus);
    dlg.m_port = track->GetPort();
    // A negative track channel means the track sets none, so the event's own channel is used.
    dlg.m_channel = track->GetChannel() >= 0 ? track->GetChannel() : patch.GetChannel();
    dlg.m_pMethod->SetMethod(patch.GetBankMethod());
    dlg.m_pBank->SetBank(patch.GetBank());
    dlg.m_pPatch->SetPatch(patch.GetPatch());
    if (dlg.DoModal() != IDOK)
        return false;
    patch.SetBankMethod(dlg.m_pMethod->GetMethod());
    patch.SetBank(dlg.m_pBank->GetBank());
    patch.SetPatch(dlg.m_pPatch->GetPatch());
    return true;
}
