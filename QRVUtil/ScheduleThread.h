// The process-wide thread that calls registered clients back at fixed periods (the console's
// meters above all), and the precise millisecond clock.
#pragma once

#include "QRVUtil/Dict.h"
#include "platform/sys/CritSec.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class IScheduleClient {
public:
    virtual ~IScheduleClient() = default;
    virtual void OnScheduleTimer(uint32_t timerId) = 0;
};

class CScheduleThread {
public:
    struct Timer {
        IScheduleClient* client = nullptr;
        uint32_t nextDue = 0;  // tick count (GetMsecTime)
        uint32_t period = 0;   // milliseconds
    };

    static constexpr uint32_t kMinWaitMsec = 20;
    static constexpr uint32_t kStopWaitMsec = 3000;

    CScheduleThread();
    ~CScheduleThread();
    CScheduleThread(const CScheduleThread&) = delete;
    CScheduleThread& operator=(const CScheduleThread&) = delete;

    // False when the thread already runs or cannot be made. Starts paused until a timer exists.
    bool Start(CSysThread::EPriority priority = CSysThread::PRIORITY_NORMAL);
    // Ends the thread, waiting at most waitMsec, and drops every timer. A thread that does not
    // end in time keeps what it may still touch and frees it itself when it ends.
    void Stop(uint32_t waitMsec = kStopWaitMsec);
    bool IsRunning() const { return m_thread != nullptr; }

    // Timers may be added, changed and removed from any thread, a client's own callback
    // included (Start and Stop belong to one thread). Once RemoveTimer returns, the removed
    // client is not called again.
    bool AddTimer(IScheduleClient* client, uint32_t periodMsec, uint32_t* timerId);
    bool ChangeTimerPeriod(uint32_t timerId, uint32_t periodMsec);
    bool RemoveTimer(uint32_t timerId);
    int GetTimerCount() const;
    bool IsPaused() const;

    // One pass at tick now: calls every due client in ascending id order and sets its next due
    // time to now + period (late passes are not made up). Answers the earliest next due time,
    // or now + INT32_MAX / 2 when no timer remains. The thread runs this; tests call it directly.
    uint32_t RunDueTimers(uint32_t now);
    // How long the thread waits after a pass: infinite while paused, else until the earliest
    // due time but at least kMinWaitMsec.
    static uint32_t ComputeWait(bool paused, uint32_t earliestDue, uint32_t now);

private:
    // Everything the thread touches lives here, shared with the thread, so a thread that Stop
    // gave up on never sees freed memory.
    struct State {
        CCritSec lock;
        CSysEvent wake;
        std::atomic<bool> stop{false};
        std::atomic<bool> paused{true};
        int lastId = 0;                 // ids 1, 2, 3 ..., never reused within a run
        CDict<int, Timer*> timers;      // ascending id order; owns the records
        ~State() { DeleteTimers(); }
        void DeleteTimers();
        std::atomic<bool> finished{false};
        CSysEvent done{true, false};
    };

    static void Loop(std::shared_ptr<State> state);
    static uint32_t RunPass(State& s, uint32_t now);
    void Resume();
    void Pause();

    std::shared_ptr<State> m_state;
    std::unique_ptr<std::thread> m_thread;
};

// The program's one schedule thread.
CScheduleThread& GetScheduleThread();

// Milliseconds of the precise counter; never decreases.
int64_t GetPreciseMsec();
