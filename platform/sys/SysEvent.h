// Auto-reset and manual-reset events. Set() of an auto-reset event takes no lock, so a
// real-time thread may signal it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <semaphore.h>

class CSysEvent {
public:
    static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

    explicit CSysEvent(bool manualReset = false, bool initiallySet = false);
    ~CSysEvent();
    CSysEvent(const CSysEvent&) = delete;
    CSysEvent& operator=(const CSysEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within msec milliseconds; an auto-reset event is
    // consumed by the waiter that sees it. A rare extra wake-up is possible, a lost one is not.
    bool Wait(uint32_t msec = INFINITE_WAIT);

private:
    bool m_manual;
    sem_t m_sem{};                    // auto-reset: a semaphore held at 0 or 1
    std::mutex m_mutex;               // manual-reset state
    std::condition_variable m_cond;
    bool m_set = false;
};
