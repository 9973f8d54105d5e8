// sendMIDI on a private JACK server: the engine's two output ports are two capturing peers, and
// every message a program sends reaches them at once, in port and channel order.
#include "KspFixture.h"
#include "JackTestServer.h"
#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The program's host forwards to the engine's ports as the application's does.
struct EngineMidiHost : KspTestHost {
    int GetMidiOutPortCount() override { return ports->GetMidiOutPortCount(); }
    void SendMidiShort(int port, const uint8_t* bytes, int length) override
    {
        CMidiOutDev* device = ports->GetMidiOutPort(port);
        ASSERT_NE(device, nullptr);
        length == 2 ? device->SendShortMsg(bytes[0], bytes[1]) : device->SendShortMsg(bytes[0], bytes[1], bytes[2]);
    }
    void SendMidiLong(int port, const uint8_t* bytes, size_t length) override
    {
        CMidiOutDev* device = ports->GetMidiOutPort(port);
        ASSERT_NE(device, nullptr);
        device->SendLongMsg(bytes, static_cast<uint32_t>(length));
    }
    CMidiPorts* ports = nullptr;  // the open engine's
};

class KspSendMidiJack : public KspFixture {
protected:
    void OpenEngine(int ports)
    {
        std::string ini = "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n";
        for (int i = 0; i < ports; ++i)
            ini += std::to_string(i) + "=" + peers[i]->CaptureName() + "\n";
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(WriteWholeFileSafely(home.Path() + "/RODOVI.INI", ini.data(), ini.size()));
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        engine = std::make_unique<CEngine>();
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        // Without chosen ports the engine opens its own output: let every port go.
        if (ports == 0)
            engine->GetMidiPorts().CloseMidiOutPorts();
        ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), ports);
        midiHost.ports = &engine->GetMidiPorts();
        IKspHost::Install(&midiHost);
    }
    void TearDown() override
    {
        IKspHost::Install(nullptr);
        if (engine)
            engine->Close();
        engine.reset();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        KspFixture::TearDown();
    }
    // What the peer captured once count messages came (or after a wait), as byte lists.
    std::vector<Bytes> Captured(jacktest::PeerClient& peer, size_t count)
    {
        peer.WaitCaptured(count, 5000);
        std::vector<Bytes> out;
        for (const auto& e : peer.Captured())
            out.push_back(e.longBytes.empty() ? Bytes(e.bytes, e.bytes + std::min<uint32_t>(e.size, 8)) : e.longBytes);
        return out;
    }
    // The one report the last run showed ("" for none): the reports go to this fixture's host.
    std::string Report()
    {
        std::string r = midiHost.reports.empty() ? "" : midiHost.reports.back();
        midiHost.reports.clear();
        return r;
    }
    std::string RunMidi(const std::string& program)
    {
        char out[256];
        KspRun(doc.get(), program.c_str(), out, sizeof out, nullptr, nullptr);
        return out;
    }

    // The capturing peers, made once the private server runs.
    void StartPeers()
    {
        firstPeer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdksp_a"));
        secondPeer = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdksp_b"));
        ASSERT_TRUE(firstPeer->IsOpen() && secondPeer->IsOpen());
        peers[0] = firstPeer.get();
        peers[1] = secondPeer.get();
    }
    jacktest::PeerClient& First() { return *firstPeer; }
    jacktest::PeerClient& Second() { return *secondPeer; }

    std::unique_ptr<jacktest::PeerClient> firstPeer, secondPeer;
    jacktest::PeerClient* peers[2] = {nullptr, nullptr};
    EngineMidiHost midiHost;
    std::unique_ptr<CEngine> engine;
};

TEST_F(KspSendMidiJack, EveryPortAndChannelGetsTheMessageChannelZeroFirst)
{
    REQUIRE_JACK();
    StartPeers();
    OpenEngine(2);
    EXPECT_EQ(RunMidi("(sendMIDI -1 -1 CONTROL 7 100)"), "1 ");
    for (jacktest::PeerClient* peer : peers) {
        std::vector<Bytes> got = Captured(*peer, 16);
        ASSERT_EQ(got.size(), 16u);
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(got[c], (Bytes{static_cast<uint8_t>(0xB0 + c), 7, 100})) << c;
    }
    // A note on and its note off on one channel of the second port (3 wraps to port 1); a wheel
    // of 0 is the middle of its 14 bits; a patch has two bytes.
    EXPECT_EQ(RunMidi("(do (sendMIDI 3 9 NOTE 60 90) (sendMIDI 1 9 NOTE 60 0) (sendMIDI 1 0 WHEEL 0)"
                      " (sendMIDI 1 2 WHEEL -8192) (sendMIDI 1 15 PATCH 5))"),
              "1 ");
    std::vector<Bytes> got = Captured(Second(), 21);
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[16], (Bytes{0x99, 60, 90}));
    EXPECT_EQ(got[17], (Bytes{0x99, 60, 0}));
    EXPECT_EQ(got[18], (Bytes{0xE0, 0x00, 0x40}));
    EXPECT_EQ(got[19], (Bytes{0xE2, 0x00, 0x00}));
    EXPECT_EQ(got[20], (Bytes{0xCF, 5}));
    EXPECT_EQ(Captured(First(), 16).size(), 16u);
}

TEST_F(KspSendMidiJack, SystemExclusiveIsFramedOnce)
{
    REQUIRE_JACK();
    StartPeers();
    OpenEngine(2);
    EXPECT_EQ(RunMidi("(do (sendMIDI 0 -1 SYSX 0xF0 0x7E 0x7F 0x09 0x01 0xF7) (sendMIDI 0 0 240 0x43 0x10))"), "1 ");
    std::vector<Bytes> got = Captured(First(), 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(got[1], (Bytes{0xF0, 0x43, 0x10, 0xF7}));

    EXPECT_EQ(RunMidi("(sendMIDI 0 0 SYSX 0x43 0x90 0x10)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 014:\n  Value out of range\n0x90");
    // Raw bytes go out as given.
    KspSetSettings(SKspSettings{32, 4096, 1});
    EXPECT_EQ(RunMidi("(sendMIDI 0 0 SYSX 0xF0 0x43 0x90 0x10 0xF7)"), "1 ");
    got = Captured(First(), 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], (Bytes{0xF0, 0x43, 0x90, 0x10, 0xF7}));
    EXPECT_TRUE(Captured(Second(), 0).empty());
}

TEST_F(KspSendMidiJack, WrongFormsAreRefusedAndNoPortsSendNothing)
{
    REQUIRE_JACK();
    StartPeers();
    OpenEngine(0);
    const struct {
        const char* program;
        const char* report;
    } cases[] = {
        {"(sendMIDI 0 0 NOTE 60)", "KSP Error 003:\n  Wrong number of arguments"},
        {"(sendMIDI 0 0 PATCH 1 2)", "KSP Error 003:\n  Wrong number of arguments"},
        {"(sendMIDI 0 0 WHEEL 8192)", "KSP Error 014:\n  Value out of range\n8192"},
        {"(sendMIDI 16 0 PATCH 1)", "KSP Error 014:\n  Value out of range\n16"},
        {"(sendMIDI 0 0 TEXT 1)", "KSP Error 014:\n  Value out of range\nEvent.Kind"},
        {"(sendMIDI 0 0 CONTROL 7 128)", "KSP Error 014:\n  Value out of range\n128"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunMidi(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
    // No output port: nothing is sent, and no port number is taken modulo zero.
    EXPECT_EQ(RunMidi("(do (sendMIDI 5 0 NOTE 60 1) (sendMIDI -1 -1 SYSX 1))"), "1 ");
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(First().CapturedCount() + Second().CapturedCount(), 0u);
}

}  // namespace
