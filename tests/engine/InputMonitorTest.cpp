// The input monitor's observer set, and the input thread taking the core's queue to it.
#include "EngineFixture.h"

#include "engine/EngineThread.h"
#include "engine/MidiInputMonitor.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <algorithm>
#include <mutex>

namespace {

// Writes each message to a log as text, the name followed by the decimal value or the length. The
// mutex belongs to the recorder, not to the log, so recorders that share a log must be called from
// one thread.
class Recorder : public CMidiInputMonitor::CObserver {
public:
    explicit Recorder(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnShortMsg(uint32_t message) override
    {
        std::lock_guard lock(m);
        m_log->push_back(m_name + ":" + std::to_string(message));
        arrived.Set();
    }
    // Does not signal arrived, so a test cannot wait on that event for a long message.
    void OnLongMsg(const uint8_t*, uint32_t length) override
    {
        std::lock_guard lock(m);
        m_log->push_back(m_name + ":long" + std::to_string(length));
    }
    std::mutex m;
    CSysEvent arrived;

private:
    // Not owned: the log must outlive the recorder's time in a monitor.
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST(InputMonitor, AddsOnceAndCallsEveryObserverPerMessage)
{
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b"), elsewhere(&log, "elsewhere");
    CMidiInputMonitor monitor, other;
    // This recorder shares the log but sits in another monitor, so a message crossing over would
    // show up in the log's size.
    ASSERT_TRUE(other.AddObserver(&elsewhere));
    EXPECT_TRUE(monitor.AddObserver(&a));
    // A second add of the same observer and a null one are both refused and leave the count at 2.
    EXPECT_FALSE(monitor.AddObserver(&a));
    EXPECT_FALSE(monitor.AddObserver(nullptr));
    EXPECT_TRUE(monitor.AddObserver(&b));
    EXPECT_EQ(monitor.GetObserverCount(), 2);
    monitor.NotifyShortMsg(0x90);
    const uint8_t bytes[] = {0xF0, 1, 0xF7};
    monitor.NotifyLongMsg(bytes, 3);
    // Two messages to two observers make four lines; 0x90 is logged as 144.
    EXPECT_EQ(log.size(), 4u) << "another monitor's observers hear none of it";
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:144"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long3"), 1);
    EXPECT_TRUE(monitor.RemoveObserver(&a));
    EXPECT_FALSE(monitor.RemoveObserver(&a));
    monitor.NotifyShortMsg(0x80);
    // With a removed, the last line must come from b: 0x80 is 128.
    EXPECT_EQ(log.back(), "b:128");
    EXPECT_TRUE(monitor.RemoveObserver(&b));
    EXPECT_EQ(monitor.GetObserverCount(), 0);
    EXPECT_EQ(other.GetObserverCount(), 1);
}

TEST_F(EngineFixture, TheInputThreadHandsQueuedInputToObserversOnceResumed)
{
    WriteIni("[Options]\nCore=virtual\n[MIDI Input Devices]\n0=virtual:in_a\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    std::vector<std::string> log;
    Recorder r(&log, "r");
    ASSERT_TRUE(engine->GetInputMonitor()->AddObserver(&r));
    Virtual().Inject(0, 5, {0xB0, 1, 2});
    Virtual().Advance(256);
    // Suspended: the queue waits.
    EXPECT_FALSE(r.arrived.Wait(100));
    engine->GetThreads().GetInputThread()->Resume();
    // Set by hand for the message queued while the thread was suspended; the second message below
    // gets no such help and must wake the thread through the core.
    engine->GetInputEvent()->Set();
    EXPECT_TRUE(r.arrived.Wait(3000));
    Virtual().Inject(0, 300, {0x90, 64, 1});
    Virtual().Advance(256);
    EXPECT_TRUE(r.arrived.Wait(3000));
    {
        // The input thread is still running here, so the log is read under the recorder's lock.
        std::lock_guard lock(r.m);
        EXPECT_EQ(log, (std::vector<std::string>{"r:" + std::to_string(0x0201B0), "r:" + std::to_string(0x014090)}));
    }
    // The thread is suspended before the observer is removed, because both r and its log are
    // locals of this test.
    engine->GetThreads().GetInputThread()->Suspend();
    EXPECT_TRUE(engine->GetInputMonitor()->RemoveObserver(&r));
}

TEST_F(EngineFixture, PumpDataMsecHasAFloorOfTwenty)
{
    WriteIni("[Options]\nCore=virtual\nPumpDataMsec=10\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    EXPECT_EQ(engine->GetThreads().GetPumpDataMsec(), 20);
}

TEST_F(EngineFixture, CloseNeverFreesAThreadThatIsStillRunning)
{
    WriteIni("[Options]\nCore=virtual\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    // A pump stuck for longer than close waits for it.
    static std::atomic<bool> release{false}, entered{false};
    // Statics keep their values when the test is repeated in one process, so both are reset.
    release = false;
    entered = false;
    engine->GetThreads().GetPlayThread()->SetPump([] {
        entered = true;
        while (!release)
            SleepMsec(5);
        return true;
    });
    engine->GetThreads().GetPlayThread()->Resume();
    // Waits up to 3 seconds for the pump to be entered; otherwise Close might meet an idle thread
    // and the test would prove nothing.
    for (int i = 0; i < 300 && !entered; ++i)
        SleepMsec(10);
    ASSERT_TRUE(entered);
    engine->Close();  // gives up on the play thread after 3 s
    EXPECT_FALSE(engine->IsOpen());
    release = true;          // the thread finishes on an object that is still there
    // The pump looks at release every 5 ms, so this leaves it time to return before the fixture
    // destroys the engine.
    SleepMsec(100);
}

}  // namespace

namespace {

// Runs Drain directly on the test's thread over a hand-filled queue, so no wake or timing is
// involved.
TEST(InputThread, DrainsAcrossTheWrapOfTheQueue)
{
    auto queue = std::make_unique<SeqMidiInQueue>();
    // Reading starts at 4094 and ends before 2, so the four entries lie at 4094, 4095, 0 and 1.
    queue->readIndex = 4094;
    queue->writeIndex = 2;
    queue->entries[4094] = {10, 0x0190};
    // A loop pass marker is counted by the thread and not handed to observers, so four entries
    // give three log lines.
    queue->entries[4095] = {11, SEQ_INPUT_LOOP_PASS};
    queue->entries[0] = {12, 0x0290};
    queue->entries[1] = {13, 0x0390};
    std::vector<std::string> log;
    Recorder r(&log, "r");
    auto shared = std::make_shared<SEngineThreadShared>();
    ASSERT_TRUE(shared->inputMonitor.AddObserver(&r));
    CSysEvent wake;
    CInputThread thread(wake, queue.get(), shared);
    // Taken beforehand, so that the check is on the increase by one marker.
    int passes = thread.GetLoopPassCount();
    thread.Drain();
    // In queue order across the wrap: 0x0190 is 400, 0x0290 is 656, 0x0390 is 912.
    EXPECT_EQ(log, (std::vector<std::string>{"r:400", "r:656", "r:912"}));
    EXPECT_EQ(thread.GetLoopPassCount(), passes + 1);
    // The read index has caught up with the write index, which is what an empty queue looks like.
    EXPECT_EQ(queue->readIndex, 2);
    EXPECT_TRUE(shared->inputMonitor.RemoveObserver(&r));
}

}  // namespace
