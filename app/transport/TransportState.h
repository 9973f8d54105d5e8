// What the program knows of its transport beside the engine: whether it runs and records (as the
// commands started it), the record mode and punch points, and where loop passes go. Every part
// of the shell that asks whether a song plays reads it; none of it is saved but loopRecToTracks.
#pragma once

#include <cstdint>

struct STransportState {
    int32_t transportRunning = 0;  // from a successful start of playback until it stops
    int32_t recording = 0;         // while Record is on
    int32_t panelRecording = 0;    // a panel records widget movements (shown on Record only)
    int32_t overwriteMode = 0;     // Overwrite (Replace)
    int32_t autoPunch = 0;         // Auto Punch (Replace); wins over overwriteMode
    int32_t punchIn = 0;           // ticks
    int32_t punchOut = 0;          // ticks, inclusive
    int32_t loopRecToTracks = 0;   // loop passes into separate tracks (1) or one track (0)

    bool IsOverwrite() const { return overwriteMode && !autoPunch; }
};
