// Scrubbing: the play document heard around a position that the user interface moves, played
// faster or slower, forwards or backwards, as the position moves (varispeed through
// libsamplerate's callback interface). A thread of its own renders a little ahead of the process
// cycle into a ring that the cycle plays while the transport is stopped, so that a move is heard
// about a period later. The tracks sound at unity: full volume, centred, the outputs at full.
//
// Threads: Begin, End, SetPosition, ScrubTo and the track flags on the user-interface thread;
// OnCycle in the process cycle (it never allocates, locks or waits); the render thread is the
// scrub's own.
#pragma once

#include "platform/sys/CritSec.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CAudDocument;
class CAudTrack;

class CAudScrub {
public:
    CAudScrub();
    ~CAudScrub();
    CAudScrub(const CAudScrub&) = delete;
    CAudScrub& operator=(const CAudScrub&) = delete;

    // Takes the document's tracks (those not archived, with clips) as they are now and starts
    // rendering, silent until the position moves; deviceRate 0 plays at the document's rate.
    // False when out of memory.
    bool Begin(const CAudDocument& doc, int deviceRate, int64_t position);
    // Stops at once; returns when neither the thread nor a cycle uses the tracks.
    void End();
    bool IsActive() const { return m_active.load(std::memory_order_acquire); }

    // Jumps there without a sound (the position where a scrub starts).
    void SetPosition(int64_t sample);
    // Where the audio heard should go: far away it jumps, near it glides, at the same place it
    // plays a short grain forwards.
    void ScrubTo(int64_t sample);
    // The position heard last, in samples of the document.
    int64_t GetPosition() const { return m_heard.load(std::memory_order_acquire); }

    // A track's mute, and whether a muted track is heard all the same while scrubbing.
    void OnTrackMute(const CAudTrack* track, bool mute);
    void OnTrackScrubAudible(const CAudTrack* track, bool audible);

    // Frames rendered ahead and not yet taken by a cycle (0 when not active).
    int64_t GetBuffered() const;

    // The process cycle: the rendered frames added into the outputs (left, right per output).
    void OnCycle(float* const* outs, int outCount, uint32_t nframes);

    struct Source;
    struct Render;

private:
    void RenderLoop();

    std::vector<std::unique_ptr<Source>> m_sources;
    std::unique_ptr<Render> m_render;
    std::thread m_thread;
    // Held by the render thread while it renders; End takes it to stop the thread.
    CMutex m_lock;
    std::condition_variable m_wake;
    bool m_stop GUARDED_BY(m_lock) = false;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_inCycle{false};
    std::atomic<uint32_t> m_period{256};
    // Asked by the user-interface thread, taken by the render thread when the counts change.
    std::atomic<int64_t> m_target{0}, m_jump{0};
    std::atomic<uint32_t> m_targetCount{0}, m_jumpCount{0};
    std::atomic<int64_t> m_heard{0};
};
