// The schedule thread: due order, the wait floor, no make-up of late passes, safe removal
// and stopping while a client runs.
#include "QRVUtil/ScheduleThread.h"

#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {
struct Recorder : IScheduleClient {
    std::mutex mutex;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> times;
    std::function<void(uint32_t)> extra;
    void OnScheduleTimer(uint32_t id) override
    {
        {
            std::lock_guard lock(mutex);
            ids.push_back(id);
            times.push_back(GetMsecTime());
        }
        if (extra)
            extra(id);
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return ids.size();
    }
};
} // namespace

TEST(ScheduleThread, PassCallsDueTimersInIdOrderAndDoesNotMakeUpLatePasses)
{
    CScheduleThread sched;  // not started: passes are run by hand
    Recorder r;
    uint32_t slow = 0, fast = 0, later = 0;
    ASSERT_TRUE(sched.AddTimer(&r, 100, &slow));
    ASSERT_TRUE(sched.AddTimer(&r, 10, &fast));
    ASSERT_TRUE(sched.AddTimer(&r, 5000, &later));
    EXPECT_LT(slow, fast);
    uint32_t now = GetMsecTime() + 1000;  // everything but the last is long overdue
    uint32_t earliest = sched.RunDueTimers(now);
    EXPECT_EQ(r.ids, (std::vector<uint32_t>{slow, fast}));
    EXPECT_EQ(earliest, now + 10);  // from this pass, not from the missed due times
    r.ids.clear();
    sched.RunDueTimers(now + 9);
    EXPECT_TRUE(r.ids.empty());
    sched.RunDueTimers(now + 10);
    EXPECT_EQ(r.ids, (std::vector<uint32_t>{fast}));
}

TEST(ScheduleThread, WaitHasAFloorAndSurvivesTickWrap)
{
    struct Case { bool paused; uint32_t due; uint32_t now; uint32_t wait; };
    const Case cases[] = {
        {false, 1050, 1000, 50},
        {false, 1005, 1000, 20},   // too soon: the floor
        {false, 900, 1000, 20},    // overdue
        {false, 30, 0xFFFFFFF0u, 46},  // due after the tick count wraps
        {true, 1050, 1000, CSysEvent::INFINITE_WAIT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScheduleThread::ComputeWait(c.paused, c.due, c.now), c.wait) << c.due;

    CScheduleThread sched;
    Recorder r;
    uint32_t id = 0;
    sched.AddTimer(&r, 50, &id);
    // Walk the pass clock up to just before the wrap in steps the signed comparison allows.
    uint32_t start = GetMsecTime() + 100;
    uint32_t nearWrap = 0xFFFFFFF0u;
    sched.RunDueTimers(start);
    sched.RunDueTimers(start + (nearWrap - start) / 2);
    sched.RunDueTimers(nearWrap);  // sets the next due to 0x22 past the wrap
    ASSERT_EQ(r.Count(), 3u);
    size_t before = r.Count();
    sched.RunDueTimers(nearWrap + 40);  // 0x18: not yet due although numerically smaller
    EXPECT_EQ(r.Count(), before);
    sched.RunDueTimers(nearWrap + 50);
    EXPECT_EQ(r.Count(), before + 1);
}

TEST(ScheduleThread, ChangesFromInsideACallbackDoNotDeadlockOrSkip)
{
    CScheduleThread sched;
    Recorder r;
    uint32_t a = 0, b = 0, c = 0, added = 0;
    sched.AddTimer(&r, 0, &a);
    sched.AddTimer(&r, 0, &b);
    sched.AddTimer(&r, 0, &c);
    r.extra = [&](uint32_t id) {
        if (id == a) {
            EXPECT_TRUE(sched.RemoveTimer(a));  // itself
            EXPECT_TRUE(sched.RemoveTimer(b));  // the next one in this pass
            EXPECT_TRUE(sched.AddTimer(&r, 0, &added));
        }
    };
    // A pass well ahead of the clock: the timer added during it is due by then however long the
    // first callback took on a loaded machine.
    sched.RunDueTimers(GetMsecTime() + 1000);
    // b was removed before its turn; the timer added during the pass is due in it too.
    EXPECT_EQ(r.ids, (std::vector<uint32_t>{a, c, added}));
    EXPECT_FALSE(sched.ChangeTimerPeriod(a, 5));
    EXPECT_TRUE(sched.ChangeTimerPeriod(c, 0));
    EXPECT_EQ(sched.GetTimerCount(), 2);
}

TEST(ScheduleThread, RunningThreadKeepsTheFloorAndPausesWhenEmpty)
{
    CScheduleThread sched;
    ASSERT_TRUE(sched.Start());
    EXPECT_FALSE(sched.Start());
    EXPECT_TRUE(sched.IsPaused());
    Recorder r;
    uint32_t id = 0;
    ASSERT_TRUE(sched.AddTimer(&r, 5, &id));
    EXPECT_FALSE(sched.IsPaused());
    SleepMsec(300);
    ASSERT_TRUE(sched.RemoveTimer(id));
    EXPECT_TRUE(sched.IsPaused());
    size_t calls = r.Count();
    EXPECT_GE(calls, 2u);
    EXPECT_LE(calls, 300u / CScheduleThread::kMinWaitMsec + 2);
    // The floor is kept between the passes' starts; a callback can begin a few ms late in its
    // pass on a loaded machine, so one gap may come out that much shorter, but never the average,
    // and never by half.
    const double mean = double(r.times.back() - r.times.front()) / double(r.times.size() - 1);
    EXPECT_GE(mean, CScheduleThread::kMinWaitMsec - 1);
    for (size_t i = 1; i < r.times.size(); ++i)
        EXPECT_GE(r.times[i] - r.times[i - 1], CScheduleThread::kMinWaitMsec / 2);
    // Removed means never called again.
    SleepMsec(60);
    EXPECT_EQ(r.Count(), calls);
    sched.Stop();
    EXPECT_FALSE(sched.IsRunning());
}

TEST(ScheduleThread, SlowClientIsNotCaughtUpWith)
{
    CScheduleThread sched;
    Recorder r;
    std::atomic<int> calls{0};
    r.extra = [&](uint32_t) {
        if (calls++ == 0)
            SleepMsec(150);  // three periods late
    };
    uint32_t id = 0;
    sched.AddTimer(&r, 50, &id);
    ASSERT_TRUE(sched.Start());
    while (r.Count() < 3)
        SleepMsec(5);
    sched.Stop();
    // The second call follows the floor after the slow one; the third comes a full period
    // after the second pass, not at once to make up the missed ones.
    std::lock_guard lock(r.mutex);
    EXPECT_GE(r.times[2] - r.times[1], 45u);
}

TEST(ScheduleThread, StopWhileACallbackRuns)
{
    // A callback that finishes: Stop waits for it and the timers are gone.
    {
        CScheduleThread sched;
        Recorder r;
        std::atomic<bool> inside{false};
        r.extra = [&](uint32_t) {
            inside = true;
            SleepMsec(100);
        };
        uint32_t id = 0;
        sched.AddTimer(&r, 0, &id);
        sched.Start();
        while (!inside)
            SleepMsec(1);
        sched.Stop();
        EXPECT_EQ(sched.GetTimerCount(), 0);
        size_t calls = r.Count();
        SleepMsec(50);
        EXPECT_EQ(r.Count(), calls);
    }
    // A callback that outlives the wait: Stop gives up, and the thread still finds its state.
    // What the abandoned thread touches outlives the test (static), as a real client's would.
    static Recorder r;
    static CSysEvent release(true, false);
    static std::atomic<bool> inside{false}, returned{false};
    r.extra = [](uint32_t) {
        inside = true;
        release.Wait();
        returned = true;
    };
    {
        CScheduleThread sched;
        uint32_t id = 0;
        sched.AddTimer(&r, 0, &id);
        sched.Start();
        while (!inside)
            SleepMsec(1);
        sched.Stop(50);
        EXPECT_FALSE(sched.IsRunning());
        EXPECT_EQ(sched.GetTimerCount(), 0);
        EXPECT_TRUE(sched.Start());  // a fresh run is possible at once
        sched.Stop();
    }  // the schedule object is gone while its old thread still runs
    release.Set();
    while (!returned)
        SleepMsec(1);
    SleepMsec(50);  // the old thread ends and frees what it kept
}

TEST(ScheduleThread, PreciseMsecNeverDecreases)
{
    int64_t last = GetPreciseMsec();
    for (int i = 0; i < 1000; ++i) {
        int64_t now = GetPreciseMsec();
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(&GetScheduleThread(), &GetScheduleThread());
}
