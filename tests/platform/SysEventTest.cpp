// Events: auto and manual reset, and waking a waiter on another thread.
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysThread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(SysEvent, AutoResetIsConsumedByOneWait)
{
    CSysEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set(); // a second set of a signalled event is not counted
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(10));
}

TEST(SysEvent, ManualResetStaysSetUntilReset)
{
    CSysEvent e(true);
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(SysEvent, WakesAWaiterOnAnotherThread)
{
    CSysEvent e;
    std::atomic<bool> woke{false};
    CSysThread t;
    ASSERT_TRUE(t.Start([&] { woke = e.Wait(5000); }));
    SleepMsec(20);
    e.Set();
    t.Join();
    EXPECT_TRUE(woke);
}
