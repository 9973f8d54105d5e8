// The sequencer core on a private JACK server with the dummy driver: ports of other clients are
// devices, immediate messages and played blocks reach a capture port on their exact frames, and
// input from another client lands in the input queue with the ticks of its frames.
#include "engine/core/JackSeqCore.h"

#include "JackTestServer.h"
#include "SeqTestKit.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using seqtest::BlockFeeder;
using seqtest::Note;
using seqtest::TempoRef;
using Bytes = std::vector<uint8_t>;

namespace {

int32_t FindDevice(ISeqCore& core, bool out, const std::string& name)
{
    int32_t n = out ? core.GetMidiOutDevCount() : core.GetMidiInDevCount();
    for (int32_t i = 0; i < n; ++i)
        if ((out ? core.GetMidiOutDevName(i) : core.GetMidiInDevName(i)) == name)
            return i;
    return -1;
}

// A server of the test's own, which it stops and starts again under its name, made the one that
// clients open; below 0 (why says) when none could be started.
int StartOwnServer(const std::string& name, std::string* why)
{
    const int server = jacktest::StartServer(name, why);
    if (server > 0) {
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
    return server;
}

Bytes BytesOf(const jacktest::PeerClient::Event& e) { return Bytes(e.bytes, e.bytes + e.size); }

class JackCore : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdcapture"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdsource"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
        core = std::make_unique<CJackSeqCore>(jacktest::UniqueName("hdcore"));
        ASSERT_NE(core->Seq16Open(nullptr, nullptr, &playData, &input), 0);
        int32_t outDev = FindDevice(*core, true, capture->CaptureName());
        int32_t inDev = FindDevice(*core, false, source->SourceName());
        ASSERT_GE(outDev, 0);
        ASSERT_GE(inDev, 0);
        ASSERT_EQ(core->Seq16MidiOutOpen(&out, outDev), 0);
        ASSERT_EQ(core->Seq16MidiInOpen(&in, inDev), 0);
        ASSERT_EQ(core->Seq16MidiInStart(in), 0);
        control = static_cast<SeqPlayControl*>(core->Seq16MapBlock(core->Seq16GetPlayControl(), 24, 1));
        queue = static_cast<SeqMidiInQueue*>(core->Seq16MapBlock(core->Seq16GetMidiInQueue(), 32772, 1));
    }
    void TearDown() override
    {
        StopPump();
        core.reset();
        feeder.reset();
    }

    // The feeder belongs to the fixture: the pump thread uses it until TearDown.
    void Play(std::vector<SeqBlockEntry> entries, int32_t endTick, int32_t blockTicks, const TempoRef& ref)
    {
        feeder = std::make_unique<BlockFeeder>(*core, std::move(entries), endTick, blockTicks);
        core->Seq16SetTimebase(ref.ppq);
        core->Seq16SetTempo(ref.TempoAt(0));
        core->Seq16SetSeekTime(0);
        feeder->Seek(0);
        core->Seq16Start(0);
        pumping = true;
        pump = std::thread([this] {
            while (pumping) {
                feeder->Pump();
                playData.Wait(20);
            }
        });
    }
    void StopPump()
    {
        pumping = false;
        if (pump.joinable())
            pump.join();
    }

    CSysEvent playData, input;
    std::unique_ptr<jacktest::PeerClient> capture, source;
    std::unique_ptr<CJackSeqCore> core;
    uint32_t out = 0, in = 0;
    SeqPlayControl* control = nullptr;
    SeqMidiInQueue* queue = nullptr;
    std::unique_ptr<BlockFeeder> feeder;
    std::atomic<bool> pumping{false};
    std::thread pump;
};

TEST_F(JackCore, ListsPortsOfOtherClientsAndSendsImmediately)
{
    // Our own ports are never devices but for the last output, our unconnected "out_1"; the
    // peers' are, by their full names.
    const int32_t own = core->GetOwnMidiOutDev();
    ASSERT_EQ(own, core->GetMidiOutDevCount() - 1);
    EXPECT_EQ(core->GetMidiOutDevName(own), jacktest::UniqueName("hdcore") + ":out_1");
    for (int32_t i = 0; i < own; ++i)
        EXPECT_EQ(core->GetMidiOutDevName(i).rfind(jacktest::UniqueName("hdcore") + ":", 0), std::string::npos);
    EXPECT_GE(FindDevice(*core, true, source->CaptureName()), 0);

    const uint8_t sysx[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    ASSERT_EQ(core->Seq16MidiOutShortMsg(out, 0x00407FB3), 0);
    ASSERT_EQ(core->Seq16MidiOutLongMsg(out, sysx, 8), 0);  // the capture keeps 8 bytes a message
    ASSERT_EQ(core->Seq16MidiOutShortMsg(out, 0x000012D0), 0);
    ASSERT_TRUE(capture->WaitCaptured(3, 10000));
    auto got = capture->Captured();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(BytesOf(got[0]), (Bytes{0xB3, 0x7F, 0x40}));
    EXPECT_EQ(BytesOf(got[1]), Bytes(sysx, sysx + 8));
    EXPECT_EQ(BytesOf(got[2]), (Bytes{0xD0, 0x12}));
    EXPECT_NE(core->Seq16GetActivity(1) & 2u, 0u);
}

// Notes sent at once after a port opens must reach the other client: the port is only open once
// the server's graph has its connection, not merely once the connection was asked for (a client
// that has just joined the graph is where a busy server is slowest to take it).
TEST_F(JackCore, AnOpenedPortIsConnectedInTheRunningGraph)
{
    core.reset();
    int notYet = 0;
    for (int i = 0; i < 20; ++i) {
        CJackSeqCore fresh(jacktest::UniqueName("hdfresh"));
        ASSERT_NE(fresh.Seq16Open(nullptr, nullptr, &playData, &input), 0);
        uint32_t port = 0;
        ASSERT_EQ(fresh.Seq16MidiOutOpen(&port, FindDevice(fresh, true, capture->CaptureName())), 0);
        if (capture->CaptureConnections() != 1)
            ++notYet;
        if (i == 19) {
            size_t before = capture->CapturedCount();
            ASSERT_EQ(fresh.Seq16MidiOutShortMsg(port, 0x00643C90), 0);
            ASSERT_EQ(fresh.Seq16MidiOutShortMsg(port, 0x00003C80), 0);
            EXPECT_TRUE(capture->WaitCaptured(before + 2, 5000));
        }
    }
    EXPECT_EQ(notYet, 0);
}

TEST_F(JackCore, PlaysBlocksWithEveryEventOnItsFrame)
{
    TempoRef ref;
    ref.changes = {{0, 24000}, {300, 18131}, {700, 30000}, {701, 9999}};
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    std::vector<int32_t> ticks;
    for (int32_t t = 0; t < 1200; t += 7) {
        entries.push_back(Note(t, out, 2, static_cast<uint8_t>(30 + t % 60), 99, 3));
        ticks.push_back(t);
    }
    Play(entries, 1200, 120, ref);
    ASSERT_TRUE(capture->WaitCaptured(ticks.size() * 2, 10000))
        << capture->CapturedCount() << " captured, " << capture->Xruns() << " xruns";
    auto got = capture->Captured();
    std::vector<int64_t> ons;
    for (auto& e : got)
        if (e.bytes[0] == 0x92)
            ons.push_back(e.frame);
    ASSERT_EQ(ons.size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        ASSERT_EQ(ons[i] - ons[0], ref.Samples(ticks[i]) - ref.Samples(0)) << "tick " << ticks[i];
}

TEST_F(JackCore, InputFromAnotherClientGetsTheTicksOfItsFrames)
{
    TempoRef ref;
    ref.changes = {{0, 12000}, {960, 9000}};
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    entries.push_back(Note(0, out, 0, 60, 1, 1));  // marks the start frame on the capture port
    Play(entries, 1000000, 480, ref);
    ASSERT_TRUE(capture->WaitCaptured(1, 10000));
    int64_t f0 = capture->Captured()[0].frame;
    // Input a second ahead of now (a loaded machine may be slow), at the frames of known ticks.
    int64_t now = source->FrameNow();
    int32_t first = 0;
    while (f0 + ref.Samples(first) < now + jacktest::Rate)
        first += 48;
    std::vector<int32_t> ticks = {first, first + 1, first + 479, first + 960, first + 961};
    for (size_t i = 0; i < ticks.size(); ++i)
        ASSERT_TRUE(source->Schedule(f0 + ref.Samples(ticks[i]), {0x90, static_cast<uint8_t>(40 + i), 100}));
    std::vector<SeqMidiInQueue::Entry> got;
    for (int i = 0; i < 1000 && got.size() < ticks.size(); ++i) {
        input.Wait(10);
        // The read index is shared with the core: stored as the input thread stores it.
        std::atomic_ref<int16_t> read(queue->readIndex);
        while (read.load() != std::atomic_ref<int16_t>(queue->writeIndex).load(std::memory_order_acquire)) {
            got.push_back(queue->entries[read.load()]);
            read.store(static_cast<int16_t>((read.load() + 1) % SeqMidiInQueue::Capacity), std::memory_order_release);
        }
    }
    ASSERT_EQ(got.size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(got[i].time, ticks[i]);
        EXPECT_EQ(got[i].message, 0x640090u | ((40u + i) << 8));
    }
}

TEST_F(JackCore, ClosingPortsAndTheCoreWhilePlayingIsClean)
{
    TempoRef ref;
    std::vector<SeqBlockEntry> entries;
    for (int32_t t = 0; t < 100000; t += 10)
        entries.push_back(Note(t, out, 0, 60, 100, 5));
    Play(entries, 100000, 480, ref);
    ASSERT_TRUE(capture->WaitCaptured(4, 10000));
    EXPECT_EQ(core->Seq16MidiInClose(in), 0);
    EXPECT_EQ(core->Seq16MidiOutClose(out), 0);
    EXPECT_NE(core->Seq16MidiOutShortMsg(out, 0x90), 0);
    StopPump();
    core->Seq16Close();
    EXPECT_EQ(core->Seq16GetPlayControl(), 0u);
}

TEST(JackCoreLostServer, TheClockRunsOnWithoutTheServerAndItsPortsAndLinksComeBackWithIt)
{
    const std::string name = jacktest::UniqueName("hdlost");
    std::string why;
    int server = StartOwnServer(name, &why);
    if (server < 0)
        GTEST_SKIP() << why;
    CSysEvent playData(false, false), input(false, false);
    CJackSeqCore core(jacktest::UniqueName("hdlostcore"));
    ASSERT_NE(core.Seq16Open(nullptr, nullptr, &playData, &input), 0);
    ASSERT_TRUE(core.IsDeviceLayerUp());
    uint32_t out = 0;
    ASSERT_EQ(core.Seq16MidiOutOpen(&out, core.GetOwnMidiOutDev()), 0);
    const std::string ours = core.GetMidiOutDevName(core.GetOwnMidiOutDev());

    // Killed at once, or stopped in order (which first takes the other clients and their links).
    for (bool kill9 : {true, false}) {
        SCOPED_TRACE(kill9 ? "killed" : "terminated");
        auto capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdlostcap"));
        ASSERT_TRUE(capture->IsOpen());
        jack_client_t* patchbay = jack_client_open(jacktest::UniqueName("hdbay").c_str(), JackNoStartServer, nullptr);
        ASSERT_NE(patchbay, nullptr);
        ASSERT_EQ(jack_connect(patchbay, ours.c_str(), capture->CaptureName().c_str()), 0);
        jack_client_close(patchbay);
        for (int i = 0; i < 1000 && capture->CaptureConnections() == 0; ++i)
            SleepMsec(1);
        SleepMsec(50);
        ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x643C90), 0);
        ASSERT_TRUE(capture->WaitCaptured(1, 5000));

        jacktest::StopServer(server, kill9);
        server = -1;
        int waited = 0;
        for (; waited < 1000 && core.IsDeviceLayerUp(); waited += 10)
            SleepMsec(10);
        EXPECT_FALSE(core.IsDeviceLayerUp()) << "the loss is seen within a second";
        capture.reset();
        // The core's own clock goes on, and sending goes nowhere without harm.
        const uint32_t before = core.Seq16GetClockCount();
        SleepMsec(100);
        EXPECT_NE(core.Seq16GetClockCount(), before);
        core.Seq16MidiOutShortMsg(out, 0x643C90);
        EXPECT_FALSE(core.ReopenDeviceLayer()) << "no server yet";

        server = jacktest::StartServer(name, &why);
        ASSERT_GT(server, 0) << why;
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdlostcap"));
        ASSERT_TRUE(capture->IsOpen());
        ASSERT_TRUE(core.ReopenDeviceLayer());
        EXPECT_TRUE(core.IsDeviceLayerUp());
        for (int i = 0; i < 1000 && capture->CaptureConnections() == 0; ++i)
            SleepMsec(1);
        EXPECT_EQ(capture->CaptureConnections(), 1) << "the same port is linked to the same peer again";
        SleepMsec(50);
        ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x00407FB3), 0);
        ASSERT_TRUE(capture->WaitCaptured(1, 5000));
        EXPECT_EQ(BytesOf(capture->Captured().back()), (Bytes{0xB3, 0x7F, 0x40}));
    }
    core.Seq16Close();
    jacktest::StopServer(server, false);
}

}  // namespace

namespace {

// The audio engine as the core sees it: a constant on every output.
class ConstantAudio final : public ISeqAudioClient {
public:
    void OnAudioCycle(const SeqAudioCycle& c) override
    {
        for (int o = 0; o < c.outCount; ++o)
            std::fill(c.outs[o], c.outs[o] + c.nframes, 0.25f);
    }
    int32_t GetWantedOutputs() override { return 1; }
    int32_t GetWantedInputs() override { return 2; }
    void OnAudioPorts(const SeqAudioPorts&) override {}
};

// Every port of the clients whose names start with prefix, with the ports each is linked to, as
// `jack_lsp -c` lists them (sorted, so that the order of registration does not count).
std::vector<std::string> PortsAndLinks(const std::string& prefix)
{
    std::vector<std::string> rows;
    jack_client_t* c = jack_client_open(jacktest::UniqueName("hdlsp").c_str(), JackNoStartServer, nullptr);
    if (!c)
        return rows;
    const char** ports = jack_get_ports(c, ("^" + prefix).c_str(), nullptr, 0);
    for (const char** p = ports; p && *p; ++p) {
        std::string row = *p;
        std::vector<std::string> peers;
        if (const char** links = jack_port_get_all_connections(c, jack_port_by_name(c, *p))) {
            for (const char** l = links; *l; ++l)
                peers.emplace_back(*l);
            jack_free(links);
        }
        std::sort(peers.begin(), peers.end());
        for (const std::string& peer : peers)
            row += " -> " + peer;
        rows.push_back(row);
    }
    if (ports)
        jack_free(ports);
    jack_client_close(c);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Of the last quarter second.
double Rms(const std::vector<float>& samples)
{
    const size_t from = samples.size() > 12000 ? samples.size() - 12000 : 0;
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < samples.size(); ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

}  // namespace

// A server killed and started again under its name: our client and the synthesizer's come back
// under the names they had, with every link they had (to the system's ports as at the open, and
// to a peer made afterwards), sounding again: the audio engine's outputs and the synthesizer.
// (Before, the first of our clients opened beside the stale ones took a stale one's name, or the
// library's clean-up of the stale ones crashed the next close.)
TEST(JackCoreLostServer, AfterARestartEveryClientOfOursComesBackUnderItsOwnNameWithItsLinksAndSounds)
{
    const std::string name = jacktest::UniqueName("hdrestart");
    std::string why;
    int server = StartOwnServer(name, &why);
    if (server < 0)
        GTEST_SKIP() << why;
    CSysEvent playData(false, false), input(false, false);
    const std::string ours = jacktest::UniqueName("hdrcore");
    CJackSeqCore core(ours);
    ASSERT_NE(core.Seq16Open(nullptr, nullptr, &playData, &input), 0);
    ConstantAudio audio;
    core.Seq16SetAudCoreAdvise(&audio);
    core.ConnectAudioToSystem(true, true);
    uint32_t synth = 0, own = 0;
    ASSERT_EQ(core.Seq16MidiOutOpen(&own, core.GetOwnMidiOutDev()), 0);
    ASSERT_EQ(core.Seq16MidiOutOpen(&synth, FindDevice(core, true, CJackSeqCore::SoundFontDeviceName(0))), 0);
    ASSERT_NE(core.GetSoundFontSynth(FindDevice(core, true, CJackSeqCore::SoundFontDeviceName(0))), nullptr);
    ASSERT_TRUE(core.GetSoundFontSynth(FindDevice(core, true, CJackSeqCore::SoundFontDeviceName(0)))->WaitReady(60000));

    // A peer that hears our audio output, the synthesizer and our MIDI port, patched from outside.
    auto peer = [&] {
        auto p = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdrpeer"));
        EXPECT_TRUE(p->IsOpen() && p->OpenAudio(2, 0, 48000 * 4));
        return p;
    };
    std::unique_ptr<jacktest::PeerClient> capture = peer();
    {
        jack_client_t* bay = jack_client_open(jacktest::UniqueName("hdbay").c_str(), JackNoStartServer, nullptr);
        ASSERT_NE(bay, nullptr);
        ASSERT_EQ(jack_connect(bay, (ours + ":audio_out_1_L").c_str(), capture->AudioCaptureName(0).c_str()), 0);
        ASSERT_EQ(jack_connect(bay, (ours + "-synth:left").c_str(), capture->AudioCaptureName(1).c_str()), 0);
        ASSERT_EQ(jack_connect(bay, (ours + ":out_1").c_str(), capture->CaptureName().c_str()), 0);
        jack_client_close(bay);
    }
    SleepMsec(300);
    const std::vector<std::string> before = PortsAndLinks(ours);
    ASSERT_EQ(before.size(), 7u) << "audio out L/R, audio in 1/2, out_1, the synth's left and right";

    jacktest::StopServer(server, true);
    for (int i = 0; i < 100 && core.IsDeviceLayerUp(); ++i)
        SleepMsec(10);
    ASSERT_FALSE(core.IsDeviceLayerUp());
    capture.reset();
    EXPECT_FALSE(core.ReopenDeviceLayer()) << "no server yet: what the lost one left goes";
    server = jacktest::StartServer(name, &why);
    ASSERT_GT(server, 0) << why;
    capture = peer();
    ASSERT_TRUE(core.ReopenDeviceLayer());
    EXPECT_TRUE(core.TakeDeviceLayerNotes().empty());
    for (int i = 0; i < 200 && PortsAndLinks(ours) != before; ++i)
        SleepMsec(10);
    EXPECT_EQ(PortsAndLinks(ours), before);

    // Heard again: the audio engine's output at once, the synthesizer a period after the note.
    ASSERT_EQ(core.Seq16MidiOutShortMsg(synth, 0x7F3C90), 0);
    ASSERT_EQ(core.Seq16MidiOutShortMsg(own, 0x7F3C90), 0);
    ASSERT_TRUE(capture->WaitCaptured(1, 5000));
    SleepMsec(500);
    EXPECT_NEAR(Rms(capture->AudioCaptured(0)), 0.25, 0.01) << "our audio output";
    EXPECT_GT(Rms(capture->AudioCaptured(1)), 0.01) << "the synthesizer";
    core.Seq16SetAudCoreAdvise(nullptr);
    core.Seq16Close();
    jacktest::StopServer(server, false);
}

// A device chosen while its client is away (restarting, say), or while the server is, stays
// chosen: our port is there and is linked to the device as soon as the device is back, as the
// program's half-second look (ReopenDeviceLayer) finds it. Before, the choice failed, and the port
// dialog's OK dropped it and said that nothing was chosen.
TEST(JackCoreLostServer, ADeviceChosenWhileItOrTheServerIsAwayIsLinkedOnceItIsBack)
{
    const std::string name = jacktest::UniqueName("hdaway");
    std::string why;
    int server = StartOwnServer(name, &why);
    if (server < 0)
        GTEST_SKIP() << why;
    const std::string keysName = jacktest::UniqueName("hdkeys");
    auto keys = std::make_unique<jacktest::PeerClient>(keysName);
    ASSERT_TRUE(keys->IsOpen());
    CSysEvent playData(false, false), input(false, false);
    const std::string ours = jacktest::UniqueName("hdacore");
    CJackSeqCore core(ours);
    ASSERT_NE(core.Seq16Open(nullptr, nullptr, &playData, &input), 0);
    const int32_t inDev = FindDevice(core, false, keys->SourceName());
    const int32_t outDev = FindDevice(core, true, keys->CaptureName());
    ASSERT_GE(inDev, 0);
    ASSERT_GE(outDev, 0);
    const std::vector<std::string> unlinked = {ours + ":in_1", ours + ":out_1"};
    const std::vector<std::string> linked = {ours + ":in_1 -> " + keys->SourceName(),
                                             ours + ":out_1 -> " + keys->CaptureName()};
    auto linkedSoon = [&] {
        for (int i = 0; i < 50; ++i) {
            core.ReopenDeviceLayer();
            if (PortsAndLinks(ours) == linked)
                return true;
            SleepMsec(100);
        }
        return false;
    };

    keys.reset();
    SleepMsec(200);
    uint32_t in = 0, out = 0;
    ASSERT_EQ(core.Seq16MidiInOpen(&in, inDev), seqOk) << "an input whose client is away";
    ASSERT_EQ(core.Seq16MidiOutOpen(&out, outDev), seqOk) << "an output whose client is away";
    EXPECT_EQ(PortsAndLinks(ours), unlinked);
    keys = std::make_unique<jacktest::PeerClient>(keysName);
    ASSERT_TRUE(keys->IsOpen());
    EXPECT_TRUE(linkedSoon()) << "linked once the client is back";

    // Chosen again (the dialog's OK closes and opens every port) while no server runs.
    jacktest::StopServer(server, false);
    keys.reset();
    for (int i = 0; i < 100 && core.IsDeviceLayerUp(); ++i)
        SleepMsec(10);
    ASSERT_FALSE(core.IsDeviceLayerUp());
    ASSERT_EQ(core.Seq16MidiInClose(in), seqOk);
    ASSERT_EQ(core.Seq16MidiOutClose(out), seqOk);
    EXPECT_EQ(core.Seq16MidiInOpen(&in, inDev), seqOk) << "an input chosen without a server";
    EXPECT_EQ(core.Seq16MidiOutOpen(&out, outDev), seqOk) << "an output chosen without a server";
    EXPECT_FALSE(core.ReopenDeviceLayer()) << "no server yet";
    server = jacktest::StartServer(name, &why);
    ASSERT_GT(server, 0) << why;
    ASSERT_TRUE(core.ReopenDeviceLayer());
    EXPECT_EQ(PortsAndLinks(ours), unlinked) << "the ports come with the server, before the client";
    keys = std::make_unique<jacktest::PeerClient>(keysName);
    ASSERT_TRUE(keys->IsOpen());
    EXPECT_TRUE(linkedSoon()) << "linked once the client is back after the server";
    EXPECT_TRUE(core.TakeDeviceLayerNotes().empty());
    keys.reset();
    core.Seq16Close();
    jacktest::StopServer(server, false);
}
