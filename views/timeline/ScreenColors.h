// The screen colours the time-based views paint with, by entry of the screen-colour table: the
// system colour an entry names or our own default. The one accessor every pane asks, so that a
// user's colour table can later take their place in one spot.
#pragma once

#include "platform/ui/SysColor.h"

enum EScreenColor {
    kScreenWindowBackground = 0,
    kScreenWindowText = 1,
    kScreenRules = 2,
    kScreenMajorRules = 3,
    kScreenEvents = 16,     // notes and other events
    kScreenMidiClips = 17,  // "Clips playing on MIDI ports"
    kScreenAudioClips = 18, // "Clips playing on Audio ports"
};

COLORREF GetScreenColor(int entry);
