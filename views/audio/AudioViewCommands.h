// The audio view's own command numbers that resources/commands.tsv does not name yet. They join
// that table (and this file goes) at the next change of the table that every library rebuilds
// for anyway; the names below say which line each becomes.
#pragma once

#include "resources/CommandIds.h"

struct AudioViewCommand {
    static constexpr int kSplitSelection = 32811;    // "Split Selection\nSplit Select [C]"
    static constexpr int kSnapZeroCrossing = 32817;  // "Snap to digital audio zero crossing\nSnap to Zero Crossing"
    static constexpr int kPickTracks = 32818;        // "Pick Tracks\nPickTracks [T]"
    static constexpr int kDisplayMbt = 32831;        // "Display Meas:Beat:Tick\nDisplay M:B:T [M]"
    static constexpr int kDisplaySmpte = 32832;      // "Display Hours:Minutes:Seconds:Frames\nDisplay H:M:S:F [H]"
    static constexpr int kDisplaySamples = 32833;    // "Display Samples\nDisplay Samples [A]"
    static constexpr int kAudioMeters = 32887;       // "Open the Audio Meters view\nAudio Meters view"
    static constexpr int kShowVolumeEnvelopes = 33210;
    static constexpr int kShowPanEnvelopes = 33211;
    static constexpr int kLabelsPercent = 33247;
    static constexpr int kLabelsDecibels = 33248;
    static constexpr int kLabelsSampleValues = 33249;
};

// Menu text and tip of a command: the table's, else ours for the commands above.
struct SAudioCommandText {
    const char* menu;
    const char* prompt;
};
SAudioCommandText AudioCommandText(int id);
