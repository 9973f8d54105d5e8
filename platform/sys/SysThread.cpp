// Threads on std::thread with POSIX scheduling hints.
#include "platform/sys/SysThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstring>

void SetCurrentThreadName(const char* name)
{
    // The zeroed array keeps its last byte as the terminator; pthread_setname_np refuses a longer
    // name outright, so it is cut first.
    char cut[16] = {};
    std::strncpy(cut, name ? name : "", sizeof cut - 1);
    pthread_setname_np(pthread_self(), cut);
}

CThreadNameScope::CThreadNameScope(const char* name)
{
    // An empty saved name marks a failed read, and the destructor then restores nothing.
    if (pthread_getname_np(pthread_self(), m_saved, sizeof m_saved) != 0)
        m_saved[0] = '\0';
    SetCurrentThreadName(name);
}

CThreadNameScope::~CThreadNameScope()
{
    if (m_saved[0])
        pthread_setname_np(pthread_self(), m_saved);
}

CSysThread::~CSysThread() { Join(); }

bool CSysThread::Start(std::function<void()> body)
{
    // A thread whose body has returned stays joinable, so Join must come before another Start;
    // assigning over a joinable std::thread would terminate the program.
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(std::move(body));
    } catch (...) {
        return false;
    }
    return true;
}

void CSysThread::Join()
{
    // A thread cannot join itself, so a call from the body returns without waiting.
    if (m_thread.joinable() && !IsCurrent())
        m_thread.join();
}

bool CSysThread::SetPriority(EPriority priority)
{
    if (!m_thread.joinable())
        return false;
    pthread_t handle = m_thread.native_handle();
    if (priority >= PRIORITY_HIGHEST) {
        sched_param param{};
        param.sched_priority = priority == PRIORITY_TIME_CRITICAL ? 80 : 60;
        if (pthread_setschedparam(handle, SCHED_FIFO, &param) == 0)
            return true;
    }
    // Refused real-time requests and all lower priorities end here on the default policy, and only
    // PRIORITY_NORMAL reports success.
    sched_param normal{};
    pthread_setschedparam(handle, SCHED_OTHER, &normal);
    // Nice values apply per thread on Linux only through the thread's own id; keep the default.
    return priority == PRIORITY_NORMAL;
}
