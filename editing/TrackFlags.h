// The direct flag toggles of the Track menu (Mute, Archive, Solo, Arm): they change the flags of
// the target tracks at once, without an undo step.
#pragma once

class CSelection;

enum ETrackFlag { trackFlagMute, trackFlagArchive, trackFlagSolo, trackFlagArm };

// Whether every target (a selected track or the current track) has the flag; false without one.
bool AllTargetTracksFlagged(CSelection* selection, ETrackFlag flag);
// Sets the flag on every target unless all have it, else clears it on all; hint 5 per track.
void ToggleTrackFlag(CSelection* selection, ETrackFlag flag);
// For the selected tracks: value -1 toggles each track's flag, else the flag becomes value == 0.
// True when a track changed. No hint, no undo step.
bool SetFlagOnSelectedTracks(CSelection* selection, ETrackFlag flag, int value);
