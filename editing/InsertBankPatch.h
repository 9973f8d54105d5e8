// Insert Bank/Patch Change: a bank and patch chosen for the current track at the song's Now, as
// one undo step; at tick 0 the track's initial bank and patch are set instead.
#pragma once

class CEvent;
class CSeq;
class CSelection;

// Lets the user choose bank-select method, bank and patch of a patch event for a track of the
// song; true on OK with the event updated. The instruments' dialogs install the chooser.
using EditPatchEventFn = bool (*)(CSeq* song, int track, CEvent& patch, int focus);
void InstallEditPatchEventDialog(EditPatchEventFn dialog);
// False (as Cancel) when the track does not exist or no chooser is installed.
bool EditPatchEventDlg(CSeq* song, int track, CEvent& patch, int focus);

// The command over the document's selection, through the installed chooser (or chooser, when
// given, which tools and tests use). False when nothing changed.
bool InsertBankPatchChange(CSelection* selection, EditPatchEventFn chooser = nullptr);
