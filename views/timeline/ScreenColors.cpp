/*
 * Turns a screen-colour entry into a COLORREF, from the system colours or a fixed RGB value; an
 * entry without its own case gets the window background.
 */
#include "views/timeline/ScreenColors.h"

COLORREF GetScreenColor(int entry)
{
    switch (entry) {
    case kScreenWindowBackground: return GetSysColor(COLOR_WINDOW);
    case kScreenWindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case kScreenRules: return RGB(208, 208, 208);
    case kScreenMajorRules: return GetSysColor(COLOR_BTNSHADOW);
    case kScreenEvents: return RGB(96, 160, 232);
    case kScreenMidiClips: return RGB(160, 196, 236);
    case kScreenAudioClips: return RGB(168, 220, 160);
    default: return GetSysColor(COLOR_WINDOW);
    }
}
