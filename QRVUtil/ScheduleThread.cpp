// The schedule thread's loop, timer bookkeeping and the precise clock.
#include "QRVUtil/ScheduleThread.h"

#include "platform/sys/SysClock.h"

#include <algorithm>
#include <new>
#include <pthread.h>
#include <sched.h>

namespace {
// Tick counts wrap after about 49 days: compare them by signed difference.
int32_t TickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

void ApplyPriority(std::thread& t, CSysThread::EPriority priority)
{
    if (priority < CSysThread::PRIORITY_HIGHEST)
        return;
    sched_param param{};
    param.sched_priority = priority == CSysThread::PRIORITY_TIME_CRITICAL ? 80 : 60;
    pthread_setschedparam(t.native_handle(), SCHED_FIFO, &param);  // best effort
}
} // namespace

CScheduleThread::CScheduleThread() : m_state(std::make_shared<State>()) {}

CScheduleThread::~CScheduleThread() { Stop(); }

bool CScheduleThread::Start(CSysThread::EPriority priority)
{
    if (m_thread)
        return false;
    m_state->stop = false;
    m_state->paused = true;
    m_state->finished = false;
    m_state->done.Reset();
    {
        CCritSecLock lock(m_state->lock);
        if (!m_state->timers.IsEmpty())
            m_state->paused = false;  // timers added before the start run at once
    }
    try {
        m_thread = std::make_unique<std::thread>(Loop, m_state);
    } catch (...) {
        m_thread.reset();
        return false;
    }
    ApplyPriority(*m_thread, priority);
    return true;
}

void CScheduleThread::Stop(uint32_t waitMsec)
{
    if (!m_thread)
        return;
    std::shared_ptr<State> s = m_state;
    s->stop = true;
    s->wake.Set();
    if (s->done.Wait(waitMsec)) {
        m_thread->join();
        CCritSecLock lock(s->lock);
        s->DeleteTimers();
    } else {
        // The thread is stuck in a client call: leave it the state it holds and start afresh.
        m_thread->detach();
        m_state = std::make_shared<State>();
    }
    m_thread.reset();
}

void CScheduleThread::Loop(std::shared_ptr<State> state)
{
    SetCurrentThreadName("schedule");
    State& s = *state;
    uint32_t lastPass = GetMsecTime() - kMinWaitMsec;
    while (!s.stop) {
        uint32_t earliest = 0;
        bool paused = s.paused;
        if (!paused) {
            // A wake-up inside the floor (a timer added or changed just after a pass, or one
            // set before the thread first waited) waits out the rest of it: clients are never
            // called closer together than the floor.
            int32_t since = TickDiff(GetMsecTime(), lastPass);
            if (since >= 0 && since < static_cast<int32_t>(kMinWaitMsec)) {
                s.wake.Wait(kMinWaitMsec - static_cast<uint32_t>(since));
                continue;
            }
            lastPass = GetMsecTime();
            earliest = RunPass(s, lastPass);
        }
        uint32_t wait = ComputeWait(paused || s.paused, earliest, GetMsecTime());
        s.wake.Wait(wait);
    }
    s.finished = true;
    s.done.Set();
}

uint32_t CScheduleThread::RunDueTimers(uint32_t now) { return RunPass(*m_state, now); }

uint32_t CScheduleThread::RunPass(State& s, uint32_t now)
{
    CCritSecLock lock(s.lock);
    int32_t earliest = INT32_MAX / 2;
    // Walk by id rather than by position: a client may add or remove timers in its call.
    int nextId = 1;
    for (;;) {
        int i = s.timers.LowerBound(nextId);
        if (i >= s.timers.GetCount())
            break;
        int id = s.timers.GetKeyAt(i);
        Timer* t = s.timers.GetValueAt(i);
        if (TickDiff(t->nextDue, now) <= 0) {
            t->client->OnScheduleTimer(static_cast<uint32_t>(id));
            if (!s.timers.Lookup(id, t))
                t = nullptr;  // removed by its own call
            if (t)
                t->nextDue = now + t->period;
        }
        if (t)
            earliest = std::min(earliest, TickDiff(t->nextDue, now));
        if (id == INT32_MAX)
            break;
        nextId = id + 1;
    }
    return now + static_cast<uint32_t>(earliest);
}

void CScheduleThread::State::DeleteTimers()
{
    for (int i = 0; i < timers.GetCount(); ++i)
        delete timers.GetValueAt(i);
    timers.RemoveAll();
}

uint32_t CScheduleThread::ComputeWait(bool paused, uint32_t earliestDue, uint32_t now)
{
    if (paused)
        return CSysEvent::INFINITE_WAIT;
    int32_t wait = TickDiff(earliestDue, now);
    return wait < static_cast<int32_t>(kMinWaitMsec) ? kMinWaitMsec : static_cast<uint32_t>(wait);
}

bool CScheduleThread::AddTimer(IScheduleClient* client, uint32_t periodMsec, uint32_t* timerId)
{
    if (timerId)
        *timerId = 0;
    if (!client)
        return false;
    auto* t = new (std::nothrow) Timer{client, GetMsecTime() + periodMsec, periodMsec};
    if (!t)
        return false;
    int id;
    {
        CCritSecLock lock(m_state->lock);
        if (m_state->lastId == INT32_MAX || !m_state->timers.Add(m_state->lastId + 1, t)) {
            delete t;
            return false;
        }
        id = ++m_state->lastId;
        Resume();
    }
    if (timerId)
        *timerId = static_cast<uint32_t>(id);
    return true;
}

bool CScheduleThread::ChangeTimerPeriod(uint32_t timerId, uint32_t periodMsec)
{
    CCritSecLock lock(m_state->lock);
    Timer* t = nullptr;
    if (timerId > INT32_MAX || !m_state->timers.Lookup(static_cast<int>(timerId), t))
        return false;
    if (t->period == periodMsec)
        return true;
    t->period = periodMsec;
    t->nextDue = GetMsecTime() + periodMsec;
    Resume();
    return true;
}

bool CScheduleThread::RemoveTimer(uint32_t timerId)
{
    Timer* t = nullptr;
    {
        CCritSecLock lock(m_state->lock);
        if (timerId > INT32_MAX || !m_state->timers.Lookup(static_cast<int>(timerId), t))
            return false;
        m_state->timers.RemoveKey(static_cast<int>(timerId));
        if (m_state->timers.IsEmpty())
            Pause();
    }
    delete t;
    return true;
}

int CScheduleThread::GetTimerCount() const
{
    CCritSecLock lock(m_state->lock);
    return m_state->timers.GetCount();
}

bool CScheduleThread::IsPaused() const { return m_state->paused; }

// Resume and Pause run under the lock, so the paused flag always matches the timer count.
void CScheduleThread::Resume()
{
    if (m_state->paused.exchange(false))
        m_state->wake.Set();
}

void CScheduleThread::Pause()
{
    if (!m_state->paused.exchange(true))
        m_state->wake.Set();
}

CScheduleThread& GetScheduleThread()
{
    static CScheduleThread thread;
    return thread;
}

int64_t GetPreciseMsec()
{
    static const int64_t frequency = GetPreciseFrequency();
    return GetPreciseCount() * 1000 / frequency;
}
