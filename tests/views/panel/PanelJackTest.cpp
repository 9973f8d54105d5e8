// A panel on a private JACK server: what its actions send arrives at a capture client byte for
// byte, and what a source client plays into our input moves its widgets through the observer.
#include "PanelLiveFixture.h"

#include "JackTestServer.h"
#include "engine/EngineThread.h"
#include "panels/model/Action.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "platform/sys/SysClock.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/EngineTransport.h"
#include "views/panel/PanelEventObserver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds on the engine's fixture instead of PanelLiveFixture, so it has to install the view host
// and the metrics itself.
class PanelJack : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        IViewHost::Install(&viewHost);
        IPanelMetrics::Install(&metrics);
        TestApp();
    }
    void TearDown() override
    {
        // The installed pointers lead to members of this fixture, so they are taken back before
        // those members are destroyed. The order is the reverse of SetUp.
        IPanelMetrics::Install(nullptr);
        IViewHost::Install(nullptr);
        EngineFixture::TearDown();
    }
    // Everything captured after the given count, waiting for at least want messages.
    static std::vector<Bytes> Captured(jacktest::PeerClient& peer, size_t from, size_t want)
    {
        peer.WaitCaptured(from + want, 5000);
        // The wait above ends once enough messages are there. This pause lets surplus ones arrive
        // too, so that comparing the whole list also catches a message sent twice.
        SleepMsec(30);
        std::vector<Bytes> out;
        auto got = peer.Captured();
        // A captured message has its bytes either in longBytes or, when that is empty, in the
        // first size bytes of the short buffer. Both come out as one plain byte vector.
        for (size_t i = from; i < got.size(); ++i)
            out.push_back(got[i].longBytes.empty() ? Bytes(got[i].bytes, got[i].bytes + got[i].size) : got[i].longBytes);
        return out;
    }
    // Alternates between delivering posted messages and sleeping 10 ms, so 600 gives 60 rounds.
    // The last delivery takes what arrived during the final sleep. It runs for the full time,
    // which also suits checks that nothing happens.
    static void DeliverFor(int msec)
    {
        for (int i = 0; i < msec / 10; ++i) {
            QCoreApplication::sendPostedEvents();
            SleepMsec(10);
        }
        QCoreApplication::sendPostedEvents();
    }

    CFakeViewHost viewHost;
    CQuietMetrics metrics;
};

TEST_F(PanelJack, ActionsSendTheirBytesToTheTracksPortAndPortAddressedOnesToTheirs)
{
    REQUIRE_JACK();
    jacktest::PeerClient first(jacktest::UniqueName("hdpanel_a")), second(jacktest::UniqueName("hdpanel_b"));
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    // Output 0 is the first client and output 1 the second. The file is written before the engine
    // opens, and the port numbers used below refer to this order.
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" + first.CaptureName() + "\n1=" +
             second.CaptureName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    SleepMsec(100);
    // Transport and services are declared before s, so they outlive the document that is given
    // them. SetServices replaces the ones CSongPanel set in its constructor.
    CEngineTestTransport transport(*engine);
    CDocServices services(transport);
    CSongPanel s;
    s.doc.SetServices(services);
    s.Clip(0, {Controller(0, 7, 100)});
    CTrack* track = s.Song()->GetTrack(0);
    // Both numbers count from 0: port 1 is the second client, and channel 2 gives the status byte
    // 0xB2 expected below.
    track->SetPort(1);
    track->SetChannel(2);
    s.Song()->SetNow(100); // past the start: volume widgets leave the track's setting alone
    CPanel& panel = s.Build({0});
    CWidget* volume = s.Controller(0, 7);
    // Counts what has already been captured, so that the checks look at later messages and not at
    // anything sent while opening.
    size_t seenA = first.Captured().size(), seenB = second.Captured().size();
    volume->SetValue(77, 1, volume, 0);
    EXPECT_EQ(Captured(second, seenB, 1), (std::vector<Bytes>{{0xB2, 7, 77}})) << "the default volume on the track's channel";
    seenB = second.Captured().size();
    // A forced channel overrides the actions' own: the table below sends on theirs.
    track->SetChannel(-1);

    CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &panel, panel.GetRootCluster());
    w->SetTrackNumber(1);
    w->SetValueText("v");
    // The range has to hold the table's values, such as 1000 and 0x2A5, which are beyond a 7-bit
    // controller.
    w->GetCtl()->SetRange(-9000, 20000, -9000, 0);
    // The channel is text counted from 1, so "4" gives status 0xB3; the system-exclusive cases
    // have none. want lists the messages in the order they must arrive.
    struct Case {
        const char* what;
        int32_t kind;
        const char *channel, *first, *second;
        int32_t value;
        std::vector<Bytes> want;
    };
    // Numbers are split into 7-bit halves: 0x2A5 is 5 * 128 + 0x25, 300 is 2 * 128 + 44, 1000 is 7
    // * 128 + 104 and bank 130 is 1 * 128 + 2. Wheel amount 0 is the centre, 0x2000, sent low half
    // first. Checksum_3 starts at byte 3, counted from 0: 0x20 + 0x00 + 0x10 is 0x30, and 0x50
    // completes it to 0x80.
    const std::vector<Case> cases = {
        {"rpn", kActRpn, "1", "v", "v + 1", 0x2A5, {{0xB0, 101, 5}, {0xB0, 100, 0x25}, {0xB0, 6, 5}, {0xB0, 38, 0x26}}},
        {"nrpn", kActNrpn, "1", "300", "v", 1000, {{0xB0, 99, 2}, {0xB0, 98, 44}, {0xB0, 6, 7}, {0xB0, 38, 104}}},
        {"wheel amount 0", kActWheel, "1", "v", nullptr, 0, {{0xE0, 0x00, 0x40}}},
        {"checksum", kActSysxData, nullptr, "$F0 $7D $01 $20 $00 v Checksum_3 $F7", nullptr, 0x10,
         {{0xF0, 0x7D, 0x01, 0x20, 0x00, 0x10, 0x50, 0xF7}}},
        {"two messages of one template", kActSysxData, nullptr, "$F0 1 (v + 1) $F7 $F0 2 v $F7", nullptr, 5,
         {{0xF0, 1, 6, 0xF7}, {0xF0, 2, 5, 0xF7}}},
        {"bank then patch", kActPatch, "4", "130", "v", 5, {{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(w->GetFirstAction().Set(c.kind, c.channel, c.first, c.second, 0, 0), 0);
        w->SetValue(c.value, 1, w, 1);
        EXPECT_EQ(Captured(second, seenB, c.want.size()), c.want);
        // Moves the mark past this case's messages, so that the next case compares its own alone.
        seenB = second.Captured().size();
    }
    // A port-addressed widget goes to its own port.
    w->SetPortNumber(0);
    ASSERT_EQ(w->GetFirstAction().Set(kActController, "2", "10", "v", 0, 0), 0);
    w->SetValue(64, 1, w, 0);
    EXPECT_EQ(Captured(first, seenA, 1), (std::vector<Bytes>{{0xB1, 10, 64}}));
    // The track still has port 1, so a message here would mean that the widget's own port was
    // ignored.
    EXPECT_EQ(second.Captured().size(), seenB);
    // The panel goes while the engine is still open and the document still has its transport.
    s.panel.reset();
    engine->Close();
}

TEST_F(PanelJack, InputMovesWidgetsOnlyInUpdateMode)
{
    REQUIRE_JACK();
    jacktest::PeerClient source(jacktest::UniqueName("hdpanel_src"));
    ASSERT_TRUE(source.IsOpen());
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    engine->GetThreads().GetInputThread()->Resume();
    CSongPanel s;
    s.Clip(0, {Controller(0, 7, 100)});
    s.Song()->SetNow(100);
    CPanel& panel = s.Build({0});
    CWidget* volume = s.Controller(0, 7);
    CPanelEventObserver observer;
    // The input a document's transport over the engine hands its panels.
    ASSERT_EQ(observer.AddPanel(&panel, CEngineTestTransport(*engine).GetMidiInput()), 1);
    // A sysx template of 600 bytes taking its level from byte 598.
    std::string text = "$F0 $7D";
    for (int i = 0; i < 596; ++i)
        text += " $00";
    text += " Level $F7";
    CWidget* knob = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &panel, panel.GetRootCluster());
    knob->SetTrackNumber(1);
    knob->SetValueText("Level");
    ASSERT_EQ(knob->GetFirstAction().Set(kActSysxData, nullptr, text.c_str(), nullptr, 0, 0), 0);

    // Times are in frames. The start lies a tenth of a second ahead so that all three messages are
    // scheduled before the first is due, and the offsets of 64 and 128 keep them in order.
    int64_t at = source.FrameNow() + jacktest::Rate / 10;
    ASSERT_TRUE(source.Schedule(at, {0xB0, 7, 33}));
    ASSERT_TRUE(source.Schedule(at + 64, {0xB1, 7, 99}));
    Bytes message(600, 0);
    message[0] = 0xF0;
    message[1] = 0x7D;
    message[598] = 0x2A;
    message[599] = 0xF7;
    ASSERT_TRUE(source.Schedule(at + 128, message));
    DeliverFor(600);
    // The message on channel 2 comes after the one on channel 1, so a panel that ignored the
    // channel would end at 99.
    EXPECT_EQ(volume->GetValue(), 33) << "CC 7 on channel 1 moves it; on channel 2 nothing";
    EXPECT_EQ(panel.FindVariable("Level")->GetValue(), 0x2A) << "the message arrives whole";

    panel.SetModes(1, 0);
    at = source.FrameNow() + jacktest::Rate / 10;
    ASSERT_TRUE(source.Schedule(at, {0xB0, 7, 5}));
    // A change that must not happen cannot be waited for, so the test delivers for a fixed time,
    // well past the moment the message is due.
    DeliverFor(400);
    EXPECT_EQ(volume->GetValue(), 33) << "update mode off";
    observer.RemovePanel(&panel);
    engine->Close();
}

} // namespace
