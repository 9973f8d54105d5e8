// A joinable thread with a priority hint; the engine and schedule threads are built on it.
#pragma once

#include <functional>
#include <thread>

// Names the calling thread as a profiler or a debugger shows it ("engine", "disk", ...); the
// system keeps the first 15 bytes.
void SetCurrentThreadName(const char* name);

// Names the calling thread for a scope and gives its name back after: a library's threads
// started inside take the name of the thread that starts them.
class CThreadNameScope {
public:
    explicit CThreadNameScope(const char* name);
    ~CThreadNameScope();
    CThreadNameScope(const CThreadNameScope&) = delete;
    CThreadNameScope& operator=(const CThreadNameScope&) = delete;

private:
    char m_saved[16] = {};
};

class CSysThread {
public:
    enum EPriority { PRIORITY_IDLE = -15, PRIORITY_BELOW_NORMAL = -1, PRIORITY_NORMAL = 0,
                     PRIORITY_ABOVE_NORMAL = 1, PRIORITY_HIGHEST = 2, PRIORITY_TIME_CRITICAL = 15 };

    CSysThread() = default;
    ~CSysThread();                       // joins a thread that is still running
    CSysThread(const CSysThread&) = delete;
    CSysThread& operator=(const CSysThread&) = delete;

    // False when a thread is already running or cannot be created.
    bool Start(std::function<void()> body);
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }

    // Best effort: time-critical asks for real-time scheduling and falls back to normal when
    // the system refuses; the others are nice values. Returns whether the request took effect.
    bool SetPriority(EPriority priority);

private:
    std::thread m_thread;
};
