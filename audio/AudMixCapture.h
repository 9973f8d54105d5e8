// One output's mixdown capture: the process cycle copies what the output plays into a ring
// (without locks or allocations), the disk thread writes the ring's left and right sides to two
// mono store files of 32-bit float; an offline render writes its blocks straight through.
#pragma once

#include "audio/AudEngine.h"
#include "audio/AudStore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAudEvent;

class CAudMixCapture {
public:
    // Output -1: the sum of every output. False when a store file cannot be made (error set).
    bool Create(int output, int rate);
    int GetOutput() const { return m_output; }

    // The cycle's side: n frames of the output's sides out of outs (count buffers, two an output).
    void Take(const float* const* outs, int count, uint32_t n);
    // The disk thread's side: the ring into the files.
    void Drain();
    // A real-time mix ends with the song's audio: the cycle that reached its end says so, and
    // the capture takes nothing after it.
    void End() { m_ended.store(true, std::memory_order_release); }
    bool IsEnded() const { return m_ended.load(std::memory_order_acquire); }
    // Offline: n frames of the output straight into the files.
    void Write(const float* const* outs, int count, uint32_t n);

    // Drains, closes the files and makes the two clips (of duration 0 when nothing was
    // captured); false when the ring overran or a write failed (error set on the calling thread:
    // the write's own error, which the disk thread met on its thread).
    bool Finish(CAudEvent** left, CAudEvent** right);

private:
    static constexpr int64_t kFrames = int64_t(1) << 17;  // about 2.7 s at 48 kHz
    // The output's two sides at frame f.
    void Sides(const float* const* outs, int count, uint32_t f, float& l, float& r) const;
    // A failed write: the error of the thread that met it, kept for Finish.
    void Fail();

    int m_output = 0;
    int m_rate = 0;
    std::unique_ptr<float[]> m_ring;
    std::atomic<int64_t> m_written{0}, m_read{0};
    std::atomic<bool> m_overrun{false};
    std::atomic<bool> m_ended{false};
    CAudStore::CWriter m_left, m_right;
    int64_t m_frames = 0;
    bool m_failed = false;
    SAudError m_error;  // the first failure's
    std::vector<double> m_l, m_r;
};
