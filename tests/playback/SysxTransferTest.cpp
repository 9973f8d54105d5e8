// Sending banks in paced packets, receiving a dump through an observer and the receiving
// settings, on the virtual core and (the packet spacing in frames) on a private JACK server.
#include "PlaybackFixture.h"

#include "JackTestServer.h"
#include "engine/MidiPorts.h"
#include "engine/SysxTransfer.h"
#include "platform/sys/SysClock.h"
#include "song/SysxBank.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// The length counts the F0 and F7 that overwrite the first and last bytes, so it must be at least
// 2, and Message(10, 1) carries 8 bytes of fill. Keep the fill below 0x80, since SysEx data bytes
// have the top bit clear.
Bytes Message(size_t length, uint8_t fill)
{
    Bytes m(length, fill);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

class SysxTransfer : public PlaybackFixture {
protected:
    // Calls EngineFixture::SetUp directly, not PlaybackFixture's, so that this ini is in place
    // before the engine opens. The effect host, the song and the bank are therefore set up here as
    // well.
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n[MIDI Input Devices]\n0=virtual:in_a\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        CMidiFxHost::Install();
        song = CSeq::Create();
        bank = CSysxBank::Create(song, 1);
        ASSERT_NE(bank, nullptr);
    }
    void TearDown() override
    {
        // Puts back the packet size, delay and F7 setting that a test may have changed. This comes
        // before the base TearDown because it needs the engine's ports.
        CSysxTransfer::SetSettings(engine->GetMidiPorts(), 1024, 60, true);
        PlaybackFixture::TearDown();
    }
    // Advances the virtual core by one period first, so that what was just sent has gone out
    // before Take collects it from port 0.
    std::vector<size_t> SentSizes()
    {
        Virtual().Advance(Virtual().GetPeriod());
        std::vector<size_t> sizes;
        for (auto& s : Take(0))
            sizes.push_back(s.bytes.size());
        return sizes;
    }
    CSysxBank* bank = nullptr;
};

TEST_F(SysxTransfer, SendsInPacketsWithDelays)
{
    struct Case {
        const char* name;
        std::vector<Bytes> messages;
        bool afterF7;
        std::vector<size_t> packets;
        uint32_t leastMsec;
    };
    // 3000 bytes split at 1024 give 1024 + 1024 + 952, with two gaps of 60 ms between them, hence
    // at least 120 ms. With the delay after F7, each 10-byte message is a packet of its own, again
    // with two gaps. Without it, all 30 bytes fit in one packet and no wait is required.
    const Case cases[] = {
        {"one long message", {Message(3000, 1)}, true, {1024, 1024, 952}, 120},
        {"three short messages", {Message(10, 1), Message(10, 2), Message(10, 3)}, true, {10, 10, 10}, 120},
        {"no delay after F7", {Message(10, 1), Message(10, 2), Message(10, 3)}, false, {30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSysxTransfer::SetSettings(engine->GetMidiPorts(), 1024, 60, c.afterF7);
        // AppendData adds to what the bank holds, so without this a case would also send the
        // messages of the one before.
        bank->FreeData();
        Bytes all;
        for (const Bytes& m : c.messages)
            all.insert(all.end(), m.begin(), m.end());
        ASSERT_TRUE(bank->AppendData(all.data(), static_cast<int>(all.size())));
        SleepMsec(70);   // the last case's packets are long gone
        uint32_t began = GetMsecTime();
        EXPECT_EQ(CSysxTransfer::Send(engine->GetMidiPorts(), *bank, nullptr), CSysxTransfer::sendOk);
        EXPECT_GE(GetMsecTime() - began, c.leastMsec);
        Virtual().Advance(Virtual().GetPeriod());
        Bytes got;
        std::vector<size_t> sizes;
        for (auto& s : Take(0)) {
            sizes.push_back(s.bytes.size());
            got.insert(got.end(), s.bytes.begin(), s.bytes.end());
        }
        EXPECT_EQ(sizes, c.packets);
        // The sizes alone would not show bytes lost or reordered at a packet boundary, so the
        // joined packets are compared with the whole bank.
        EXPECT_EQ(got, all);
    }
}

TEST_F(SysxTransfer, SendReportsCancelAndMissingDevice)
{
    Bytes m = Message(3000, 1);
    ASSERT_TRUE(bank->AppendData(m.data(), static_cast<int>(m.size())));
    struct StopAfterFirst : IOurSysxSend {
        // Agrees only while nothing has been sent: the first 1024 bytes leave, and the first check
        // that reports them cancels the rest.
        bool OnCheckContinue(int bytesSent) override { return bytesSent == 0; }
    } stop;
    EXPECT_EQ(CSysxTransfer::Send(engine->GetMidiPorts(), *bank, &stop), CSysxTransfer::sendCancelled);
    EXPECT_EQ(SentSizes(), std::vector<size_t>{1024});
    // The bank still holds its 3000 bytes, so the result comes from the port and not from an empty
    // bank.
    bank->SetPort(-1);
    EXPECT_EQ(CSysxTransfer::Send(engine->GetMidiPorts(), *bank, nullptr), CSysxTransfer::sendNoDevice);
}

// Injects the dump in pieces and advances the clock while the receiver asks.
struct Feeder : IOurSysxReceive {
    Feeder(CEngine& engine, CVirtualSeqCore& core, Bytes dump, int stopStatus)
        : engine(engine), core(core), dump(std::move(dump)), stopStatus(stopStatus)
    {
    }
    // Each call runs one round on the receiver's own thread: the first injects the dump 10 frames
    // ahead, and every call advances a period and drains the input thread's queue. The received
    // count was taken before this round, so bytes delivered now are seen at a later call.
    bool OnCheckContinue(int& status, int received, uint64_t) override
    {
        if (!injected) {
            core.Inject(0, core.GetFrame() + 10, dump);
            injected = true;
        }
        core.Advance(core.GetPeriod());
        if (CInputThread* input = engine.GetThreads().GetInputThread())
            input->Drain();
        lastReceived = received;
        // The limit of 200 rounds ends the test with a failed comparison instead of a hang if the
        // dump never arrives in full.
        if (received >= static_cast<int>(dump.size()) || ++rounds > 200) {
            // Written only when stopping. Receive turns 0 into its normal outcome and hands any
            // other value back, as the case with 5 expects.
            status = stopStatus;
            return false;
        }
        return true;
    }
    CEngine& engine;
    CVirtualSeqCore& core;
    Bytes dump;
    int stopStatus;
    bool injected = false;
    int rounds = 0, lastReceived = 0;
};

TEST_F(SysxTransfer, ReceivesADumpThroughAnObserver)
{
    engine->GetThreads().GetInputThread()->Resume();
    Bytes old = Message(6, 9);
    struct Case {
        const char* name;
        Bytes dump;
        int stopStatus;
        int result;
        bool kept;
    };
    const Case cases[] = {
        {"a dump over several buffers", Message(700, 3), 0, CSysxTransfer::receiveOk, true},
        {"cancelled", Message(20, 3), 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank->FreeData();
        // The 6 old bytes show what Receive does to existing data: a completed dump is appended,
        // giving 6 + 700 = 706 bytes, while a cancelled one leaves just the 6.
        ASSERT_TRUE(bank->AppendData(old.data(), 6));
        Feeder feeder(*engine, Virtual(), c.dump, c.stopStatus);
        EXPECT_EQ(CSysxTransfer::Receive(engine->GetMidiPorts(), *engine->GetInputMonitor(), *bank, &feeder, nullptr, 0), c.result);
        Bytes expected = old;
        if (c.kept)
            expected.insert(expected.end(), c.dump.begin(), c.dump.end());
        EXPECT_EQ(Bytes(bank->GetData(), bank->GetData() + bank->GetLength()), expected);
    }
    // Nothing at all arrives: the bank is empty and stays so.
    bank->FreeData();
    struct Nothing : IOurSysxReceive {
        bool OnCheckContinue(int& status, int, uint64_t) override
        {
            // The same status 0 that ends a good dump; with no bytes received the result is
            // receiveEmpty instead of receiveOk.
            status = 0;
            return false;
        }
    } nothing;
    EXPECT_EQ(CSysxTransfer::Receive(engine->GetMidiPorts(), *engine->GetInputMonitor(), *bank, &nothing, nullptr, 0), CSysxTransfer::receiveEmpty);
    EXPECT_EQ(bank->GetLength(), 0);
}

TEST_F(SysxTransfer, ReceivingSettingsAreStored)
{
    CSysxRecorder& sysx = engine->GetSysxRecorder();
    EXPECT_TRUE(sysx.IsInputActive());
    // One buffer is below the minimum, so 2 is used, and the ini gets the raised value, not the
    // requested one. Input stays active across the change.
    sysx.SetRecordBuffers(1);
    EXPECT_EQ(sysx.GetRecordBuffers(), 2);
    EXPECT_NE(ReadIni().find("SysxRecordBuffers=2"), std::string::npos);
    EXPECT_TRUE(sysx.IsInputActive());
    sysx.SetRecordEnabled(false);
    EXPECT_FALSE(sysx.IsInputActive());
    EXPECT_NE(ReadIni().find("SysxRecordEnabled=0"), std::string::npos);
}

// Built on EngineFixture alone, so the test can open the engine on JACK instead of the virtual
// core.
class SysxTransferJack : public EngineFixture {};

TEST_F(SysxTransferJack, OnJackALongBankGoesOutInPacketsSpacedInFrames)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdsysx_capture"));
    ASSERT_TRUE(capture.IsOpen());
    // The peer's capture port becomes output 0, which has to be in the ini before Open reads it.
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" + capture.CaptureName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 1);
    CSeq* song = CSeq::Create();
    CSysxBank* bank = CSysxBank::Create(song, 0);
    Bytes m = Message(3000, 5);
    ASSERT_TRUE(bank->AppendData(m.data(), 3000));
    ASSERT_EQ(CSysxTransfer::Send(engine->GetMidiPorts(), *bank, nullptr), CSysxTransfer::sendOk);
    // Waits for the packets to reach the peer, since a successful Send does not prove that the
    // last one has arrived there.
    ASSERT_TRUE(capture.WaitCaptured(3, 5000));
    auto got = capture.Captured();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wholeSize, 1024u);
    EXPECT_EQ(got[1].wholeSize, 1024u);
    EXPECT_EQ(got[2].wholeSize, 952u);
    // Handed over at least 60 ms apart; each leaves at the next cycle, so allow a period, and one
    // more for a loaded machine, where the server runs a late cycle's successor at once.
    const int64_t least = jacktest::Rate * 60 / 1000 - 2 * jacktest::Period;
    // Compares the peer's frame stamps, not wall-clock time. Only a lower bound is checked,
    // because a busy machine can stretch the gaps.
    EXPECT_GE(got[1].frame - got[0].frame, least);
    EXPECT_GE(got[2].frame - got[1].frame, least);
    engine->Close();
    CSeq::Destroy(song);
}

}  // namespace
