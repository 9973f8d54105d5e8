// The audio engine as the sequencer core sees it: called in every process cycle with the audio
// ports' buffers, frame-exactly with the MIDI the cycle plays. The engine library adapts the
// audio engine to it; the core knows nothing of the audio engine itself.
#pragma once

#include <cstdint>

struct SeqAudioCycle {
    int64_t frame = 0;       // the cycle's first frame
    uint32_t nframes = 0;
    bool playing = false;    // the core plays the song through this cycle
    bool started = false;    // playback began at this cycle's first frame
    float* const* outs = nullptr;      // left and right of each stereo output, zeroed
    int outCount = 0;
    const float* const* ins = nullptr; // each mono input
    int inCount = 0;
    // The cycle ran late: its inputs may hold another cycle's frames, not those from frame on.
    bool insLate = false;
};

struct SeqAudioPorts {
    int32_t stereoOutputs = 0;
    int32_t monoInputs = 0;
    int32_t sampleRate = 0;
    int32_t captureLatency = 0;   // frames, the inputs' sources to us
    int32_t playbackLatency = 0;  // frames, us to the outputs' destinations
};

class ISeqAudioClient {
public:
    // Real time: never allocates, locks, waits or does I/O.
    virtual void OnAudioCycle(const SeqAudioCycle& cycle) = 0;
    virtual int32_t GetWantedOutputs() = 0;
    virtual int32_t GetWantedInputs() = 0;
    // The ports the core registered for it (fewer than asked when the device layer refused).
    virtual void OnAudioPorts(const SeqAudioPorts& ports) = 0;

protected:
    ~ISeqAudioClient() = default;
};
