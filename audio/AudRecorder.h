// Recording of the armed audio inputs: the process cycle copies each armed input into a
// lock-free ring while recording is on (within the punch window when one is set), marking where
// each take begins and ends; the disk thread writes the takes to store files and hands each
// finished one to CAudChannels as a recorded clip, placed earlier by the input's latency.
#pragma once

#include "audio/AudStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CAudRecorder {
public:
    static constexpr int MaxInputs = 32;

    CAudRecorder();
    ~CAudRecorder();

    // User-interface thread.
    void SetInputs(int count, int rate);
    void SetFormat(int rate, int format);
    void SetLatency(int frames) { m_latency.store(frames); }
    // On: the inputs armed now record from the next frame that plays. Off: takes end.
    bool SetRecording(bool on);
    bool IsRecording() const { return m_recording.load(); }
    void SetPunch(bool on, int64_t in, int64_t out);
    float TakePeak(int input);

    // Process cycle.
    void OnPlayStart() {}
    void OnPlayStop();
    void OnLoopPass();
    void Capture(const float* const* ins, int inCount, uint32_t offset, uint32_t n, int64_t pos);
    void Meter(const float* const* ins, int inCount, uint32_t n);

    // Disk thread (or the user-interface thread under the disk lock).
    void Drain();

private:
    static constexpr int64_t RingFrames = int64_t(1) << 17;
    static constexpr int MaxMarks = 256;
    struct Mark {
        int64_t at;      // ring frame the mark stands before
        int64_t start;   // first sample of a take; INT64_MIN ends the take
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
    };
    void EndTake(Input& in);
    void Finish(int input, Input& in);

    std::array<Input, MaxInputs> m_inputs;
    std::atomic<int> m_count{0};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_punch{false};
    std::atomic<int64_t> m_punchIn{0}, m_punchOut{0};
    std::atomic<int> m_latency{0};
    int m_rate = 48000;
    int m_format = 16;
};
