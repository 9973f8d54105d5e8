// MIDI input to the open panels: what the input thread hands the observer reaches every open panel
// once, on the user-interface thread; system-exclusive chunks arrive joined.
#include "PanelLiveFixture.h"

#include "app/EngineMidiInput.h"
#include "engine/MidiInputMonitor.h"
#include "panels/model/Action.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "views/panel/PanelEventObserver.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Notes what is posted before the panels get it.
class CNotingObserver : public CPanelEventObserver {
public:
    // Notes the type of each message, and a copy of the bytes of a system-exclusive one, then
    // passes it on to the base class. The copy is taken before that call, so the notes do not
    // depend on what the base class does with the vector behind data.
    void OnMessage(uintptr_t type, intptr_t data) override
    {
        if (type == kSysx)
            sysx.push_back(*reinterpret_cast<std::vector<uint8_t>*>(data));
        types.push_back(int(type));
        CPanelEventObserver::OnMessage(type, data);
    }
    std::vector<int> types;
    std::vector<std::vector<uint8_t>> sysx;
};

class PanelEventObserver : public PanelLiveFixture {
protected:
    PanelEventObserver() { TestApp(); }
    // Posted messages wait until this call hands them over on the calling thread. The tests here
    // run no event loop, so a check made before it would not see their effect.
    static void Deliver() { QCoreApplication::sendPostedEvents(); }
    // The status goes into the low byte and the data bytes above it: Pack(0x90, 60, 0) gives
    // 0x3C90.
    static uint32_t Pack(int status, int d1, int d2) { return uint32_t(status) | uint32_t(d1) << 8 | uint32_t(d2) << 16; }
    // An engine's input monitor, and the input the panels' document hands them of it.
    std::shared_ptr<CMidiInputMonitor> monitor = std::make_shared<CMidiInputMonitor>();
    std::shared_ptr<IMidiInput> input = std::make_shared<CEngineMidiInput>(monitor);
};

// AddPanel and RemovePanel return 1 when the set of panels changes and 0 for a panel that is
// already in or already out. With two panels the monitor still counts one observer, which stays
// until the last panel is removed.
TEST_F(PanelEventObserver, RegisteredOnlyWhileAPanelIsOpen)
{
    CSongPanel a, b;
    a.Clip(0, {Controller(0, 7, 1)});
    b.Clip(0, {Controller(0, 7, 1)});
    a.Build({0});
    b.Build({0});
    CNotingObserver observer;
    EXPECT_EQ(observer.AddPanel(a.panel.get(), input), 1);
    EXPECT_EQ(observer.AddPanel(a.panel.get(), input), 0);
    EXPECT_EQ(observer.AddPanel(b.panel.get(), input), 1);
    EXPECT_EQ(monitor->GetObserverCount(), 1);
    EXPECT_EQ(observer.RemovePanel(a.panel.get()), 1);
    EXPECT_TRUE(observer.IsObserving());
    EXPECT_EQ(observer.RemovePanel(a.panel.get()), 0);
    EXPECT_EQ(observer.RemovePanel(b.panel.get()), 1);
    EXPECT_FALSE(observer.IsObserving());
    EXPECT_EQ(monitor->GetObserverCount(), 0);
}

TEST_F(PanelEventObserver, ControllersAndNoteOffsReachThePanelOnTheirChannel)
{
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 1)});
    s.Build({0});
    CNotingObserver observer;
    ASSERT_EQ(observer.AddPanel(s.panel.get(), input), 1);
    CWidget* volume = s.Controller(0, 7);
    // From the input thread, as the engine delivers it.
    QThread* thread = QThread::create([this] {
        monitor->NotifyShortMsg(0xB0 | 7 << 8 | 33 << 16);  // channel 1
        monitor->NotifyShortMsg(0xB1 | 7 << 8 | 99 << 16);  // channel 2
    });
    thread->start();
    // Once the thread has ended both messages have been handed in, so a single Deliver is enough,
    // and the panel handles them on the test's thread.
    thread->wait();
    delete thread;
    Deliver();
    EXPECT_EQ(volume->GetValue(), 33) << "channel 1 moves it, channel 2 does not";
    // A Note action on key 60 sees a note-off, and a note-on of velocity 0, once each as velocity 0.
    CWidget* key = CWidgetCtlFactory::CreateWidget(kWidgetButton, s.panel.get(), s.panel->GetRootCluster());
    key->SetTrackNumber(1);
    key->SetValueText("vel");
    ASSERT_EQ(key->GetFirstAction().Set(kActNote, nullptr, "60", "vel", 0, 0), 0);
    s.panel->FindVariable("vel")->SetValue(100, 1, nullptr, 0);
    for (uint32_t message : {Pack(0x80, 60, 64), Pack(0x90, 60, 0)}) {
        // Each message starts from 100, so the 0 expected below cannot be left over from the
        // message before.
        s.panel->FindVariable("vel")->SetValue(100, 1, nullptr, 0);
        observer.types.clear();
        observer.OnShortMsg(message);
        Deliver();
        // Exactly one type is noted per message. The note-on with velocity 0 counts as a note-off,
        // and the release velocity 64 of the real note-off reads as 0 in the variable.
        EXPECT_EQ(observer.types, std::vector<int>{CPanelEventObserver::kNoteOff}) << std::hex << message;
        EXPECT_EQ(s.panel->FindVariable("vel")->GetValue(), 0);
    }
    observer.RemovePanel(s.panel.get());
}

TEST_F(PanelEventObserver, SystemExclusiveChunksAreJoined)
{
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 1)});
    s.Build({0});
    // A 600-byte message whose template takes the level from byte 598.
    std::string text = "$F0 $7D";
    // $F0 and $7D are bytes 0 and 1 and the zeros are bytes 2 to 597, which puts Level at 598 and
    // $F7 at 599.
    for (int i = 0; i < 596; ++i)
        text += " $00";
    text += " Level $F7";
    CWidget* knob = CWidgetCtlFactory::CreateWidget(kWidgetKnob, s.panel.get(), s.panel->GetRootCluster());
    knob->SetTrackNumber(1);
    knob->SetValueText("Level");
    ASSERT_EQ(knob->GetFirstAction().Set(kActSysxData, nullptr, text.c_str(), nullptr, 0, 0), 0);
    CNotingObserver observer;
    ASSERT_EQ(observer.AddPanel(s.panel.get(), input), 1);
    std::vector<uint8_t> message(600, 0);
    message[0] = 0xF0;
    message[1] = 0x7D;
    message[598] = 0x2A;
    message[599] = 0xF7;
    // As the core hands it over: 255-byte chunks.
    for (size_t at = 0; at < message.size(); at += 255)
        monitor->NotifyLongMsg(message.data() + at, uint32_t(std::min<size_t>(255, message.size() - at)));
    Deliver();
    // The message went in as chunks of 255, 255 and 90 bytes and must be posted once, whole.
    ASSERT_EQ(observer.sysx.size(), 1u);
    EXPECT_EQ(observer.sysx[0], message);
    EXPECT_EQ(s.panel->FindVariable("Level")->GetValue(), 0x2A);

    struct Case {
        const char* name;
        // An empty entry is not a chunk: it marks a short message sent at that place in the
        // sequence.
        std::vector<std::vector<uint8_t>> chunks;
        std::vector<std::vector<uint8_t>> posted;
    };
    const std::vector<Case> cases = {
        {"a new F0 drops the unfinished message", {{0xF0, 1, 2}, {0xF0, 3}, {4, 0xF7}}, {{0xF0, 3, 4, 0xF7}}},
        {"a continuation without a start", {{5, 6}, {7, 0xF7}}, {}},
        {"a whole message in one chunk", {{0xF0, 9, 0xF7}}, {{0xF0, 9, 0xF7}}},
        {"an event between chunks drops it", {{0xF0, 1}, {}, {2, 0xF7}}, {}},
    };
    // The cases share one observer, so bytes it kept from one case would show up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observer.sysx.clear();
        for (const auto& chunk : c.chunks) {
            if (chunk.empty())
                observer.OnShortMsg(Pack(0xB0, 1, 1));
            else
                observer.OnLongMsg(chunk.data(), uint32_t(chunk.size()));
        }
        Deliver();
        EXPECT_EQ(observer.sysx, c.posted);
    }
    observer.RemovePanel(s.panel.get());
}

TEST_F(PanelEventObserver, AMessageWithoutEndIsDroppedAtTheBound)
{
    CNotingObserver observer;
    std::vector<uint8_t> chunk(255, 1);
    chunk[0] = 0xF0;
    observer.OnLongMsg(chunk.data(), 255);
    // The later chunks must not begin with F0, which would start a new message and drop the bytes
    // collected so far.
    chunk[0] = 1;
    // total equals the bytes fed so far, and the loop ends once it is above kMaxMessage, so the
    // bound is crossed whatever its value.
    for (size_t total = 255; total <= CPanelEventObserver::kMaxMessage; total += 255)
        observer.OnLongMsg(chunk.data(), 255);
    const std::vector<uint8_t> end = {0xF7};
    observer.OnLongMsg(end.data(), 1);
    Deliver();
    EXPECT_TRUE(observer.sysx.empty()) << "the overlong message went, and its end starts nothing";
}

} // namespace
