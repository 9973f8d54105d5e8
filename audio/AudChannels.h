// The audio engine's outputs and inputs as the song model sees them (counts only until devices exist).
#pragma once

class CAudChannels {
public:
    static int GetOutputCount();
    static int GetInputCount();
    // Set by the device layer when it opens (and by tests).
    static void SetCounts(int outputs, int inputs);
};
