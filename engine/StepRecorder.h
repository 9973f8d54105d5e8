// Step recording's input observer: every message is stored at the current step time in one clip;
// when the last held key is released the step is complete, the time moves on by the step length
// and the owner (the step-record dialog) is told through its posted notice.
// Threads: input arrives on the input thread, parameters and reads come from the user-interface
// thread; all of it under GetLock().
#pragma once

#include "engine/MidiInputMonitor.h"
#include "platform/sys/CritSec.h"

#include <cstdint>
#include <functional>

class CStream;

class CStepRecorder : public CMidiInputMonitor::CObserver {
public:
    // The notice a complete step posts to its window.
    static constexpr uint32_t kStepComplete = 0x8064;
    // Posts a notice to the window; called on the input thread, so it must only queue it.
    using PostFn = std::function<void(uint32_t message)>;

    CStepRecorder(CStream* clip, PostFn window);

    // Where the next input goes, the stored duration, the velocity stored (0 keeps the played
    // one) and the step made when a step is complete (0 for none).
    void SetParams(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength);

    void OnShortMsg(uint32_t message) override;
    void OnLongMsg(const uint8_t* bytes, uint32_t length) override;

    // The lock around every field and the clip's events; the user-interface thread holds it
    // while it reads or trims the clip.
    CCritSec& GetLock() RETURN_CAPABILITY(m_lock) { return m_lock; }
    int32_t GetStepTime();
    int GetHeldKeys();

private:
    void Append(const class CEvent& event) REQUIRES(m_lock);
    void KeyUp() REQUIRES(m_lock);

    CCritSec m_lock;  // GetLock: every field below and the clip's events
    int32_t m_stepTime GUARDED_BY(m_lock) = 0;
    CStream* const m_clip PT_GUARDED_BY(m_lock);
    const PostFn m_window;
    int32_t m_duration GUARDED_BY(m_lock) = 0;
    int m_velocityOverride GUARDED_BY(m_lock) = 0;
    int32_t m_stepLength GUARDED_BY(m_lock) = 0;
    int32_t m_heldKeys GUARDED_BY(m_lock) = 0;
};
