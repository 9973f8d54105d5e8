// The update hints a document broadcasts to its views, with their arguments.
#pragma once

#include <cstdint>

enum EUpdateHint {
    hintMarkers = 0,        // markers, loop or punch region; -1
    hintTempoMap = 1,       // -1 or the changed entry's value
    hintMeterKeyMap = 2,    // -1
    hintTrackName = 4,      // track number or -1
    hintTracksChanged = 5,  // track number or -1 for all
    hintTrackOutput = 6,
    hintTrackBank = 7,
    hintTrackPatch = 8,
    hintTrackVolPan = 9,
    hintTrackKeyOffset = 10,
    hintSelection = 11,     // the selection summaries (previous, current)
    hintNow = 12,           // the new Now in ticks
    hintTrackReplaced = 13, // track number or -1 for all; its clips are sorted first
    hintTimebase = 14,      // never broadcast; the selection rescales on it
    hintClipLeaving = 15,   // the clip
    hintTrackLeaving = 16,  // its track number
    hintTracksShifted = 17, // signed shift in the high 16 bits, first track in the low 16 bits
    hintTracksRemapped = 18, // 256 signed 16-bit entries, old number to new
    hintCurrentTrack = 20,  // new track in the high 16 bits, previous in the low 16 bits
    hintMidiFx = 21,
    hintSetup = 22,
    hintAudioData = 23,
};

// Argument of hint 17.
inline intptr_t MakeShiftHintArg(int first, int shift)
{
    return static_cast<int32_t>((static_cast<uint32_t>(shift & 0xFFFF) << 16) | static_cast<uint32_t>(first & 0xFFFF));
}
