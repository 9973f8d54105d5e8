#include "views/track/ClipColors.h"

COLORREF GetClipScreenColor(int entry)
{
    switch (entry) {
    case kColorWindowBackground: return GetSysColor(COLOR_WINDOW);
    case kColorWindowText: return GetSysColor(COLOR_WINDOWTEXT);
    case kColorRules: return GetSysColor(COLOR_BTNSHADOW);
    case kColorMidiClips: return RGB(160, 196, 236);
    case kColorAudioClips: return RGB(168, 220, 160);
    default: return GetSysColor(COLOR_WINDOW);
    }
}

COLORREF ResolveClipColor(int color, bool audioTrack)
{
    if (color != -1)
        return static_cast<COLORREF>(color) & 0xFFFFFF;
    return GetClipScreenColor(audioTrack ? kColorAudioClips : kColorMidiClips);
}
