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
    Recorder a(&log, "a"), b(&log, "b"), elsewhere(&log, "elsewhere");
    CMidiInputMonitor monitor, other;
    ASSERT_TRUE(other.AddObserver(&elsewhere));
    EXPECT_TRUE(monitor.AddObserver(&a));
    EXPECT_FALSE(monitor.AddObserver(&a));
    EXPECT_FALSE(monitor.AddObserver(nullptr));
    EXPECT_TRUE(monitor.AddObserver(&b));
    EXPECT_EQ(monitor.GetObserverCount(), 2);
    monitor.NotifyShortMsg(0x90);
    const uint8_t bytes[] = {0xF0, 1, 0xF7};
    monitor.NotifyLongMsg(bytes, 3);
    EXPECT_EQ(log.size(), 4u) << "another monitor's observers hear none of it";
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:144"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:long3"), 1);
    EXPECT_TRUE(monitor.RemoveObserver(&a));
    EXPECT_FALSE(monitor.RemoveObserver(&a));
    monitor.NotifyShortMsg(0x80);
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
    engine->GetInputEvent()->Set();
    EXPECT_TRUE(r.arrived.Wait(3000));
    Virtual().Inject(0, 300, {0x90, 64, 1});
    Virtual().Advance(256);
    EXPECT_TRUE(r.arrived.Wait(3000));
    {
        std::lock_guard lock(r.m);
        EXPECT_EQ(log, (std::vector<std::string>{"r:" + std::to_string(0x0201B0), "r:" + std::to_string(0x014090)}));
    }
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
    release = false;
    entered = false;
    engine->GetThreads().GetPlayThread()->SetPump([] {
        entered = true;
        while (!release)
            SleepMsec(5);
        return true;
    });
    engine->GetThreads().GetPlayThread()->Resume();
    for (int i = 0; i < 300 && !entered; ++i)
        SleepMsec(10);
    ASSERT_TRUE(entered);
    engine->Close();  // gives up on the play thread after 3 s
    EXPECT_FALSE(engine->IsOpen());
    release = true;          // the thread finishes on an object that is still there
    SleepMsec(100);
}

}  // namespace

#include "song/RpnParserSet.h"

namespace {

// Keeps every event it is given, as text.
class EventLog : public CMidiInputMonitor::CEventObserver {
public:
    void OnEvent(CEvent* e) override
    {
        int coarse = 0;
        std::string s;
        switch (e->GetType()) {
        case CEvent::Note: s = "note " + std::to_string(e->GetKey()) + " " + std::to_string(e->GetVelocity()); break;
        case CEvent::Control:
            s = "ctrl " + std::to_string(e->GetParamNumber()) + " " + std::to_string(e->GetParamValue());
            break;
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            int v = e->GetParamValue(&coarse);
            s = std::string(e->GetType() == CEvent::Rpn ? "rpn " : "nrpn ") + std::to_string(e->GetParamNumber()) +
                " " + std::to_string(v) + (coarse ? " coarse" : "");
            break;
        }
        case CEvent::KeyAft: s = "keyaft " + std::to_string(e->GetData1()) + " " + std::to_string(e->GetData2()); break;
        case CEvent::ChanAft: s = "chanaft " + std::to_string(e->GetValue()); break;
        case CEvent::Wheel: s = "wheel " + std::to_string(e->GetData1()) + " " + std::to_string(e->GetData2()); break;
        case CEvent::SysxData: s = "sysx " + std::to_string(e->GetSysxLength()); break;
        default: s = "other"; break;
        }
        log.push_back(s + " ch" + std::to_string(e->HasChannel() ? e->GetChannel() : -1));
    }
    std::vector<std::string> log;
};

uint32_t Msg(int status, int d1, int d2 = 0) { return static_cast<uint32_t>(status | d1 << 8 | d2 << 16); }

TEST(EventObserver, TurnsMessagesIntoEvents)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> in;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"note on", {Msg(0x93, 60, 100)}, {"note 60 100 ch3"}},
        {"note on with velocity 0 and note off give nothing", {Msg(0x90, 60, 0), Msg(0x80, 60, 64)}, {}},
        {"RPN 0 = 256, then the LSB merges into the same event",
         {Msg(0xB0, 101, 0), Msg(0xB0, 100, 0), Msg(0xB0, 6, 2), Msg(0xB0, 38, 0)},
         {"rpn 0 256 coarse ch0", "rpn 0 256 ch0"}},
        {"NRPN 136 = 8192", {Msg(0xB5, 99, 1), Msg(0xB5, 98, 8), Msg(0xB5, 6, 64)}, {"nrpn 136 8192 coarse ch5"}},
        {"a plain controller", {Msg(0xB2, 7, 100)}, {"ctrl 7 100 ch2"}},
        {"all notes off gives nothing", {Msg(0xB0, 123, 0)}, {}},
        {"program change gives nothing", {Msg(0xC0, 5)}, {}},
        {"aftertouch and wheel", {Msg(0xA1, 64, 33), Msg(0xD1, 99), Msg(0xE1, 1, 64)},
         {"keyaft 64 33 ch1", "chanaft 99 ch1", "wheel 1 64 ch1"}},
        // Only an RPN built by the message just before may take the LSB.
        {"an LSB after another message makes a new event",
         {Msg(0xB0, 101, 0), Msg(0xB0, 100, 0), Msg(0xB0, 6, 2), Msg(0xD0, 5), Msg(0xB0, 38, 1)},
         {"rpn 0 256 coarse ch0", "chanaft 5 ch0", "rpn 0 257 coarse ch0"}},
        {"system messages give nothing", {Msg(0xF8, 0), Msg(0xFE, 0)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog obs;
        for (uint32_t m : c.in)
            obs.OnShortMsg(m);
        EXPECT_EQ(obs.log, c.want);
    }
    EventLog obs;
    const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    obs.OnLongMsg(sysx, 6);
    EXPECT_EQ(obs.log, (std::vector<std::string>{"sysx 6 ch-1"}));
}

TEST(EventObserver, WithoutTranslationControllersStayControllers)
{
    bool was = CRpnParserSet::GetTranslate();
    CRpnParserSet::SetTranslate(false);
    EventLog obs;
    obs.OnShortMsg(Msg(0xB0, 101, 0));
    obs.OnShortMsg(Msg(0xB0, 6, 2));
    EXPECT_EQ(obs.log, (std::vector<std::string>{"ctrl 101 0 ch0", "ctrl 6 2 ch0"}));
    CRpnParserSet::SetTranslate(was);
}

}  // namespace

namespace {

TEST(InputThread, DrainsAcrossTheWrapOfTheQueue)
{
    auto queue = std::make_unique<SeqMidiInQueue>();
    queue->readIndex = 4094;
    queue->writeIndex = 2;
    queue->entries[4094] = {10, 0x0190};
    queue->entries[4095] = {11, SEQ_INPUT_LOOP_PASS};
    queue->entries[0] = {12, 0x0290};
    queue->entries[1] = {13, 0x0390};
    std::vector<std::string> log;
    Recorder r(&log, "r");
    auto shared = std::make_shared<SEngineThreadShared>();
    ASSERT_TRUE(shared->inputMonitor.AddObserver(&r));
    CSysEvent wake;
    CInputThread thread(wake, queue.get(), shared);
    int passes = thread.GetLoopPassCount();
    thread.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"r:400", "r:656", "r:912"}));
    EXPECT_EQ(thread.GetLoopPassCount(), passes + 1);
    EXPECT_EQ(queue->readIndex, 2);
    EXPECT_TRUE(shared->inputMonitor.RemoveObserver(&r));
}

}  // namespace
