// The bank/patch choice of Insert Bank/Patch Change through the instruments' Bank/Patch Change
// dialog: for the track's port and channel, pre-set with the event's method, bank and patch.
#pragma once

class CEvent;
class CSeq;

// True on OK with the event's bank-select method, bank and patch replaced.
bool RunPatchEventDialog(CSeq* song, int track, CEvent& patch, int focus);
