// Events on POSIX semaphores (auto-reset) and a condition variable (manual-reset).
#include "platform/sys/SysEvent.h"

#include <cerrno>
#include <ctime>

CSysEvent::CSysEvent(bool manualReset, bool initiallySet) : m_manual(manualReset), m_set(initiallySet)
{
    sem_init(&m_sem, 0, (!manualReset && initiallySet) ? 1 : 0);
}

CSysEvent::~CSysEvent() { sem_destroy(&m_sem); }

void CSysEvent::Set()
{
    if (m_manual) {
        {
            // Changing the flag under the mutex keeps a waiter from missing it between testing
            // m_set and going to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        m_cond.notify_all();
        return;
    }
    // Posting only at 0 stops signals piling up: two calls in a row release one waiter. Two
    // threads that both read 0 may both post, which gives the extra wake-up.
    int value = 0;
    sem_getvalue(&m_sem, &value);
    if (value < 1)
        sem_post(&m_sem);
}

void CSysEvent::Reset()
{
    if (m_manual) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
        return;
    }
    while (sem_trywait(&m_sem) == 0) {
    }
}

bool CSysEvent::Wait(uint32_t msec)
{
    if (m_manual) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (msec == INFINITE_WAIT) {
            m_cond.wait(lock, [this] { return m_set; });
            return true;
        }
        return m_cond.wait_for(lock, std::chrono::milliseconds(msec), [this] { return m_set; });
    }
    if (msec == INFINITE_WAIT) {
        while (sem_wait(&m_sem) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    // The deadline is absolute, so a retry after a signal does not lengthen the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += msec / 1000;
    deadline.tv_nsec += static_cast<long>(msec % 1000) * 1000000L;
    // Nanoseconds must stay below one second: 1500 ms from 10.7 s gives 11 s and 1200000000 ns,
    // carried to 12 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(&m_sem, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
