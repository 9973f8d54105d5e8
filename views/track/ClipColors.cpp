#include "views/track/ClipColors.h"

#include "views/timeline/ScreenColors.h"

COLORREF GetClipScreenColor(int entry)
{
    // The clips pane draws its rules in the darker shade of the views' major rules.
    return GetScreenColor(entry == kColorRules ? kScreenMajorRules : entry);
}

COLORREF ResolveClipColor(int color, bool audioTrack)
{
    if (color != -1)
        return static_cast<COLORREF>(color) & 0xFFFFFF;
    return GetClipScreenColor(audioTrack ? kColorAudioClips : kColorMidiClips);
}
