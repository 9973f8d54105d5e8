// The engine's play and input threads (see EngineThread.h).
#include "engine/EngineThread.h"

#include "engine/core/SeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysThread.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <unistd.h>
#include <sys/syscall.h>

namespace {
// Threads that would not end keep their objects here, reachable and never freed: they may run on
// after the engine that started them has gone.
void Abandon(std::unique_ptr<CEngineThread> thread)
{
    static std::mutex lock;
    // The list itself is allocated and never deleted, so program exit doesn't destroy it, and the
    // threads in it, while one still runs.
    static auto* kept = new std::vector<std::unique_ptr<CEngineThread>>;
    std::lock_guard guard(lock);
    kept->push_back(std::move(thread));
}

// Compared by equality only and never passed to the system. Being below 1, it also fails the tests
// for raised levels.
constexpr int kIdle = -1000;     // marker for idle priority
constexpr int kTimeCritical = 15;

// Applied by the thread to itself: real-time scheduling for the two highest levels when the
// system allows it, nice values otherwise.
void ApplyOwnPriority(int level)
{
    // On Linux a nice value belongs to one thread, and setpriority takes the kernel's thread id,
    // not the pthread handle.
    pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (level >= 2) {
        sched_param p{};
        // Level 15 asks for 70 and level 2 for 50. A refusal falls through to the nice value -5.
        p.sched_priority = level == kTimeCritical ? 70 : 50;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0)
            return;
    }
    // Leaves real-time scheduling first, since a nice value has no effect on a SCHED_FIFO thread.
    sched_param normal{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    int nice = level == kIdle ? 19 : level >= 1 ? -5 : 0;
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}
}  // namespace

struct CEngineThread::State {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> suspended{true};
    std::atomic<int> wantedPriority{kIdle};
    CCritSec lock;  // held through each pass (CEngineThread::Lock)
    CSysEvent resumeGate{true, false};
    CSysEvent exited{true, false};
};

// After CEngineThreads::Stop has ended the thread, this call finds no state and returns at once.
CEngineThread::~CEngineThread()
{
    Stop();
}

// Leaves the new thread suspended, so no pass runs before Resume. A second call keeps the existing
// thread and ignores its setting.
bool CEngineThread::Create(int prioritySetting)
{
    if (m_state)
        return true;
    auto state = std::make_shared<State>();
    int running = RunningPriority(prioritySetting);
    state->wantedPriority.store(kIdle);
    try {
        // The thread holds its own reference: its state outlives an owner that gave up on it.
        state->thread = std::thread([this, state, name = ThreadName()] {
            SetCurrentThreadName(name);
            // Matches no level, so the first turn that isn't suspended sets the priority.
            int applied = 0x7FFF;
            while (!state->stop.load()) {
                if (state->suspended.load()) {
                    // Resume and Stop open the gate: a suspended thread costs an idle program nothing.
                    state->resumeGate.Wait();
                    continue;
                }
                int want = state->wantedPriority.load();
                if (want != applied) {
                    ApplyOwnPriority(want);
                    applied = want;
                }
                RunPass();
            }
            state->exited.Set();
        });
    } catch (...) {
        return false;
    }
    m_state = std::move(state);
    m_state->wantedPriority.store(kIdle);
    m_runningPriority = running;
    return true;
}

// The order matters: the level is stored first so that the first pass can run with it, and the
// flag is cleared before the gate opens, or the woken thread would find itself still suspended and
// loop.
void CEngineThread::Resume()
{
    if (!m_state || !m_state->suspended.load())
        return;
    m_state->wantedPriority.store(m_runningPriority);
    m_state->suspended.store(false);
    m_state->resumeGate.Set();
}

void CEngineThread::Suspend()
{
    if (!m_state || m_state->suspended.load())
        return;
    // Under the thread's lock, so it is never stopped in the middle of a pass.
    CCritSecLock lock(m_state->lock);
    // The gate closes before the flag is set. The other way round, the thread could see the flag,
    // pass the open gate and spin.
    m_state->resumeGate.Reset();
    m_state->wantedPriority.store(kIdle);
    m_state->suspended.store(true);
}

void CEngineThread::Wake() { m_wake.Set(); }

// Turns false as soon as a stop is requested, even while the thread is still finishing.
bool CEngineThread::Exists() const { return m_state && !m_state->stop.load(); }

// Returns true when no thread is left. On false the thread still uses this object, so the owner
// must keep it alive, as CEngineThreads::Stop does through Abandon. Not for the thread itself,
// which would wait for its own exit.
bool CEngineThread::Stop()
{
    if (!m_state)
        return true;
    if (m_state->stop.load())
        return m_state->exited.Wait(0);  // given up on before
    // The flag is set before the wake-ups, so the thread finds it whether it slept at the gate or
    // on the wake event in its pass.
    m_state->stop.store(true);
    m_state->suspended.store(false);
    m_state->resumeGate.Set();
    m_wake.Set();
    // A plain join has no time limit, so the event is waited for first; the join then only covers
    // the thread's last few steps.
    bool ended = m_state->exited.Wait(3000);
    if (ended) {
        m_state->thread.join();
        m_state.reset();
    } else {
        // Still running after 3 s: it keeps its state and this object, which are never freed.
        m_state->thread.detach();
    }
    return ended;
}

bool CEngineThread::IsSuspended() const { return !m_state || m_state->suspended.load(); }
// Needs a created thread: without state there is no lock. Drain asks Exists first.
CCritSec& CEngineThread::Lock() { return m_state->lock; }
bool CEngineThread::StopRequested() const { return !m_state || m_state->stop.load(); }
bool CEngineThread::SuspendedFlag() const { return !m_state || m_state->suspended.load(); }

// ---- play thread ---------------------------------------------------------------------------

void CPlayThread::SetPump(std::function<bool()> pump)
{
    CCritSecLock lock(m_pumpLock);
    m_pump = std::move(pump);
}

int CPlayThread::RunningPriority(int setting) const
{
    // Start passes -1 when nothing is configured, which gives the highest level here.
    return setting == 1 ? 1 : setting == 2 ? 2 : kTimeCritical;
}

void CPlayThread::RunPass()
{
    if (!StopRequested() && !SuspendedFlag()) {
        bool failed = false;
        {
            CCritSecLock lock(Lock());
            CCritSecLock pumpLock(m_pumpLock);
            if (m_pump && !m_pump())
                failed = true;
        }
        if (failed)
            m_pumpFailed.store(true);
    }
    // Waits outside both locks, so Suspend and SetPump aren't held up by a sleeping thread.
    // Without a signal it pumps again after one and a half intervals: 20 ms gives 30.
    m_wake.Wait(static_cast<uint32_t>(m_shared->pumpDataMsec.load() * 3 / 2));
}

// ---- input thread --------------------------------------------------------------------------

int CInputThread::RunningPriority(int setting) const
{
    // The unset value -1 gives level 2 here; only 3 asks for the highest.
    return setting == 1 ? 1 : setting == 3 ? kTimeCritical : 2;
}

void CInputThread::Drain()
{
    if (!m_queue)
        return;
    // The thread's own pass and a caller's drain never read the queue at the same time.
    std::optional<CCritSecLock> lock;
    // RunPass already holds this lock when it calls here, so the lock must allow re-entry by the
    // same thread.
    if (Exists())
        lock.emplace(Lock());
    // Without a sink the queue is still emptied, loop passes are counted and the monitor is told
    // of short messages.
    IEngineInputSink* sink = m_shared->sink.load();
    auto& w = m_queue->writeIndex;
    auto& r = m_queue->readIndex;
    int32_t earliest = INT32_MAX;
    bool any = false;
    int16_t write = std::atomic_ref<int16_t>(w).load(std::memory_order_acquire);
    while (r != write) {
        int16_t at = r;
        if (at < 0 || at >= SeqMidiInQueue::Capacity)
            at = 0;  // a damaged index starts again at the beginning
        // Copied out before the read index moves on, because from then on the writer may reuse the
        // slot.
        SeqMidiInQueue::Entry e = m_queue->entries[at];
        std::atomic_ref<int16_t>(r).store(static_cast<int16_t>((at + 1) % SeqMidiInQueue::Capacity),
                                          std::memory_order_release);
        // The top four bits tell the two engine notices from short messages, which are passed on
        // whole.
        uint32_t top = e.message & 0xF0000000u;
        if (top == SEQ_INPUT_LOOP_PASS) {
            m_shared->loopPasses.fetch_add(1);
            if (sink)
                sink->OnLoopPass(e.time);
        } else if (top == SEQ_INPUT_SYSX_READY) {
            if (sink)
                sink->OnSysxReady(e.time);
        } else {
            earliest = std::min(earliest, e.time);
            any = true;
            if (sink)
                sink->OnShortMsg(e.time, e.message);
            m_shared->inputMonitor.NotifyShortMsg(e.message);
        }
        // Read again so that entries arriving during the loop are handled in the same drain.
        write = std::atomic_ref<int16_t>(w).load(std::memory_order_acquire);
    }
    // Sent once per drain, and only if short messages came: times 480, 470 and 490 report 470.
    if (any && sink)
        sink->OnInputDrained(earliest);
}

void CInputThread::RunPass()
{
    uint32_t timeout = CSysEvent::INFINITE_WAIT;
    if (m_shared->pulseClients.load() > 0) {
        uint32_t now = GetMsecTime();
        // The signed difference stays right when the millisecond counter wraps. A pulse due at 100
        // and seen at 130 gives -30, so it's due now and missed ones are dropped.
        if (static_cast<int32_t>(m_nextPulse - now) < 0)
            m_nextPulse = now;
        timeout = m_nextPulse - now;
    } else {
        timeout = 250;  // wakes now and then so a stop request is never missed
    }
    bool signalled = m_wake.Wait(timeout);
    // Asked again because the state may have changed during the wait.
    if (StopRequested() || SuspendedFlag())
        return;
    CCritSecLock lock(Lock());
    // Input goes before a pulse. The due time stays as it was, so a pulse that was due follows in
    // the next pass.
    if (signalled) {
        Drain();
    } else if (m_shared->pulseClients.load() > 0) {
        if (IEngineInputSink* sink = m_shared->sink.load())
            sink->OnInputPulse();
        // Counts from the due time, not from now, so small delays don't add up: with a period of
        // 10, a pulse due at 1000 and sent at 1003 is followed by one at 1010.
        m_nextPulse += static_cast<uint32_t>(GetInputPulsePeriod());
    }
}

// ---- the engine's threads ------------------------------------------------------------------

CEngineThreads::CEngineThreads() : m_shared(std::make_shared<SEngineThreadShared>()) {}

CEngineThreads::~CEngineThreads() { Stop(); }

void CEngineThreads::SetPumpDataMsec(int msec)
{
    // Values under 20 are raised to 20, and that is also what gets saved. The play thread uses the
    // new interval from its next wait.
    m_shared->pumpDataMsec.store(std::max(msec, 20));
    WritePrivateProfileInt("Options", "PumpDataMsec", m_shared->pumpDataMsec.load(), m_iniPath.c_str());
}

// Creates both threads or keeps neither. They start suspended and must be resumed by the caller.
bool CEngineThreads::Start(CSysEvent& playData, CSysEvent& input, ISeqCore& core, const char* iniPath)
{
    m_iniPath = iniPath ? iniPath : "";
    const char* ini = m_iniPath.c_str();
    m_shared->pumpDataMsec.store(std::max(GetPrivateProfileInt("Options", "PumpDataMsec", kDefaultPumpDataMsec, ini), 20));
    m_play = std::make_unique<CPlayThread>(playData, m_shared);
    if (!m_play->Create(GetPrivateProfileInt("Options", "PlayThreadPriority", -1, ini))) {
        m_play.reset();
        return false;
    }
    uint32_t handle = core.Seq16GetMidiInQueue();
    auto* queue = handle ? static_cast<SeqMidiInQueue*>(core.Seq16MapBlock(handle, sizeof(SeqMidiInQueue), 1)) : nullptr;
    if (queue)
        m_input = std::make_unique<CInputThread>(input, queue, m_shared);
    // A missing queue is tested first, since m_input was then never made.
    if (!queue || !m_input->Create(GetPrivateProfileInt("Options", "InputThreadPriority", -1, ini))) {
        m_input.reset();
        m_play->Stop();
        m_play.reset();
        return false;
    }
    return true;
}

// A false result means that a thread outlived its wait and was moved to the kept list, so the
// resets below free only threads that have ended.
bool CEngineThreads::Stop()
{
    bool clean = true;
    if (m_play && !m_play->Stop()) {
        Abandon(std::move(m_play));
        clean = false;
    }
    if (m_input && !m_input->Stop()) {
        Abandon(std::move(m_input));
        clean = false;
    }
    m_play.reset();
    m_input.reset();
    return clean;
}

void CEngineThreads::AddInputPulseClient()
{
    // Counted before the wake-up, so the input thread sees the client when it works out its next
    // timeout instead of sleeping out its 250 ms.
    m_shared->pulseClients.fetch_add(1);
    if (m_input)
        m_input->Wake();
}
