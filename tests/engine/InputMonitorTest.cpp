// The input monitor's observer set, and the input thread taking the core's queue to it.
#include "EngineFixture.h"

#include "engine/EngineThread.h"
#include "engine/MidiInputMonitor.h"
#include "engine/MidiPorts.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <algorithm>
#include <mutex>

namespace {

class Recorder : public CMidiInputMonitor::CObserver {
public:
    explicit Recorder(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnShortMsg(uint32_t message) override
    {
        std::lock_guard lock(m);
        m_log->push_back(m_name + ":" + std::to_string(message));
        arrived.Set();
    }
    void OnLongMsg(const uint8_t*, uint32_t length) override
    {
        std::lock_guard lock(m);
        m_log->push_back(m_name + ":long" + std::to_string(length));
    }
    std::mutex m;
    CSysEvent arrived;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST(InputMonitor, AddsOnceAndCallsEveryObserverPerMessage)
{
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b");
    int before = CMidiInputMonitor::GetObserverCount();
    EXPECT_TRUE(CMidiInputMonitor::AddObserver(&a));
    EXPECT_FALSE(CMidiInputMonitor::AddObserver(&a));
    EXPECT_FALSE(CMidiInputMonitor::AddObserver(nullptr));
    EXPECT_TRUE(CMidiInputMonitor::AddObserver(&b));
    EXPECT_EQ(CMidiInputMonitor::GetObserverCount(), before + 2);
    CMidiInputMonitor::NotifyShortMsg(0x90);
    const uint8_t bytes[] = {0xF0, 1, 0xF7};
    CMidiInputMonitor::NotifyLongMsg(bytes, 3);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:144"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long3"), 1);
    EXPECT_TRUE(CMidiInputMonitor::RemoveObserver(&a));
    EXPECT_FALSE(CMidiInputMonitor::RemoveObserver(&a));
    CMidiInputMonitor::NotifyShortMsg(0x80);
    EXPECT_EQ(log.back(), "b:128");
    EXPECT_TRUE(CMidiInputMonitor::RemoveObserver(&b));
    EXPECT_EQ(CMidiInputMonitor::GetObserverCount(), before);
}

TEST_F(EngineFixture, TheInputThreadHandsQueuedInputToObserversOnceResumed)
{
    WriteIni("[Options]\nCore=virtual\n[MIDI Input Devices]\n0=virtual:in_a\n");
    ASSERT_EQ(CTransport::OnOpen("virtual"), 0);
    std::vector<std::string> log;
    Recorder r(&log, "r");
    ASSERT_TRUE(CMidiInputMonitor::AddObserver(&r));
    Virtual().Inject(0, 5, {0xB0, 1, 2});
    Virtual().Advance(256);
    // Suspended: the queue waits.
    EXPECT_FALSE(r.arrived.Wait(100));
    GetInputThread()->Resume();
    CTransport::GetInputEvent()->Set();
    EXPECT_TRUE(r.arrived.Wait(3000));
    Virtual().Inject(0, 300, {0x90, 64, 1});
    Virtual().Advance(256);
    EXPECT_TRUE(r.arrived.Wait(3000));
    {
        std::lock_guard lock(r.m);
        EXPECT_EQ(log, (std::vector<std::string>{"r:" + std::to_string(0x0201B0), "r:" + std::to_string(0x014090)}));
    }
    GetInputThread()->Suspend();
    EXPECT_TRUE(CMidiInputMonitor::RemoveObserver(&r));
}

TEST_F(EngineFixture, PumpDataMsecHasAFloorOfTwenty)
{
    WriteIni("[Options]\nCore=virtual\nPumpDataMsec=10\n");
    ASSERT_EQ(CTransport::OnOpen("virtual"), 0);
    EXPECT_EQ(GetPumpDataMsec(), 20);
}

TEST_F(EngineFixture, CloseNeverFreesAThreadThatIsStillRunning)
{
    WriteIni("[Options]\nCore=virtual\n");
    ASSERT_EQ(CTransport::OnOpen("virtual"), 0);
    // A pump stuck for longer than close waits for it.
    static std::atomic<bool> release{false}, entered{false};
    release = false;
    entered = false;
    GetPlayThread()->SetPump([] {
        entered = true;
        while (!release)
            SleepMsec(5);
        return true;
    });
    GetPlayThread()->Resume();
    for (int i = 0; i < 300 && !entered; ++i)
        SleepMsec(10);
    ASSERT_TRUE(entered);
    CTransport::OnClose();  // gives up on the play thread after 3 s
    EXPECT_FALSE(CTransport::IsOpen());
    release = true;          // the thread finishes on an object that is still there
    SleepMsec(100);
}

}  // namespace
