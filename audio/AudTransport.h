// The audio engine's transport: the play document rendered inside the sequencer core's process
// cycle. A disk thread reads the clips a little ahead into lock-free rings (across loop wraps),
// the cycle mixes the rings into the outputs with each track's volume, pan and mix automation,
// and recording copies the armed inputs into rings that the disk thread writes to store files.
//
// Threads: the user-interface thread calls everything here; the process cycle runs OnCycle of
// the advise (AudGetCoreAdvise); the disk thread is the engine's own. A play document is
// exchanged only while stopped.
#pragma once

#include <cstdint>

class CAudDocument;
class CAudTrack;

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

class CAudTransport {
public:
    // The document that plays; null for none. False while playing.
    static bool SetPlayDocument(CAudDocument* doc);
    static CAudDocument* GetPlayDocument();
    static void SetTimeMaster(CAudTimeMaster* master, uint32_t param);
    static void SetTimeAdvise(CAudTimeAdvise* advise, uint32_t param);

    // Loop playback between samples from (included) and thru (excluded).
    static void EnableLoopPlay(int64_t from, int64_t thru);
    static void DisableLoopPlay();
    static bool IsLoopPlayEnabled();

    // Where playback starts (while stopped); the position in samples while playing.
    static bool SetPosition(int64_t sample);
    static int64_t GetPosition();
    // Takes the play document's clips and mix automation as they are now and fills the rings
    // from the position; false without a play document or when the disk cannot keep up.
    static bool PreRoll();
    // Playback begins with the core's next start, on its first frame.
    static bool Start();
    static bool Stop();
    static bool IsPlaying();

    // Recording of the armed inputs while playing, within the punch window when one is set.
    // StopRecord and Stop return once the takes they end are with CAudChannels as recorded clips.
    static bool StartRecord();
    static bool StopRecord();
    static bool IsRecordEnabled();
    static void EnableAutoPunch(int64_t in, int64_t out);
    static void DisableAutoPunch();
    // Recording begins together with the next Start.
    static bool BeginStartRecord();

    // Scrubbing while stopped: the play document heard around the position that ScrubTo moves,
    // faster or slower and either way as it moves (AudScrub.h); a new play document is taken at
    // once. False while playing or when out of memory. SetPosition jumps the scrub there and
    // GetPosition gives the position heard.
    static bool EnableScrubbing(bool on);
    static bool IsScrubbing();
    static void ScrubTo(int64_t sample);
    // A muted track is heard while scrubbing when marked so (CAudTrack::SetScrubAudible).
    static void OnTrackScrubAudible(const CAudTrack* track, bool audible);

    // The idle step while playing: 0 when the disk could not keep up since the last call (the
    // transport stops then, as for any pump failure), 1 otherwise.
    static int PumpData();
    // Underruns since the engine opened.
    static int64_t GetUnderrunCount();
    // The core's frame playback began at (the first frame of the start), -1 before any start.
    static int64_t GetStartFrame();
    // Fills the rings now on the caller's thread (a clock that runs faster than real time).
    static void FillNow();
    // Moves the position back (a loop pass of the time master), in samples.
    static void LoopBack(int64_t samples);
    // The end of the play document's last clip, in samples.
    static int64_t GetAudioDuration();
    static bool IsMoreAudioRemaining();
    static bool IsMoreVideoRemaining() { return false; }
    static int GetTracks();
    static void SetSmpteFormat(int format);
    static void SetSmpteOffset(int hours, int minutes, int seconds, int frames, int subframes);

    // A controller of a track of the play document changed live (volume 7, pan 10; send level
    // 91 and balance 94 of the aux bus numbered by the channel).
    static void OnTrackController(CAudTrack* track, int channel, int controller, int value);
    // A controller of the engine's channels changed live: it becomes the play document's current
    // value; aux bus controllers (92, 93, 95, 96 on the bus's channel) and output volumes (40..55)
    // take effect at once, until the automation's next point of the same target.
    static void OnChannelsController(int channel, int controller, int value);

    // A track's mute (or a solo's silencing) while the list plays.
    static void OnTrackMute(const CAudTrack* track, bool mute);
    // While a console control is touched its live values rule over the automation of the same
    // target (a track's 7, 10, 91, 94; the engine's 40..55, 92, 93, 95, 96); released, the
    // automation takes over again at its next point.
    static void HoldTrackController(const CAudTrack* track, int channel, int controller, bool hold);
    static void HoldChannelsController(int channel, int controller, bool hold);

    // The sample rate of the device layer (0 without one).
    static int GetDeviceRate();
    // Input latency in frames, by which recorded audio is placed earlier: the device layer's
    // when its ports opened, and an input's own as the caller finds it before a recording.
    static int GetCaptureLatency();
    static void SetCaptureLatency(int input, int frames);
    // Whether recorded audio was lost since the last call (the capture could not keep up, or a
    // take could not be written: the disk full); clears it.
    static bool TakeRecordLoss();

    // Closes the disk thread and forgets the document (AudClose).
    static void Shutdown();
};
