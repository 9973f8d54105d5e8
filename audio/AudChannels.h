// The audio engine's outputs and inputs as the song model sees them (counts only until devices exist).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAudEvent;
class CAudTrack;

class CAudChannels {
public:
    static int GetOutputCount();
    static int GetInputCount();
    // Set by the device layer when it opens (and by tests).
    static void SetCounts(int outputs, int inputs);
    static std::string GetInputDescription(int input);
    // Puts the outputs' controllers back to their defaults (the panic reset); counted, so that
    // the reset can be seen to have happened.
    static void ResetControllers();
    static int GetControllerResetCount();

    // Recording. An armed input records for the track it was armed for; what it recorded stays
    // in memory until it is taken.
    static bool ArmRecord(int input, int track, bool on);
    static bool IsArmedForRecord(int input);
    // The device layer's (and tests') side: a clip an armed input recorded, from a start sample.
    // The clip then belongs to the channels; false (clip destroyed) when the input is not armed.
    static bool AddRecordedEvent(int input, int64_t startSample, CAudEvent* event);
    // Moves the input's recorded clips into the scratch track, their start samples into starts
    // (same order); false when it recorded nothing.
    static bool GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts);
};
