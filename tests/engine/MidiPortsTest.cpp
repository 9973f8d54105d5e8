// Port numbering and immediate sending of single events, byte for byte on the virtual core.
#include "EngineFixture.h"

#include "audio/AudChannels.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "song/Event.h"
#include "song/MidiEcho.h"
#include "song/Seq.h"
#include "song/SeqServices.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Checks how port numbers map to MIDI devices and audio channels, and which bytes events turn into
// on the way out. The fixture opens the engine on the virtual core with two MIDI outputs and four
// audio outputs. Tests send or inject through the engine, then call Sent, which runs the core
// forward and returns the messages one device received, for comparison byte for byte. One test
// uses the base fixture directly, because it needs an engine without audio outputs.
class PortsFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The expectations below rest on these numbers: four audio outputs here and in the
        // settings, and two MIDI devices for ports to wrap over.
        engine->GetAudioChannels().SetCounts(4, 0);
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=4\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n");
        // A fatal failure in SetUp keeps GoogleTest from running the test body.
        ASSERT_EQ(engine->Open("virtual"), 0);
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
    }
    // Takes the captured messages away, so each call returns only what was sent since the last
    // one. The step of 256 frames also covers input injected 10 frames ahead.
    std::vector<Bytes> Sent(int device)
    {
        Virtual().Advance(256);
        std::vector<Bytes> out;
        for (auto& c : Virtual().TakeCaptured(device))
            out.push_back(c.bytes);
        return out;
    }
};

// The channel is joined to the type by OR, so it must lie in 0 to 15.
CEvent Note(int ch, int key, int vel)
{
    CEvent e;
    e.Init(CEvent::Note | ch, 0);
    e.SetKey(key);
    e.SetVelocity(vel);
    return e;
}

CEvent WithData(int type, int ch, int a, int b)
{
    CEvent e;
    e.InitWithData(type, a, b);
    e.SetChannel(ch);
    return e;
}

TEST_F(PortsFixture, PortNumbersWrapAndNegativePortsAreAudioChannels)
{
    // With two devices, port 5 wraps to 5 - 4 = 1, and port -1 wraps to -1 + 2 = 1.
    EXPECT_EQ(engine->GetMidiPorts().GetMidiOutPort(5), engine->GetMidiPorts().GetMidiOutPort(1));
    EXPECT_EQ(engine->GetMidiPorts().GetMidiOutPort(-1), engine->GetMidiPorts().GetMidiOutPort(1));
    EXPECT_EQ(engine->GetMidiPorts().GetAudioOutputCount(), 4);
    CSeq* song = CSeq::Create();  // made under the engine, as the document's song is
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetSeqTransport().GetAudioOutputCount(), 4);  // what the song files see
    CSeq::Destroy(song);
    // An audio port is its channel minus the number of outputs: -1 + 4 = 3. In the other direction
    // channel 5 first wraps to 1, and 1 - 4 = -3.
    EXPECT_EQ(engine->GetMidiPorts().PortToAudioChannel(-1), 3);
    EXPECT_EQ(engine->GetMidiPorts().AudioChannelToPort(5), -3);
    EXPECT_EQ(engine->GetMidiPorts().AudioChannelToPort(0), -4);
    EXPECT_TRUE(IsMidiPort(0));
    EXPECT_FALSE(IsMidiPort(-1));
    // Names count from one, so channel 3 is "Audio 4".
    EXPECT_EQ(engine->GetMidiPorts().GetPortName(-1), "Audio 4");
    EXPECT_EQ(engine->GetMidiPorts().GetPortName(-5), "");  // below the audio outputs
    // A port of an output this machine lacks plays on the first one.
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-1), 3);
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-4), 0);
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-5), 0);
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-128), 0);

    ASSERT_TRUE(engine->GetMidiPorts().SendShortMsgToPort(5, 0x90, 60, 100));
    // A program change has a single data byte, so only two bytes are expected on the wire.
    ASSERT_TRUE(engine->GetMidiPorts().SendShortMsgToPort(0, 0x0000C0, 7));
    // A negative port belongs to audio and takes no MIDI message.
    EXPECT_FALSE(engine->GetMidiPorts().SendShortMsgToPort(-1, 0x90));
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0x90, 60, 100}}));
    EXPECT_EQ(Sent(0), (std::vector<Bytes>{{0xC0, 7}}));
}

// Without audio outputs a track made for audio still gets an audio port, which plays on the
// first output once there is one (it was MIDI port 0, and its audio was never heard).
TEST_F(EngineFixture, WithoutAudioOutputsAudioTracksKeepAudioPorts)
{
    engine->GetAudioChannels().SetCounts(0, 0);
    WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=0\n[MIDI Output Devices]\n0=virtual:out_a\n");
    ASSERT_EQ(engine->Open("virtual"), 0);
    ASSERT_EQ(engine->GetMidiPorts().GetAudioOutputCount(), 0);
    // With no outputs to wrap over, different channels all land on port -1.
    EXPECT_EQ(engine->GetMidiPorts().AudioChannelToPort(0), -1);
    EXPECT_EQ(engine->GetMidiPorts().AudioChannelToPort(3), -1);
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-1), 0);
    EXPECT_EQ(engine->GetMidiPorts().AudioOutputOfPort(-2), 0);
    // The port maps to output 0 above, yet has no name while there is no audio output.
    EXPECT_EQ(engine->GetMidiPorts().GetPortName(-1), "");
}

TEST_F(PortsFixture, EventsGoOutAsTheirMessages)
{
    // A channel of -1 keeps the event's own channel. One event may give several messages, and want
    // holds them in sending order.
    struct Case {
        const char* what;
        CEvent event;
        int channel;
        int keyOffset, velocityOffset;
        std::vector<Bytes> want;
    };
    CEvent patch;
    // Bank 130 is 1 * 128 + 2, so the case below expects controller 0 with 1 and controller 32
    // with 2, both ahead of the patch change.
    patch.InitWithData(CEvent::Patch, 130, 5);
    patch.SetBankMethod(0);
    CEvent wheel;
    wheel.Init(CEvent::Wheel | 4, 0);
    // 0x2001 splits into seven-bit halves: the low one is 0x01 and the high one is 0x40.
    wheel.SetWheelValue(0x2001);
    CEvent chanAft;
    chanAft.Init(CEvent::ChanAft | 1, 0);
    chanAft.SetValue(99);
    const uint8_t sysx[] = {0xF0, 0x41, 0x10, 0xF7};
    CEvent sx;
    sx.InitSysxData(sysx, 4);
    // Keys that leave the range move by an octave: 120 + 10 = 130 becomes 118, and 3 - 10 = -7
    // becomes 5. Velocities are held within 1 to 127, but 0 stays 0, since a note-on with velocity
    // 0 means note off. Parameter numbers and values are split by 128: 0x0203 is 515 = 4 * 128 +
    // 3, sent as 4 and then 3.
    const Case cases[] = {
        {"key 120 + 10 keeps its pitch class", Note(0, 120, 100), -1, 10, 0, {{0x90, 118, 100}}},
        {"key 3 - 10", Note(0, 3, 100), -1, -10, 0, {{0x90, 5, 100}}},
        {"velocity 100 + 40 is 127", Note(0, 60, 100), -1, 0, 40, {{0x90, 60, 127}}},
        {"velocity 0 stays 0", Note(0, 60, 0), -1, 0, 40, {{0x90, 60, 0}}},
        {"velocity 10 - 40 is 1", Note(0, 60, 10), -1, 0, -40, {{0x90, 60, 1}}},
        {"the given channel wins", Note(3, 60, 90), 9, 0, 0, {{0x99, 60, 90}}},
        {"RPN 0x0102 = 0x0203 on channel 2", WithData(CEvent::Rpn, 2, 0x0102, 0x0203), -1, 0, 0,
         {{0xB2, 0x65, 0x02}, {0xB2, 0x64, 0x02}, {0xB2, 0x06, 0x04}, {0xB2, 0x26, 0x03}}},
        {"NRPN 136 = 8192", WithData(CEvent::Nrpn, 0, 136, 8192), -1, 0, 0,
         {{0xB0, 99, 1}, {0xB0, 98, 8}, {0xB0, 6, 64}, {0xB0, 38, 0}}},
        {"controller", WithData(CEvent::Control, 5, 7, 100), -1, 0, 0, {{0xB5, 7, 100}}},
        {"key aftertouch", WithData(CEvent::KeyAft, 6, 64, 33), -1, 0, 0, {{0xA6, 64, 33}}},
        {"channel aftertouch is two bytes", chanAft, -1, 0, 0, {{0xD1, 99}}},
        {"pitch wheel low then high", wheel, -1, 0, 0, {{0xE4, 0x01, 0x40}}},
        {"patch with bank 130 by method 0", patch, 3, 0, 0, {{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 5}}},
        {"system exclusive", sx, -1, 0, 0, {Bytes(sysx, sysx + 4)}},
    };
    // Sent empties the capture after each case, so a stray message is reported under the case that
    // caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(engine->GetMidiPorts().SendEventNow(0, c.channel, c.event, c.keyOffset, c.velocityOffset));
        EXPECT_EQ(Sent(0), c.want);
    }
    CEvent text;
    text.InitText(CEvent::Text, "not a message");
    // Text has no MIDI message, so the call reports false and nothing reaches the device.
    EXPECT_FALSE(engine->GetMidiPorts().SendEventNow(0, -1, text, 0, 0));
    EXPECT_TRUE(Sent(0).empty());
}

TEST_F(PortsFixture, EchoReachesTheCoreWithHandlesOfItsPorts)
{
    CMidiEcho echo;
    echo.SetMode(CMidiEcho::Manual);
    echo.SetPort(1);
    echo.SetChannel(4);
    echo.SetKeyOffset(-12);
    engine->GetMidiPorts().SetLocalOnPort(-1, &echo);
    ASSERT_TRUE(engine->GetMidiPorts().OpenMidiInPortByName("virtual:in_a"));
    // Key 60 with offset -12 gives 48, and channel 4 turns the status into 0x94. The echo port 1
    // leads to the second device.
    Virtual().Inject(0, Virtual().GetFrame() + 10, {0x90, 60, 100});
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0x94, 48, 100}}));
    // With the echo port as the local-on port, its own keyboard sounds it: no echo.
    engine->GetMidiPorts().SetLocalOnPort(1, &echo);
    Virtual().Inject(0, Virtual().GetFrame() + 10, {0x90, 61, 100});
    EXPECT_TRUE(Sent(1).empty());
    // The local-on port is also written to the settings file.
    EXPECT_NE(ReadIni().find("LocalOnPort=1"), std::string::npos);

    // The song's own settings reach the core when applied.
    engine->GetMidiPorts().SetLocalOnPort(-1, nullptr);
    CMidiEcho songEcho;
    songEcho.SetPort(0);
    songEcho.SetChannel(2);
    engine->GetMidiPorts().ApplyMidiEcho(songEcho);
    Virtual().Inject(0, Virtual().GetFrame() + 10, {0x91, 62, 100});
    // The input came on channel 1 and leaves on channel 2; the key is unchanged, as no offset was
    // set.
    EXPECT_EQ(Sent(0), (std::vector<Bytes>{{0x92, 62, 100}}));
}

// Callers must get a plain refusal, for melodic and drum patches alike and for both values of the
// last argument tried here.
TEST_F(PortsFixture, PatchCachingIsReportedAbsent)
{
    CMidiOutDev* dev = engine->GetMidiPorts().GetMidiOutPort(0);
    ASSERT_NE(dev, nullptr);
    EXPECT_FALSE(dev->SupportsPatchCaching());
    uint16_t patches[128] = {};
    EXPECT_FALSE(dev->CachePatches(0, patches, 2));
    EXPECT_FALSE(dev->CachePatches(0, patches, 3));
    EXPECT_FALSE(dev->CacheDrumPatches(0, patches, 2));
}

}  // namespace
