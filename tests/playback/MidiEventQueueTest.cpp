// The event queue between the song and MIDI-effect plug-ins: time order, refused records, capacity
// steps, and song events through the queue and back.
#include "engine/MidiEventQueue.h"

#include "song/Event.h"

#include <gtest/gtest.h>

namespace {

// The value-initialised event leaves channel and the rest of the data zero, so a test sets only
// what it is about. The two bytes overlay the named fields of the chosen kind: for Control, b is
// read back below as data.control.value.
MfxEvent Record(int32_t tick, uint32_t kind, uint8_t a = 0, uint8_t b = 0)
{
    MfxEvent e{};
    e.tick = tick;
    e.kind = kind;
    e.data.bytes[0] = a;
    e.data.bytes[1] = b;
    return e;
}

TEST(MidiEventQueue, KeepsTimeOrderAndRefusesInvalidRecords)
{
    CMidiEventQueue* q = CMidiEventQueue::Create();
    for (int32_t t : {10, 5, 10, 0}) {
        // The count before each insertion goes in as the control value, so two records at the same
        // tick can still be told apart.
        MfxEvent e = Record(t, MfxEvent::Control, 7, static_cast<uint8_t>(q->Count()));
        ASSERT_EQ(q->Add(&e), MFX_S_OK);
    }
    std::vector<std::pair<int32_t, int>> got;
    for (int i = 0; i < q->Count(); ++i)
        got.push_back({int32_t{q->At(i).tick}, int{q->At(i).data.control.value}});
    // Ticks 10, 5, 10, 0 carried the values 0, 1, 2, 3. Sorted by tick, the two records at 10 must
    // stay in insertion order, 0 before 2.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int>>{{0, 3}, {5, 1}, {10, 0}, {10, 2}}));

    struct Case {
        const char* what;
        MfxEvent e;
        MFXRESULT result;
    };
    MfxEvent wheelHigh = Record(0, MfxEvent::Wheel);
    wheelHigh.data.wheel.value = 8192;
    // The wheel range is lopsided: -8192 is its lowest legal value, while +8192 is already one too
    // high.
    MfxEvent wheelLow = Record(0, MfxEvent::Wheel);
    wheelLow.data.wheel.value = -8192;
    // Bank -1 stands for a patch change without a bank and must be accepted; 16384 is the first
    // bank number refused.
    MfxEvent patchNoBank = Record(0, MfxEvent::Patch, 5, 0);
    patchNoBank.data.patch.bank = -1;
    MfxEvent patchBadBank = patchNoBank;
    patchBadBank.data.patch.bank = 16384;
    MfxEvent badChannel = Record(0, MfxEvent::Control);
    badChannel.channel = 16;
    const Case cases[] = {
        {"note velocity 128", Record(0, MfxEvent::Note, 60, 128), MFX_E_INVALIDARG},
        {"negative tick", Record(-1, MfxEvent::Control), MFX_E_INVALIDARG},
        {"kind 8", Record(0, 8), MFX_E_INVALIDARG},
        {"channel 16", badChannel, MFX_E_INVALIDARG},
        {"wheel 8192", wheelHigh, MFX_E_INVALIDARG},
        {"wheel -8192", wheelLow, MFX_S_OK},
        {"patch without bank", patchNoBank, MFX_S_OK},
        {"patch bank 16384", patchBadBank, MFX_E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(q->Add(&c.e), c.result) << c.what;
    EXPECT_EQ(q->Add(nullptr), MFX_E_POINTER);
    MfxEvent out{};
    // Valid indexes end at Count() - 1, so Count() itself must be refused.
    EXPECT_EQ(q->GetAt(q->Count(), &out), MFX_E_INVALIDARG);
    q->Release();
}

TEST(MidiEventQueue, CapacityGrowsAndShrinksInWholeGranules)
{
    CMidiEventQueue* q = CMidiEventQueue::Create();
    EXPECT_EQ(q->Capacity(), 128);
    for (int i = 0; i < 128; ++i) {
        MfxEvent e = Record(i, MfxEvent::ChanAft);
        ASSERT_EQ(q->Add(&e), MFX_S_OK);
    }
    // Growth comes with the record that fills the queue: the 128th already gives 256, without
    // waiting for a 129th.
    EXPECT_EQ(q->Capacity(), 256);
    // Records 0 to 99 go, so the old record 100, whose tick is also 100, becomes the first.
    q->RemoveRange(0, 100);
    EXPECT_EQ(q->Count(), 28);
    EXPECT_EQ(int32_t{q->At(0).tick}, 100);
    q->Clear();
    EXPECT_EQ(q->Capacity(), 128);
    q->Release();
}

TEST(MidiEventQueue, SongEventsSurviveTheRoundTrip)
{
    CMidiEventQueue* q = CMidiEventQueue::Create();
    CEvent nrpn;
    nrpn.InitWithData(CEvent::Nrpn, 1234, 9000);
    nrpn.SetChannel(5);
    nrpn.SetTime(77);
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 3);
    // Song wheel values start at 0 while queue records are centred on zero, so 0 must arrive as
    // -8192.
    wheel.SetWheelValue(0);
    CEvent text;
    text.InitText(CEvent::Text, "ignored");
    ASSERT_TRUE(q->AddEvent(nrpn, 1));
    ASSERT_TRUE(q->AddEvent(wheel, 0));
    // A text event has no queue record: the call still succeeds, but the count stays at 2.
    ASSERT_TRUE(q->AddEvent(text, 0));
    ASSERT_EQ(q->Count(), 2);
    // The wheel was added second yet stands first, because the NRPN event lies at tick 77.
    EXPECT_EQ(int{q->At(0).data.wheel.value}, -8192);
    CEvent back;
    ASSERT_TRUE(q->ToEvent(1, back));
    EXPECT_EQ(back.GetType(), CEvent::Nrpn);
    EXPECT_EQ(back.GetChannel(), 5);
    EXPECT_EQ(back.GetParamNumber(), 1234);
    EXPECT_EQ(back.GetParamValue(), 9000);
    EXPECT_EQ(back.GetTime(), 77);
    // A plug-in's long note is clamped to what a song note holds.
    MfxEvent longNote = Record(0, MfxEvent::Note, 60, 100);
    longNote.data.note.duration = 100000;
    q->Clear();
    q->Add(&longNote);
    ASSERT_TRUE(q->ToEvent(0, back));
    EXPECT_EQ(back.GetDuration(), 65535);
    q->Release();
}

}  // namespace
