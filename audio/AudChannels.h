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

    // The device layer's (and tests') side: a clip an input recorded, from a start sample, in a
    // loop pass (0 without a loop). The clip then belongs to the channels, kept until it is taken
    // even when the input was disarmed meanwhile (so that it is never lost unsaid); false (clip
    // destroyed) only when it could not be kept, or for no input of the engine.
    static bool AddRecordedEvent(int input, int64_t startSample, CAudEvent* event, int pass = 0);
    // Moves the input's recorded clips into the scratch track, their start samples into starts
    // and their loop passes into passes (same order); false when it recorded nothing.
    static bool GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts,
                                std::vector<int>* passes = nullptr);

    // Mixdown: what an output plays, its left and right sides captured as two mono clips of
    // 32-bit float store audio. Output -1 is the sum of every output, handed out as output 0's.
    // Real time: while enabled, every cycle that plays is captured (at the device's rate), the
    // disk thread writing it out; the clips are taken after playback stopped. Offline: the play
    // document (or the one given) is rendered from its start to the end of its audio with the
    // same mixer, faster than real time and without a device, at the document's rate.
    // Enabling starts a mix afresh (false: no such output, or no store file could be made, the
    // engine's error set); disabling drops what was not taken. Get*MixdownEvents hands the clips
    // over (the caller destroys them; both of duration 0 when nothing was captured, both null for
    // an output that was not enabled) and disables the output; false when the capture could not
    // keep up or be written.
    static bool IsMixdownSupported();
    static bool IsOfflineMixdownSupported();
    static bool EnableMixdown(int output, bool on);
    static bool GetMixdownEvents(int output, CAudEvent** left, CAudEvent** right);
    // A real-time mix takes what plays from where playback began to the end of the song's audio,
    // as an offline one renders it: true once every enabled output's mix reached that end (the
    // caller stops playback then), false while any goes on or none is enabled.
    static bool IsMixdownAtEnd();
    static bool EnableOfflineMixdown(int output, bool on);
    // Renders the outputs enabled offline (none: nothing to do, true); false without a document,
    // on a cancel (error 4) or a failed write.
    static bool DoOfflineMixdown(class CAudDocument* doc = nullptr);
    static bool GetOfflineMixdownEvents(int output, CAudEvent** left, CAudEvent** right);
};
