// The sequencer core with a frame clock that the caller advances by hand and devices whose
// output is captured: timing, loops and input become deterministic in unit tests.
#pragma once

#include "engine/core/SeqCoreBase.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

class CVirtualSeqCore : public CSeqCoreBase {
public:
    struct Captured {
        int64_t frame;
        std::vector<uint8_t> bytes;
    };

    // Default devices: two outputs and two inputs.
    CVirtualSeqCore(std::vector<std::string> outDevices = {"virtual:out_a", "virtual:out_b"},
                    std::vector<std::string> inDevices = {"virtual:in_a", "virtual:in_b"},
                    uint32_t sampleRate = 48000, uint32_t period = 256);

    // Runs process cycles until the clock has moved on by frames (whole periods).
    void Advance(int64_t frames);
    // Moves the clock on by frames without a cycle, as a server passes by the cycles it missed.
    void PassBy(int64_t frames) { m_frame.fetch_add(frames, std::memory_order_acq_rel); }
    int64_t GetFrame() const { return m_frame.load(std::memory_order_acquire); }
    uint32_t GetPeriod() const { return m_period; }
    // Frames a cycle (set while no cycle runs).
    void SetPeriod(uint32_t period) { m_period = std::max<uint32_t>(period, 1); }

    // Input arriving at an absolute frame on an input device (delivered once a cycle covers it).
    void Inject(int32_t inDevice, int64_t frame, std::vector<uint8_t> bytes);
    // What an output device was sent, in order; TakeCaptured also empties it.
    const std::vector<Captured>& GetCaptured(int32_t outDevice) const;
    std::vector<Captured> TakeCaptured(int32_t outDevice);
    // Makes the device layer refuse to open this device (as a vanished port would).
    void SetDeviceBroken(int32_t outDevice, bool broken) { m_broken[outDevice] = broken; }
    void SetServerMissing(bool missing) { m_serverMissing = missing; }

    // Audio ports. What each output side (2 x output, + 1 for the right) played, frame by frame
    // from GetAudioStartFrame on; TakeAudioOutput also empties it.
    const std::vector<float>& GetAudioOutput(int side) const;
    std::vector<float> TakeAudioOutput(int side);
    void ClearAudioOutput();
    int64_t GetAudioStartFrame() const { return m_audioStart; }
    // The signal a mono input gets, its first sample at an absolute frame (silence elsewhere).
    void SetAudioInput(int input, int64_t frame, std::vector<float> samples);
    void SetAudioLatency(int32_t capture) { m_captureLatency = capture; }
    int32_t GetAudioCaptureLatency(int) override { return m_captureLatency; }

protected:
    bool BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices) override;
    void BackendClose() override {}
    bool BackendOpenOut(int slot, int32_t deviceId) override;
    void BackendCloseOut(int slot) override;
    bool BackendOpenIn(int slot, int32_t deviceId) override;
    void BackendCloseIn(int slot) override;
    uint32_t BackendSampleRate() override { return m_rate; }
    void WaitForCycle() override;
    int64_t BackendFrameNow() override { return m_frame.load(std::memory_order_acquire); }

    void CycleBegin(uint32_t nframes) override;
    uint32_t CycleInputCount(int slot) override;
    bool CycleInput(int slot, uint32_t index, uint32_t& offset, const uint8_t*& data, size_t& size) override;
    void CycleWrite(int slot, uint32_t offset, const uint8_t* data, size_t size) override;
    void BackendOpenAudio(int32_t outputs, int32_t inputs, SeqAudioPorts& got) override;
    void BackendCloseAudio() override;
    void CycleAudioBuffers(uint32_t nframes, float* const*& outs, int& outCount, const float* const*& ins,
                           int& inCount) override;

private:
    struct Pending {
        int64_t frame;
        std::vector<uint8_t> bytes;
    };

    std::vector<std::string> m_outDevices, m_inDevices;
    uint32_t m_rate, m_period;
    // Moved by the process side only; other threads (the input thread's effect output) read it.
    std::atomic<int64_t> m_frame{0};
    // Held through each cycle, for a clock moved on another thread.
    std::mutex m_cycle;
    uint32_t m_cycleFrames = 0;
    bool m_serverMissing = false;
    std::map<int32_t, bool> m_broken;
    std::array<int32_t, MaxPorts> m_outSlotDevice{}, m_inSlotDevice{};
    std::map<int32_t, std::vector<Captured>> m_captured;
    std::map<int32_t, std::vector<Pending>> m_pending;   // by input device, in frame order
    std::array<std::vector<Pending>, MaxPorts> m_cycleInput;
    // Audio: each side's and input's buffer for one cycle, what the outputs played, the inputs' signals.
    std::vector<std::vector<float>> m_audOut, m_audIn;
    std::vector<float*> m_audOutPtr;
    std::vector<const float*> m_audInPtr;
    std::vector<std::vector<float>> m_audPlayed;
    std::map<int, std::pair<int64_t, std::vector<float>>> m_audSignal;
    int64_t m_audioStart = 0;
    int32_t m_captureLatency = 0;
};
