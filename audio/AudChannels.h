// The audio engine's outputs and inputs as the song model sees them (counts only until devices exist).
// One set of channels belongs to each audio transport: the engine owns both (CEngine), a tool or
// a test that runs the audio engine alone makes its own pair.
//
// Threads: the user-interface thread calls everything here; the process cycle reads the input
// monitor's routes (lock-free), the disk thread hands recorded clips in (under the record lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudDocument;
class CAudEvent;
class CAudTrack;
class CAudTransport;
class IMidiOutPorts;

class CAudChannels {
public:
    CAudChannels();
    ~CAudChannels();
    CAudChannels(const CAudChannels&) = delete;
    CAudChannels& operator=(const CAudChannels&) = delete;

    // Whether the audio engine of these channels is open (AudOpen until AudClose): the channels'
    // rather than the process's, since each engine opens its own.
    void SetOpen(bool open);
    bool IsOpen() const;
    // The program's MIDI outputs as the open audio engine sees them; null for none.
    void SetMidiOutPorts(IMidiOutPorts* ports);
    IMidiOutPorts* GetMidiOutPorts() const;

    int GetOutputCount() const;
    int GetInputCount() const;
    // Whether the audio engine is open with outputs to play on.
    bool IsHardwareInstalled() const;
    // "Audio N" for an output of the engine, "" for none.
    std::string GetOutputDescription(int channel) const;
    // Set by the device layer when it opens (and by tests).
    void SetCounts(int outputs, int inputs);
    std::string GetInputDescription(int input) const;
    // Puts the outputs' controllers back to their defaults (the panic reset); counted, so that
    // the reset can be seen to have happened.
    void ResetControllers();
    int GetControllerResetCount() const;

    // Recording. An armed input records for the track it was armed for; what it recorded stays
    // in memory until it is taken.
    bool ArmRecord(int input, int track, bool on);
    bool IsArmedForRecord(int input) const;
    // Input monitoring: while it is on and the transport stands, every armed input with an output
    // plays on both sides of that output (set after arming; disarming clears it). The process
    // cycle reads these without locks.
    void SetInputMonitorOutput(int input, int output);
    int GetInputMonitorOutput(int input) const;
    void EnableInputMonitor(bool on);
    bool IsInputMonitorEnabled() const;

    // The console's view of the outputs: one main bus per stereo output, named as the output;
    // meters are the outputs' sides (2 x bus, + 1 for the right) and the mono inputs. Get*Meters
    // fill one float per meter with the peak in dB since the last read (-inf for silence).
    int GetMainBusCount() const;
    std::string GetMainBusDescription(int bus) const;
    int GetOutputMeterCount() const;
    int GetInputMeterCount() const;
    void GetOutputMeters(float* db);
    void GetInputMeters(float* db);

    // The device layer's (and tests') side: a clip an input recorded, from a start sample, in a
    // loop pass (0 without a loop). The clip then belongs to the channels, kept until it is taken
    // even when the input was disarmed meanwhile (so that it is never lost unsaid); false (clip
    // destroyed) only when it could not be kept, or for no input of the engine.
    bool AddRecordedEvent(int input, int64_t startSample, CAudEvent* event, int pass = 0);
    // Moves the input's recorded clips into the scratch track, their start samples into starts
    // and their loop passes into passes (same order); false when it recorded nothing.
    bool GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts,
                                std::vector<int>* passes = nullptr);

    // Mixdown: what an output plays, its left and right sides captured as two mono clips of
    // 32-bit float store audio. Output -1 is the sum of every output, handed out as output 0's.
    // Real time: while enabled, every cycle that plays is captured (at the device's rate), the
    // disk thread writing it out; the clips are taken after playback stopped. Offline: the play
    // document (or the one given) is rendered from its start to the end of its audio with the
    // same mixer, faster than real time and without a device, at the document's rate.
    // Enabling starts a mix afresh (false: no such output, or no store file could be made, the
    // engine's error set); disabling drops what was not taken. Get*MixdownEvents hands the clips
    // over (the caller destroys them, with CAudEvent::DestroyWithStoreFiles when it keeps no clip
    // of them; both of duration 0 when nothing was captured, both null for an output that was not
    // enabled) and disables the output; false when the capture could not
    // keep up or be written.
    bool IsMixdownSupported() const;
    bool IsOfflineMixdownSupported() const;
    bool EnableMixdown(int output, bool on);
    bool GetMixdownEvents(int output, CAudEvent** left, CAudEvent** right);
    // A real-time mix takes what plays from where playback began to the end of the song's audio,
    // as an offline one renders it: true once every enabled output's mix reached that end (the
    // caller stops playback then), false while any goes on or none is enabled.
    bool IsMixdownAtEnd();
    bool EnableOfflineMixdown(int output, bool on);
    // Renders the outputs enabled offline (none: nothing to do, true); false without a document,
    // on a cancel (error 4) or a failed write.
    bool DoOfflineMixdown(CAudDocument* doc = nullptr);
    bool GetOfflineMixdownEvents(int output, CAudEvent** left, CAudEvent** right);

private:
    friend class CAudTransport;
    struct State;
    std::unique_ptr<State> m_s;
    // The transport made on these channels (its meters and mixdown); null until one is.
    CAudTransport* m_transport = nullptr;
};
