// Step recording's input observer: every message is stored at the current step time in one clip;
// when the last held key is released the step is complete, the time moves on by the step length
// and the owner (the step-record dialog) is told through its posted notice.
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
    CCritSec& GetLock() { return m_lock; }
    int32_t GetStepTime();
    int GetHeldKeys();

private:
    void Append(const class CEvent& event);
    void KeyUp();

    int32_t m_stepTime = 0;
    CStream* m_clip;
    PostFn m_window;
    int32_t m_duration = 0;
    int m_velocityOverride = 0;
    int32_t m_stepLength = 0;
    int32_t m_heldKeys = 0;
    CCritSec m_lock;
};
