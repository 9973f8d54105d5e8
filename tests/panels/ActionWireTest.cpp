// What actions send, byte for byte, through the engine's ports on its virtual core: the wire
// table of every MIDI kind, port-addressed widgets and system-exclusive messages longer than an
// event holds.
#include "tests/engine/EngineFixture.h"

#include "audio/AudChannels.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The panel's host in a program with an engine and no document: the live sends go to the engine.
struct CTrackHost : CPanelHostDefaults {
    // Creates nothing, because SetUp has already made the one track the actions use.
    int EnsureTrack(int) override { return 1; }
    bool IsPlaySong(const CSeq* song) override { return engine && song && engine->GetPlaySong() == song; }
    void SendTrackEventNow(CTrack* track, const CEvent& event) override
    {
        if (engine)
            engine->SendTrackEventNow(track, event);
    }
    void SendEventNow(int port, const CEvent& event) override
    {
        if (engine)
            engine->GetMidiPorts().SendEventNow(port, -1, event, 0, 0);
    }
    void SendLongMsgToPort(int port, const uint8_t* data, uint32_t length) override
    {
        // No engine and no device on the port both end in a null device, and the message is then
        // dropped.
        if (CMidiOutDev* device = engine ? engine->GetMidiPorts().GetMidiOutPort(port) : nullptr)
            device->SendLongMsg(data, length);
    }
    CEngine* engine = nullptr;
};

class ActionWire : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine->GetAudioChannels().SetCounts(2, 0);
        // Two outputs are mapped so that a message sent to the wrong port shows up in the other
        // device's capture.
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=2\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        host.engine = engine.get();
        song = CSeq::Create();
        // Tracks are counted from 0 here but from 1 on widgets, so this is the track that
        // SetTrackNumber(1) reaches. Its port 1 is the second device.
        CTrack* t = CTrack::Create(song, 0);
        t->SetPort(1);
        t->SetChannel(-1);
        song->SetNow(100);  // past the start: volume widgets leave the track alone
        panel = std::make_unique<CPanel>(&host, song);
        // Whatever opening the engine sent is taken off both captures, so the tests can compare
        // whole lists.
        Sent(0);
        Sent(1);
    }
    void TearDown() override
    {
        // The panel was built on the song, so it must go before the song is destroyed; the base
        // fixture follows last.
        panel.reset();
        CSeq::Destroy(song);
        EngineFixture::TearDown();
    }
    std::vector<Bytes> Sent(int device)
    {
        // The virtual core moves only when told to, so pending output is run through before the
        // capture is read.
        Virtual().Advance(256);
        std::vector<Bytes> out;
        for (auto& c : Virtual().TakeCaptured(device))
            out.push_back(c.bytes);
        return out;
    }
    // A knob on track 1 whose value feeds the action's texts as "v".
    CWidget* Knob(int low = 0, int high = 16383)
    {
        CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, panel.get(), panel->GetRootCluster());
        w->SetTrackNumber(1);
        w->SetValueText("v");
        w->GetCtl()->SetRange(low, high, low, 0);
        return w;
    }

    CTrackHost host;
    CSeq* song = nullptr;
    std::unique_ptr<CPanel> panel;
};

TEST_F(ActionWire, EveryMidiKindSendsItsBytes)
{
    // The range holds every value in the table, including the negative wheel positions that the
    // default low of 0 would leave out.
    CWidget* w = Knob(-9000, 20000);
    struct Case {
        const char* what;
        int32_t kind;
        // Channel texts count from 1, so "3" gives status 0x92. With no text the track decides,
        // and its channel of -1 comes out as the first channel, 0xB0.
        const char *channel, *first, *second;
        int32_t value;
        std::vector<Bytes> want;
    };
    // Wide numbers are split into seven-bit halves. RPN 0x2A5 is 677 = 5 * 128 + 37, hence 5 and
    // 0x25; NRPN 300 is 2 * 128 + 44, and its value 1000 is 7 * 128 + 104. Bank 130 gives 1 and 2.
    // The wheel adds 8192 and sends the low half first, so 0 becomes 0x00 0x40.
    const std::vector<Case> cases = {
        {"note", kActNote, "3", "60", "v", 100, {{0x92, 60, 100}}},
        {"key aftertouch", kActKeyAft, "16", "v", "33", 61, {{0xAF, 61, 33}}},
        {"controller", kActController, nullptr, "7", "v", 99, {{0xB0, 7, 99}}},
        {"controller clamped", kActController, nullptr, "v", "v", 400, {{0xB0, 127, 127}}},
        {"channel aftertouch", kActChanAft, "2", "v", nullptr, 55, {{0xD1, 55}}},
        {"wheel centre", kActWheel, nullptr, "v", nullptr, 0, {{0xE0, 0x00, 0x40}}},
        {"wheel low", kActWheel, nullptr, "v", nullptr, -8192, {{0xE0, 0, 0}}},
        {"wheel high", kActWheel, nullptr, "v", nullptr, 8191, {{0xE0, 0x7F, 0x7F}}},
        {"rpn", kActRpn, "1", "v", "v + 1", 0x2A5, {{0xB0, 101, 5}, {0xB0, 100, 0x25}, {0xB0, 6, 5}, {0xB0, 38, 0x26}}},
        {"nrpn", kActNrpn, "1", "300", "v", 1000, {{0xB0, 99, 2}, {0xB0, 98, 44}, {0xB0, 6, 7}, {0xB0, 38, 104}}},
        {"patch with bank", kActPatch, "4", "130", "v", 5, {{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 5}}},
        {"sysx", kActSysxData, nullptr, "$F0 $43 v $F7", nullptr, 0x11, {{0xF0, 0x43, 0x11, 0xF7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(w->GetFirstAction().Set(c.kind, c.channel, c.first, c.second, 0, 0), 0);
        w->SetValue(c.value, 1, w, 1);
        EXPECT_EQ(Sent(1), c.want);
        // Silence on device 0 shows that the event followed the track's port.
        EXPECT_TRUE(Sent(0).empty());
    }
}

TEST_F(ActionWire, PortAddressedWidgetsSendToTheirPort)
{
    CWidget* w = Knob();
    // The knob still belongs to track 1, whose port is 1; the widget's own port number wins over
    // it.
    w->SetPortNumber(0);
    ASSERT_EQ(w->GetFirstAction().Set(kActController, "2", "10", "v", 0, 0), 0);
    w->SetValue(64, 1, w, 0);
    EXPECT_EQ(Sent(0), (std::vector<Bytes>{{0xB1, 10, 64}}));
    EXPECT_TRUE(Sent(1).empty());
    // The port text is an expression too.
    w->SetPortText("v - 63");
    // 64 - 63 selects port 1. The knob already holds 64, yet the message is expected again.
    w->SetValue(64, 1, w, 1);
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0xB1, 10, 64}}));
}

TEST_F(ActionWire, LongSystemExclusiveMessagesGoOutWhole)
{
    std::string text = "$F0";
    Bytes want = {0xF0};
    // The remainder keeps each data byte below 128, as system-exclusive data must be. With the
    // knob's byte and the two framing bytes the message is 401 bytes long.
    for (int i = 0; i < 398; ++i) {
        text += " " + std::to_string(i % 100);
        want.push_back(uint8_t(i % 100));
    }
    text += " v $F7";
    want.push_back(9);
    want.push_back(0xF7);
    CWidget* w = Knob();
    ASSERT_EQ(w->GetFirstAction().Set(kActSysxData, nullptr, text.c_str(), nullptr, 0, 0), 0);
    w->SetValue(9, 1, w, 0);
    // The expected list has a single element, so a message delivered in pieces would fail even if
    // its bytes were right.
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{want}));
}

} // namespace
