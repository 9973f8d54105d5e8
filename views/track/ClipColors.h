// The screen colours the clips pane and the clip dialogs paint with, by entry of the screen-colour
// table, and the colour a clip shows when it keeps none of its own (-1).
#pragma once

#include "platform/ui/SysColor.h"

enum EClipScreenColor {
    kColorWindowBackground = 0,
    kColorWindowText = 1,
    kColorRules = 2,
    kColorMidiClips = 17,   // "Clips playing on MIDI ports"
    kColorAudioClips = 18,  // "Clips playing on Audio ports"
};

// The colour of an entry: the system colour it names or our own default.
COLORREF GetClipScreenColor(int entry);
// The clip's own colour, or for -1 the default of its track's kind.
COLORREF ResolveClipColor(int color, bool audioTrack);
