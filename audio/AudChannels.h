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
    // Input monitoring: while it is on and the transport stands, every armed input with an output
    // plays on both sides of that output (set after arming; disarming clears it). The process
    // cycle reads these without locks.
    static void SetInputMonitorOutput(int input, int output);
    static int GetInputMonitorOutput(int input);
    static void EnableInputMonitor(bool on);
    static bool IsInputMonitorEnabled();

    // The console's view of the outputs: one main bus per stereo output, named as the output;
    // meters are the outputs' sides (2 x bus, + 1 for the right) and the mono inputs. Get*Meters
    // fill one float per meter with the peak in dB since the last read (-inf for silence).
    static int GetMainBusCount();
    static std::string GetMainBusDescription(int bus);
    static int GetOutputMeterCount();
    static int GetInputMeterCount();
    static void GetOutputMeters(float* db);
    static void GetInputMeters(float* db);

    // The device layer's (and tests') side: a clip an armed input recorded, from a start sample.
    // The clip then belongs to the channels; false (clip destroyed) when the input is not armed.
    static bool AddRecordedEvent(int input, int64_t startSample, CAudEvent* event);
    // Moves the input's recorded clips into the scratch track, their start samples into starts
    // (same order); false when it recorded nothing.
    static bool GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts);
};
