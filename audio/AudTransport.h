// The audio engine's transport: the play document rendered inside the sequencer core's process
// cycle. A disk thread reads the clips a little ahead into lock-free rings (across loop wraps),
// the cycle mixes the rings into the outputs with each track's volume, pan and mix automation,
// and recording copies the armed inputs into rings that the disk thread writes to store files.
//
// The engine owns one transport with its channels (CEngine::GetAudioTransport); a tool or a test
// that runs the audio engine without the MIDI engine makes its own pair.
//
// Threads: the user-interface thread calls everything here; the process cycle runs OnCycle of
// the advise (GetCoreAdvise), which the core is handed; the disk thread is the transport's own.
// A play document is exchanged only while stopped.
#pragma once

#include <cstdint>
#include "audio/AudTrack.h"

#include <atomic>
#include <memory>

class CAudChannels;
class CAudDocument;
class CAudTrack;
class IAudCoreAdvise;
class IAudInsertSource;
class IAudProjectAdvise;

// The song's time for the audio clock: the transport asks the master where it is.
class CAudTimeMaster {
public:
    virtual int64_t GetTimeMasterSample(uint32_t param) = 0;

protected:
    ~CAudTimeMaster() = default;
};
// Told when the audio engine's position moves (a locate, a loop pass).
class CAudTimeAdvise {
public:
    virtual void OnAudioTime(int64_t sample, uint32_t param) = 0;

protected:
    ~CAudTimeAdvise() = default;
};

class CAudTransport final : public IAudTrackAdvise {
public:
    // The transport of these channels: it sets their counts when the ports are ready, records
    // their armed inputs and monitors them.
    explicit CAudTransport(CAudChannels& channels);
    // Closes the disk thread.
    ~CAudTransport();
    CAudTransport(const CAudTransport&) = delete;
    CAudTransport& operator=(const CAudTransport&) = delete;

    CAudChannels& GetChannels() const { return m_channels; }
    // What the sequencer core calls in its process cycle.
    IAudCoreAdvise* GetCoreAdvise();
    // Where the mixer takes the effects of tracks, buses and outputs from (AudInsert.h) when it
    // builds its play list, the live one or an offline mixdown's; null: no effects run.
    void SetInsertSource(IAudInsertSource* source);
    IAudInsertSource* GetInsertSource() const;
    // Told the project the program works on (AudProjectAdvise.h); null for none.
    void SetProjectAdvise(IAudProjectAdvise* advise);
    IAudProjectAdvise* GetProjectAdvise() const;
    // The ports asked of the core at its next open: stereo outputs, mono inputs.
    void SetWantedPorts(int stereoOutputs, int monoInputs);
    // Peak levels since the last call, in dB (-inf for silence): an output's side (2 x output,
    // + 1 for the right) and a mono input.
    double TakeOutputPeakDb(int side);
    double TakeInputPeakDb(int input);

    // The document that plays; null for none. False while playing.
    bool SetPlayDocument(CAudDocument* doc);
    CAudDocument* GetPlayDocument() const;
    void SetTimeMaster(CAudTimeMaster* master, uint32_t param);
    void SetTimeAdvise(CAudTimeAdvise* advise, uint32_t param);

    // Loop playback between samples from (included) and thru (excluded).
    void EnableLoopPlay(int64_t from, int64_t thru);
    void DisableLoopPlay();
    bool IsLoopPlayEnabled() const;

    // Where playback starts (while stopped); the position in samples while playing.
    bool SetPosition(int64_t sample);
    int64_t GetPosition() const;
    // Takes the play document's clips and mix automation as they are now and fills the rings
    // from the position; false without a play document or when the disk cannot keep up.
    bool PreRoll();
    // Playback begins with the core's next start, on its first frame.
    bool Start();
    bool Stop();
    bool IsPlaying() const;

    // Recording of the armed inputs while playing, within the punch window when one is set.
    // StopRecord and Stop return once the takes they end are with the channels as recorded clips.
    bool StartRecord();
    bool StopRecord();
    bool IsRecordEnabled() const;
    void EnableAutoPunch(int64_t in, int64_t out);
    void DisableAutoPunch();
    // Recording begins together with the next Start.
    bool BeginStartRecord();

    // Scrubbing while stopped: the play document heard around the position that ScrubTo moves,
    // faster or slower and either way as it moves (AudScrub.h); a new play document is taken at
    // once. False while playing or when out of memory. SetPosition jumps the scrub there and
    // GetPosition gives the position heard.
    bool EnableScrubbing(bool on);
    bool IsScrubbing() const;
    void ScrubTo(int64_t sample);
    // A muted track is heard while scrubbing when marked so (CAudTrack::SetScrubAudible).
    void OnTrackScrubAudible(const CAudTrack* track, bool audible) override;

    // The idle step while playing: 0 when the disk could not keep up since the last call (the
    // transport stops then, as for any pump failure), 1 otherwise.
    int PumpData();
    // Underruns since the engine opened.
    int64_t GetUnderrunCount() const;
    // The core's frame playback began at (the first frame of the start), -1 before any start.
    int64_t GetStartFrame() const;
    // Fills the rings now on the caller's thread (a clock that runs faster than real time).
    void FillNow();
    // Moves the position back (a loop pass of the time master), in samples.
    void LoopBack(int64_t samples);
    // The end of the play document's last clip, in samples.
    int64_t GetAudioDuration() const;
    bool IsMoreAudioRemaining() const;
    bool IsMoreVideoRemaining() const { return false; }
    int GetTracks() const;
    void SetSmpteFormat(int format);
    void SetSmpteOffset(int hours, int minutes, int seconds, int frames, int subframes);

    // A controller of a track of the play document changed live (volume 7, pan 10; send level
    // 91 and balance 94 of the aux bus numbered by the channel).
    void OnTrackController(CAudTrack* track, int channel, int controller, int value) override;
    // A controller of the engine's channels changed live: it becomes the play document's current
    // value; aux bus controllers (92, 93, 95, 96 on the bus's channel) and output volumes (40..55)
    // take effect at once, until the automation's next point of the same target.
    void OnChannelsController(int channel, int controller, int value);

    // A track's mute (or a solo's silencing) heard at once while the list plays or a scrub runs:
    // the engine's live send of a track's state. The track's stored mute is the song's, which
    // the next play list starts with.
    void OnTrackMute(const CAudTrack* track, bool mute);
    // While a console control is touched its live values rule over the automation of the same
    // target (a track's 7, 10, 91, 94; the engine's 40..55, 92, 93, 95, 96); released, the
    // automation takes over again at its next point.
    void HoldTrackController(const CAudTrack* track, int channel, int controller, bool hold);
    void HoldChannelsController(int channel, int controller, bool hold);

    // The sample rate of the device layer (0 without one).
    int GetDeviceRate() const override;
    // Input latency in frames, by which recorded audio is placed earlier: the device layer's
    // when its ports opened, and an input's own as the caller finds it before a recording.
    int GetCaptureLatency() const;
    void SetCaptureLatency(int input, int frames);
    // Whether recorded audio was lost since the last call (the capture could not keep up, or a
    // take could not be written: the disk full); clears it.
    bool TakeRecordLoss();

    // Closes the disk thread and forgets the document (the engine's close).
    void Shutdown();

    struct State;

private:
    friend class CAudChannels;
    CAudChannels& m_channels;
    std::unique_ptr<State> m_s;
    // The transport's, not the State's: an offline mixdown renders with a State of its own.
    std::atomic<IAudInsertSource*> m_insertSource{nullptr};
    std::atomic<IAudProjectAdvise*> m_projectAdvise{nullptr};
};
