// The time-based views' names for the entries of the program's screen-colour table
// (ui/ScreenColors.h), which the user edits in "Colors".
#pragma once

#include "ui/ScreenColors.h"

enum : int {
    kScreenWindowBackground = scWindowBackground,
    kScreenWindowText = scWindowText,
    kScreenRules = scRules,
    kScreenMajorRules = scMajorRules,
    kScreenEvents = scEvents,          // notes and other events
    kScreenMidiClips = scMidiClips,    // "Clips playing on MIDI ports"
    kScreenAudioClips = scAudioClips,  // "Clips playing on Audio ports"
};
