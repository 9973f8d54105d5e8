// Re-entrant critical section and its scoped lock, and CMutex, a plain mutex with its scoped
// locks; the engine's shared state is guarded by these. All are capabilities of clang's
// thread-safety analysis (ThreadSafety.h), so members say which lock guards them.
// Any thread may take any of them; the owner of each says which threads do.
#pragma once

#include "platform/sys/ThreadSafety.h"

#include <mutex>

// Re-entrant for the thread that holds it; the analysis still treats it as plain, so a function
// that needs it held says REQUIRES rather than taking it again.
class CAPABILITY("mutex") CCritSec {
public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Enter() ACQUIRE() { m_mutex.lock(); }
    bool TryEnter() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void Leave() RELEASE() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;  // the lock itself
};

class SCOPED_CAPABILITY CCritSecLock {
public:
    explicit CCritSecLock(CCritSec& cs) ACQUIRE(cs) : m_cs(cs) { m_cs.Enter(); }
    ~CCritSecLock() RELEASE() { m_cs.Leave(); }
    CCritSecLock(const CCritSecLock&) = delete;
    CCritSecLock& operator=(const CCritSecLock&) = delete;

private:
    CCritSec& m_cs;
};

// std::mutex as a capability: lock() and unlock() keep it usable with std::condition_variable_any
// and std::scoped_lock, but CMutexLock and CMutexUniqueLock are what the analysis follows.
class CAPABILITY("mutex") CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock() ACQUIRE() { m_mutex.lock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    // For a std::condition_variable wait (CMutexUniqueLock::Std); never lock it directly.
    std::mutex& Native() { return m_mutex; }

private:
    std::mutex m_mutex;  // the lock itself
};

// std::lock_guard over a CMutex.
class SCOPED_CAPABILITY CMutexLock {
public:
    explicit CMutexLock(CMutex& m) ACQUIRE(m) : m_m(m) { m_m.lock(); }
    ~CMutexLock() RELEASE() { m_m.unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_m;
};

// std::unique_lock over a CMutex: Unlock and Lock in the middle of a scope, and Std() for a
// std::condition_variable's wait (which lets go and takes the lock again before it returns).
class SCOPED_CAPABILITY CMutexUniqueLock {
public:
    explicit CMutexUniqueLock(CMutex& m) ACQUIRE(m) : m_lock(m.Native()) {}
    ~CMutexUniqueLock() RELEASE() {}
    CMutexUniqueLock(const CMutexUniqueLock&) = delete;
    CMutexUniqueLock& operator=(const CMutexUniqueLock&) = delete;

    void Lock() ACQUIRE() { m_lock.lock(); }
    void Unlock() RELEASE() { m_lock.unlock(); }
    std::unique_lock<std::mutex>& Std() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};
