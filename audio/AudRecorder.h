// Recording of the armed audio inputs: the process cycle copies each armed input into a
// lock-free ring while recording is on (within the punch window when one is set), marking where
// each take begins and ends and in which loop pass; the disk thread writes the takes to store
// files and hands each finished one to CAudChannels as a recorded clip, placed earlier by the
// input's capture latency (the frames heard before the song's start left out). Turning recording
// off is seen by the next cycle, which ends the takes there: WaitForCycle lets the user-interface
// thread know when that happened, so that the takes are whole when it drains them.
#pragma once

#include "audio/AudStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CAudChannels;

class CAudRecorder {
public:
    static constexpr int MaxInputs = 32;

    CAudRecorder();
    ~CAudRecorder();

    // User-interface thread.
    // The channels that say which inputs are armed and take the finished takes (set once, before
    // any recording).
    void SetChannels(CAudChannels* channels) { m_channels = channels; }
    void SetInputs(int count, int rate);
    void SetFormat(int rate, int format);
    // The capture latency of every input, or of one, in frames.
    void SetLatency(int frames);
    void SetLatency(int input, int frames);
    // On: the inputs armed now record from the next frame that plays, loop passes counted from 0.
    // Off: takes end with the next cycle.
    bool SetRecording(bool on);
    bool IsRecording() const { return m_recording.load(); }
    // Waits until a cycle has seen the last SetRecording, or for at most msec; false when none came.
    bool WaitForCycle(int msec) const;
    void SetPunch(bool on, int64_t in, int64_t out);
    float TakePeak(int input);
    // Whether captured frames were lost since the last call: the ring was full, or a store file
    // could not be written (the disk full). Clears it.
    bool TakeLoss();

    // Process cycle. CycleBegin before anything else of the cycle, CycleEnd after everything.
    uint32_t CycleBegin() const { return m_asked.load(std::memory_order_acquire); }
    void CycleEnd(uint32_t asked) { m_seen.store(asked, std::memory_order_release); }
    void OnPlayStart() {}
    void OnPlayStop();
    void OnLoopPass();
    // The armed inputs' frames [offset, offset + n) of the cycle, heard at the document's sample pos.
    // late: the cycle ran late and its inputs may hold another cycle's frames: the takes keep
    // their place with silence there.
    void Capture(const float* const* ins, int inCount, uint32_t offset, uint32_t n, int64_t pos, bool late);
    // n frames from pos that the server never delivered (cycles it missed): the takes going on
    // keep their place in time with silence there.
    void Skip(int64_t pos, int64_t n);
    void Meter(const float* const* ins, int inCount, uint32_t n);

    // Disk thread (or the user-interface thread under the disk lock): writes what the rings hold,
    // finishing each take whose end was marked.
    void Drain();

private:
    // About eleven seconds at 48 kHz: the disk may stall that long before a frame is lost.
    static constexpr int64_t RingFrames = int64_t(1) << 19;
    static constexpr int MaxMarks = 256;
    struct Mark {
        int64_t at;      // ring frame the mark stands before
        int64_t start;   // first sample of a take; INT64_MIN ends the take
        int pass = 0;    // the take's loop pass
        int latency = 0; // the input's capture latency when the take began
    };
    struct Input {
        std::unique_ptr<float[]> ring;
        std::atomic<int64_t> written{0}, read{0};
        std::array<Mark, MaxMarks> marks{};
        std::atomic<int> markWrite{0}, markRead{0};
        std::atomic<bool> armed{false};
        std::atomic<float> peak{0};
        bool inTake = false;                   // the cycle's
        std::unique_ptr<CAudStore::CWriter> writer;  // the disk side's
        int64_t takeStart = 0;
        int64_t takeFrames = 0;
        int takePass = 0, takeLatency = 0;
        std::atomic<int> latency{0};
    };
    void EndTake(Input& in);
    // Silence for frames the server never delivered; false when the ring lacks room.
    bool FillSilence(Input& in, int64_t frames);
    void Finish(int input, Input& in);

    std::array<Input, MaxInputs> m_inputs;
    std::atomic<int> m_count{0};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_punch{false};
    std::atomic<int64_t> m_punchIn{0}, m_punchOut{0};
    std::atomic<int> m_pass{0};               // loop passes since recording began
    std::atomic<uint32_t> m_asked{0}, m_seen{0};
    std::atomic<bool> m_loss{false};
    // Set by the user-interface thread outside a recording (the ports' open and close, SetFormat
    // under the transport's lock before a play); read by Drain, under that lock, as takes begin and end.
    int m_rate = 48000;
    int m_format = 16;
    CAudChannels* m_channels = nullptr;
};
