// The schedule thread's loop, timer bookkeeping and the precise clock.
#include "QRVUtil/ScheduleThread.h"

#include "platform/sys/SysClock.h"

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
        if (!m_state->timers.empty())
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
        s->timers.clear();
    } else {
        // The thread is stuck in a client call: leave it the state it holds and start afresh.
        m_thread->detach();
        m_state = std::make_shared<State>();
    }
    m_thread.reset();
}

void CScheduleThread::Loop(std::shared_ptr<State> state)
{
    State& s = *state;
    while (!s.stop) {
        uint32_t earliest = 0;
        bool paused = s.paused;
        if (!paused)
            earliest = RunPass(s, GetMsecTime());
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
    uint32_t nextId = 0;
    for (;;) {
        auto it = s.timers.lower_bound(nextId);
        if (it == s.timers.end())
            break;
        uint32_t id = it->first;
        nextId = id + 1;
        if (TickDiff(it->second.nextDue, now) <= 0) {
            it->second.client->OnScheduleTimer(id);
            it = s.timers.find(id);
            if (it == s.timers.end())
                continue;  // removed by its own call
            it->second.nextDue = now + it->second.period;
        }
        earliest = std::min(earliest, TickDiff(it->second.nextDue, now));
        if (id == UINT32_MAX)
            break;
    }
    return now + static_cast<uint32_t>(earliest);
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
    uint32_t id;
    {
        CCritSecLock lock(m_state->lock);
        if (m_state->lastId == UINT32_MAX)
            return false;  // ids are never reused within a run
        id = ++m_state->lastId;
        try {
            m_state->timers.emplace(id, Timer{client, GetMsecTime() + periodMsec, periodMsec});
        } catch (...) {
            return false;
        }
        Resume();
    }
    if (timerId)
        *timerId = id;
    return true;
}

bool CScheduleThread::ChangeTimerPeriod(uint32_t timerId, uint32_t periodMsec)
{
    {
        CCritSecLock lock(m_state->lock);
        auto it = m_state->timers.find(timerId);
        if (it == m_state->timers.end())
            return false;
        if (it->second.period == periodMsec)
            return true;
        it->second.period = periodMsec;
        it->second.nextDue = GetMsecTime() + periodMsec;
        Resume();
    }
    return true;
}

bool CScheduleThread::RemoveTimer(uint32_t timerId)
{
    CCritSecLock lock(m_state->lock);
    if (m_state->timers.erase(timerId) == 0)
        return false;
    if (m_state->timers.empty())
        Pause();
    return true;
}

int CScheduleThread::GetTimerCount() const
{
    CCritSecLock lock(m_state->lock);
    return static_cast<int>(m_state->timers.size());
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
