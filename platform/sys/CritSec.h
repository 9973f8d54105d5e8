// Re-entrant critical section and its scoped lock; the engine's shared state is guarded by these.
#pragma once

#include <mutex>

class CCritSec {
public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CCritSecLock {
public:
    explicit CCritSecLock(CCritSec& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CCritSecLock() { m_cs.Leave(); }
    CCritSecLock(const CCritSecLock&) = delete;
    CCritSecLock& operator=(const CCritSecLock&) = delete;

private:
    CCritSec& m_cs;
};
