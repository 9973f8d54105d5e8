// What the audio engine gives the sequencer core so that it renders inside the core's process
// cycle, frame-exactly with the MIDI it plays. The engine library hands it on to the core.
#pragma once

#include <cstdint>

struct SAudCycle {
    int64_t frame = 0;       // the cycle's first frame
    uint32_t nframes = 0;
    bool playing = false;    // the core plays the song through this cycle
    bool started = false;    // playback began at this cycle's first frame
    float* const* outs = nullptr;      // two buffers (left, right) for each stereo output, zeroed
    int outCount = 0;
    const float* const* ins = nullptr; // one buffer for each mono input
    int inCount = 0;
    // The cycle ran late: its inputs may hold another cycle's frames, not those from frame on.
    bool insLate = false;
};

class IAudCoreAdvise {
public:
    // Real time: never allocates, locks, waits or does I/O.
    virtual void OnCycle(const SAudCycle& cycle) = 0;
    // The ports the engine wants: stereo outputs and mono inputs.
    virtual int GetWantedOutputs() const = 0;
    virtual int GetWantedInputs() const = 0;
    // The ports the core registered, with their latencies in frames (capture and playback).
    virtual void OnPortsReady(int outputs, int inputs, int sampleRate, int captureLatency, int playbackLatency) = 0;

protected:
    ~IAudCoreAdvise() = default;
};
