// The engine on the JACK core: no server at all, and a private server whose other clients are the
// gear: messages sent at open and close, and live input reaching the input observers.
#include "EngineFixture.h"

#include "JackTestServer.h"
#include "QRVUtil/ResModule.h"
#include "engine/EngineThread.h"
#include "engine/MidiInputMonitor.h"
#include "engine/MidiPorts.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <mutex>

using Bytes = std::vector<uint8_t>;

namespace {

// Collects short messages for the test to read. OnShortMsg runs on the engine's input thread while
// the test reads from its own, so both sides take the mutex; long messages are ignored.
class RecordingObserver : public CMidiInputMonitor::CObserver {
public:
    void OnShortMsg(uint32_t message) override
    {
        std::lock_guard lock(m);
        got.push_back(message);
        // Signalled after the push, so a waiter that wakes finds the message already in the list.
        arrived.Set();
    }
    void OnLongMsg(const uint8_t*, uint32_t) override {}
    // Returns a copy made under the lock, so a comparison in the test holds still even if more
    // input arrives.
    std::vector<uint32_t> Got()
    {
        std::lock_guard lock(m);
        return got;
    }
    std::mutex m;
    std::vector<uint32_t> got;
    CSysEvent arrived;
};

TEST_F(EngineFixture, WithoutAJackServerTheEngineOpensWithNoDevices)
{
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // old only tells whether the variable was set at all.
    const char* old = getenv("JACK_DEFAULT_SERVER");
    std::string saved = old ? old : "";
    // The process id makes a server name that nobody runs, and JACK_NO_START_SERVER keeps the
    // library from launching one to satisfy the open.
    setenv("JACK_DEFAULT_SERVER", ("hdnoserver" + std::to_string(getpid())).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    WriteIni("[MIDI Output Devices]\n0=system:midi_playback_1\n");
    int result = engine->Open("");
    // The failure is reported, yet the engine counts as open, which is why Close is still called
    // below.
    EXPECT_EQ(result, CEngine::openAudioHardware);
    char text[128] = "";
    GetResourceModule()->LoadString(CEngine::OpenResultStringId(result), text, sizeof text);
    EXPECT_STREQ(text, "Audio hardware failed to initalize.");
    EXPECT_TRUE(engine->IsOpen());
    // The settings name an output, but without a server it yields neither a device, nor a port,
    // nor a configured entry.
    EXPECT_EQ(engine->GetMidiPorts().GetMidiOutDevices().GetCount(), 0);
    EXPECT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 0);
    EXPECT_EQ(engine->GetMidiPorts().GetConfiguredMidiOutCount(), 0);
    engine->Close();
    // The environment belongs to the whole process, so the server name is put back for tests that
    // run after this one.
    if (old)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

// Two peer clients stand in for the gear: capture hears what the engine sends, source plays into
// it. The messages of open and close are told apart by their place in the capture.
TEST_F(EngineFixture, OnJackLocalControlGoesOutAtOpenAndCloseAndInputReachesObservers)
{
    REQUIRE_JACK();
    // A name longer than 31 characters, as real devices have: it must still be found again.
    jacktest::PeerClient capture(jacktest::UniqueName("hdgear_capture_with_a_long_client_name"));
    jacktest::PeerClient source(jacktest::UniqueName("hdgearsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    WriteIni("[Options]\nSendLocalOn=1\n[MIDI Output Devices]\n0=" + capture.CaptureName() +
             "\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_EQ(engine->GetMidiPorts().GetMidiInPortCount(), 1);
    // One message for each of the 16 channels must have arrived before the test goes on, so that
    // the first half of the final capture is what the open sent.
    ASSERT_TRUE(capture.WaitCaptured(16, 10000));

    RecordingObserver first, second;
    // Both observers join before the input thread is resumed, so neither can miss the first
    // message.
    ASSERT_TRUE(engine->GetInputMonitor()->AddObserver(&first));
    ASSERT_TRUE(engine->GetInputMonitor()->AddObserver(&second));
    engine->GetThreads().GetInputThread()->Resume();
    // A tenth of a second ahead, so the frame is still to come when the events are scheduled; the
    // second follows 100 frames later.
    int64_t at = source.FrameNow() + jacktest::Rate / 10;
    ASSERT_TRUE(source.Schedule(at, {0x90, 60, 100}));
    ASSERT_TRUE(source.Schedule(at + 100, {0xB1, 7, 99}));
    // One wake may stand for two messages, so the loop checks the count rather than counting
    // wakes; it gives up after about 10 seconds.
    for (int i = 0; i < 100 && second.Got().size() < 2; ++i)
        second.arrived.Wait(100);
    // The status is the lowest byte and the data bytes follow upwards: 0x90, 60 (0x3C), 100 (0x64)
    // gives 0x643C90.
    EXPECT_EQ(first.Got(), (std::vector<uint32_t>{0x643C90, 0x6307B1}));
    EXPECT_EQ(second.Got(), first.Got());
    // The observers are locals, so they must leave the monitor before the test ends.
    EXPECT_TRUE(engine->GetInputMonitor()->RemoveObserver(&first));
    EXPECT_TRUE(engine->GetInputMonitor()->RemoveObserver(&second));

    engine->Close();
    auto got = capture.Captured();
    ASSERT_EQ(got.size(), 32u);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        // Controller 122 is Local Control: 0 switches it off at the open, 127 on at the close. For
        // ch = 3 these are got[3] = B3 7A 00 and got[19] = B3 7A 7F.
        EXPECT_EQ(Bytes(got[ch].bytes, got[ch].bytes + got[ch].size), (Bytes{uint8_t(0xB0 | ch), 122, 0}));
        EXPECT_EQ(Bytes(got[16 + ch].bytes, got[16 + ch].bytes + got[16 + ch].size),
                  (Bytes{uint8_t(0xB0 | ch), 122, 127}));
    }
}

// With no usable output in the settings the engine still has one port, its own, which an outside
// client can connect. The same engine is opened and closed once per settings text.
TEST_F(EngineFixture, OnJackWithNoOutputChosenPortOneIsOurOwnPortThatAPatchbayRoutes)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdpatched"));
    ASSERT_TRUE(capture.IsOpen());
    // A fresh settings file names no output at all; one naming a vanished synth is the same.
    for (const char* ini : {"[Options]\nSendLocalOff=0\n",
                            "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=gone:midi_in\n"}) {
        SCOPED_TRACE(ini);
        WriteIni(ini);
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 1);
        const std::string own = engine->GetMidiPorts().GetPortName(0);
        // Only the part from the colon on is compared, since the client name before it is not what
        // this test fixes.
        EXPECT_EQ(own.substr(own.find(':')), ":out_1");
        jack_client_t* patchbay = jack_client_open(jacktest::UniqueName("hdpatchbay").c_str(), JackNoStartServer, nullptr);
        ASSERT_NE(patchbay, nullptr);
        ASSERT_EQ(jack_connect(patchbay, own.c_str(), capture.CaptureName().c_str()), 0);
        for (int i = 0; i < 1000 && capture.CaptureConnections() == 0; ++i)
            SleepMsec(1);
        SleepMsec(50);  // the running graph takes the connection a cycle or two later
        // The capture keeps its messages across both rounds, so the wait is for one more than it
        // holds now, not for a first one.
        const size_t before = capture.CapturedCount();
        ASSERT_TRUE(engine->GetMidiPorts().SendShortMsgToPort(0, 0x90, 60, 100));
        EXPECT_TRUE(capture.WaitCaptured(before + 1, 5000));
        jack_client_close(patchbay);
        engine->Close();
    }
}

}  // namespace
