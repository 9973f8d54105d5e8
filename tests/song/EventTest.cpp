// Events: kind dispatch, defaults, field packing, type changes, payloads and the 24/16-bit limits.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/AudEvent.h"
#include "song/Event.h"
#include "song/EventPayloadTable.h"

// In a kind with a channel the high four bits are the type and the low four the channel: 0x93 is a
// note on channel 3. Otherwise the whole byte is the type, yet GetChannel still returns its low
// bits, 15 for 0x5F, so its result means something only when HasChannel is true.
TEST(Event, KindBytesSplitIntoTypeAndChannel)
{
    struct Case {
        int kind;
        int type;
        bool hasChannel;
        int channel;
    } cases[] = {
        {0x93, CEvent::Note, true, 3},    {0x65, CEvent::Rpn, true, 5},   {0x7F, CEvent::Nrpn, true, 15},
        {0xEF, CEvent::Wheel, true, 15},  {0xF0, CEvent::SysxBank, false, 0}, {0x01, CEvent::Text, false, 1},
        {0x08, CEvent::SysxData, false, 8}, {0x5F, 0x5F, false, 15},
    };
    for (const Case& c : cases) {
        CEvent e;
        e.Init(c.kind, 0);
        EXPECT_EQ(e.GetType(), c.type) << std::hex << c.kind;
        EXPECT_EQ(e.HasChannel(), c.hasChannel) << std::hex << c.kind;
        EXPECT_EQ(e.GetChannel(), c.channel) << std::hex << c.kind;
    }
}

TEST(Event, IsEightBytesAndTimesStayWithin24Bits)
{
    static_assert(sizeof(CEvent) == 8);
    CEvent e;
    e.Init(CEvent::Control, 0);
    e.SetChannel(4);
    // Clamped, never wrapped: 2^24 + 5 would otherwise read back as 5.
    for (auto [in, out] : {std::pair<int64_t, int32_t>{(1 << 24) + 5, CEvent::MaxTime}, {-7, 0}, {480, 480},
                           {CEvent::MaxTime, CEvent::MaxTime}}) {
        // A time that ran past its 24 bits could damage the kind byte beside it, so each round
        // also checks that Control on channel 4 is still there.
        e.SetTime(in);
        EXPECT_EQ(e.GetTime(), out) << in;
        EXPECT_EQ(e.GetKind(), CEvent::Control | 4);
    }
}

TEST(Event, InitGivesEachTypeItsDefaults)
{
    CEvent note;
    note.Init(CEvent::Note, 10);
    EXPECT_EQ(note.GetKey(), 60);
    EXPECT_EQ(note.GetVelocity(), 64);
    EXPECT_EQ(note.GetDuration(), 120);
    EXPECT_EQ(note.GetTime(), 10);

    CEvent patch;
    patch.Init(CEvent::Patch, 0);
    EXPECT_EQ(patch.GetPatch(), 0);
    EXPECT_EQ(patch.GetBankMethod(), 0);
    EXPECT_EQ(patch.GetBank(), -1);

    CEvent control;
    control.Init(CEvent::Control, 0);
    EXPECT_EQ(control.GetParamNumber(), 1);
    EXPECT_EQ(control.GetParamValue(), 0);

    CEvent hairpin;
    hairpin.Init(CEvent::Hairpin, 0);
    EXPECT_TRUE(hairpin.IsCrescendo());
    EXPECT_EQ(hairpin.GetDuration(), 120);

    CEvent chord;
    chord.Init(CEvent::Chord, 0);
    EXPECT_STREQ(chord.GetText(), "C");
    EXPECT_EQ(chord.GetChordStringCount(), 0);

    CEvent keyAft;
    keyAft.Init(CEvent::KeyAft, 0);
    EXPECT_EQ(keyAft.GetKey(), 60);
    EXPECT_EQ(keyAft.GetValue(), 0);

    // A kind byte with a channel is no bare type: only kind and time are set.
    CEvent raw;
    raw.InitWithData(CEvent::KeyAft, 33, 44);
    uint32_t before = raw.GetWord1();
    raw.Init(0x91, 7);
    EXPECT_EQ(raw.GetKind(), 0x91);
    EXPECT_EQ(raw.GetTime(), 7);
    EXPECT_EQ(raw.GetWord1(), before);
}

// Key and velocity need seven bits each, and the spelling lives in the two top bits left over, one
// in each byte. Spelling 3 sets both, so the getters for key and velocity must mask them off and
// the setter for velocity must keep them.
TEST(Event, NoteSpellingKeyAndVelocityShareBytes)
{
    CEvent e;
    e.Init(CEvent::Note, 0);
    e.SetKey(64);
    e.SetVelocity(100);
    e.SetSpelling(3);
    EXPECT_EQ(e.GetData1() & 0x80, 0x80);
    EXPECT_EQ(e.GetData2() & 0x80, 0x80);
    EXPECT_EQ(e.GetKey(), 64);
    EXPECT_EQ(e.GetVelocity(), 100);
    e.SetVelocity(90);
    EXPECT_EQ(e.GetSpelling(), 3);
    // A new key drops the old spelling, which belonged to the old key, and has to clear the bit in
    // the velocity byte without changing the velocity.
    e.SetKey(62);
    EXPECT_EQ(e.GetSpelling(), 0);
    EXPECT_EQ(e.GetVelocity(), 90);
}

TEST(Event, DurationsClampTo16Bits)
{
    CEvent e;
    e.Init(CEvent::Note, 0);
    // 70000 does not fit into 16 bits; cut off instead of clamped it would read back as 70000 -
    // 65536 = 4464.
    e.SetDuration(70000);
    EXPECT_EQ(e.GetDuration(), CEvent::MaxDuration);
    EXPECT_EQ(e.GetKey(), 60); // the clamp does not spill into the key and velocity
    e.SetDuration(-5);
    EXPECT_EQ(e.GetDuration(), 0);
}

TEST(Event, WheelAndParameterPacking)
{
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 0);
    // 8192 is 64 * 128 + 0, with the low seven bits in the first data byte.
    wheel.SetWheelValue(8192);
    EXPECT_EQ(wheel.GetData1(), 0);
    EXPECT_EQ(wheel.GetData2(), 64);
    EXPECT_EQ(wheel.GetWheelValue(), 8192);

    CEvent rpn;
    rpn.Init(CEvent::Rpn, 0);
    rpn.SetParamNumber(16383);
    // The flag is stored beside the value and does not trim it: 200 comes back whole, low bits
    // included, with the flag still 1.
    rpn.SetParamValue(200, 1);
    int coarse = 0;
    EXPECT_EQ(rpn.GetParamNumber(), 16383);
    EXPECT_EQ(rpn.GetParamValue(&coarse), 200);
    EXPECT_EQ(coarse, 1);

    CEvent patch;
    patch.InitWithData(CEvent::Patch, 300, 5);
    EXPECT_EQ(patch.GetBank(), 300);
    EXPECT_EQ(patch.GetPatch(), 5);
    patch.SetBank(-1);
    EXPECT_EQ(patch.GetBank(), -1);
    EXPECT_EQ(patch.GetPatch(), 5);
}

// Between two types with channels the event keeps its channel, and the note's bytes 64 and 100
// turn into controller number and value. Where the old bytes make no sense for the new type it
// starts from defaults: a patch gets bank method 0, a text is empty but keeps its time.
TEST(Event, ChangeTypeKeepsChannelDataOrReinitialises)
{
    CEvent note;
    note.Init(CEvent::Note, 480);
    note.SetChannel(6);
    note.SetKey(64);
    note.SetVelocity(100);
    note.ChangeType(CEvent::Control);
    EXPECT_EQ(note.GetType(), CEvent::Control);
    EXPECT_EQ(note.GetChannel(), 6);
    EXPECT_EQ(note.GetParamNumber(), 64);
    EXPECT_EQ(note.GetParamValue(), 100);

    CEvent control;
    control.InitWithData(CEvent::Control, 7, 9);
    control.ChangeType(CEvent::Patch);
    EXPECT_EQ(control.GetBankMethod(), 0);

    CEvent toText = CEvent();
    toText.Init(CEvent::Note, 960);
    toText.ChangeType(CEvent::Text);
    EXPECT_EQ(toText.GetType(), CEvent::Text);
    EXPECT_EQ(toText.GetTime(), 960);
    EXPECT_STREQ(toText.GetText(), "");

    // A lyric has no channel to hand over and its payload is no key, so the note gets key 60 on
    // channel 0.
    CEvent back;
    back.InitText(CEvent::Lyric, "la");
    back.ChangeType(CEvent::Note);
    EXPECT_EQ(back.GetKey(), 60);
    EXPECT_EQ(back.GetChannel(), 0);
}

TEST(Event, ChannelOfAKindWithoutChannelStaysPut)
{
    CEvent text;
    text.InitText(CEvent::Text, "x");
    text.SetChannel(2); // would turn a text into an MCI command
    EXPECT_EQ(text.GetType(), CEvent::Text);
}

TEST(Event, TextsAndChordsOwnTheirPayload)
{
    // The table is shared by all events, so the test compares with the count at its start instead
    // of zero. The inner block destroys every event before the last check, which then shows that
    // copies, assignments and replaced texts gave back their payloads.
    uint32_t baseline = CEventPayloadTable::GetUsedCount();
    {
        CEvent lyric;
        lyric.InitText(CEvent::Lyric, "");
        EXPECT_EQ(lyric.GetPayloadHandle(), 0u);
        EXPECT_STREQ(lyric.GetText(), "");

        CEvent text;
        text.InitText(CEvent::Text, "hello");
        CEvent copy(text);
        text.SetText("changed");
        EXPECT_STREQ(copy.GetText(), "hello");
        copy = copy; // self-assignment keeps the payload
        EXPECT_STREQ(copy.GetText(), "hello");
        copy = text;
        EXPECT_STREQ(copy.GetText(), "changed");

        CEvent note;
        note.Init(CEvent::Note, 0);
        // Ignored for a note; a payload handle stored here would overwrite the key and velocity.
        note.SetText("no place for a text");
        EXPECT_EQ(note.GetKey(), 60);

        CEvent chord;
        chord.InitText(CEvent::Chord, "Am7");
        ASSERT_TRUE(chord.SetChordStringCount(6));
        EXPECT_EQ(chord.GetChordFinger(5), -1);
        chord.SetChordFinger(2, 3);
        chord.SetChordFret(2, 5);
        CEvent chordCopy(chord);
        chord.SetText("");
        EXPECT_STREQ(chord.GetText(), "");
        EXPECT_STREQ(chordCopy.GetText(), "Am7");
        EXPECT_EQ(chordCopy.GetChordFinger(2), 3);
        EXPECT_EQ(chordCopy.GetChordFret(2), 5);
        EXPECT_GT(CEventPayloadTable::GetUsedCount(), baseline);
    }
    EXPECT_EQ(CEventPayloadTable::GetUsedCount(), baseline);
}

TEST(Event, SystemExclusiveDataCopiesAndEmpties)
{
    const uint8_t bytes[] = {0xF0, 0x41, 0x10, 0xF7};
    CEvent sysx;
    sysx.InitSysxData(bytes, 4);
    EXPECT_EQ(sysx.GetSysxLength(), 4);
    CEvent copy;
    copy = sysx;
    sysx.SetSysxData(nullptr, 0);
    EXPECT_EQ(sysx.GetSysxLength(), 0);
    EXPECT_EQ(sysx.GetSysxData(), nullptr);
    // Ends the test on a wrong length, as memcmp below reads four bytes.
    ASSERT_EQ(copy.GetSysxLength(), 4);
    EXPECT_EQ(std::memcmp(copy.GetSysxData(), bytes, 4), 0);
}

TEST(Event, AudioVelocityMapsOntoTheClipVolume)
{
    CEvent audio;
    audio.Init(CEvent::Audio, 0);
    ASSERT_NE(audio.GetAudEvent(), nullptr);
    EXPECT_EQ(audio.GetVelocity(), 127);
    audio.SetVelocity(64);
    // Velocity 0 to 127 is scaled to 0 to 32767, and the 63, half of 127, rounds to nearest:
    // (2097088 + 63) / 127 = 16513. Without it the result would be 16512, which is 63.998 on the
    // way back and would read as 63 if truncated.
    EXPECT_EQ(audio.GetAudEvent()->GetVolume(), (64 * 32767 + 63) / 127);
    EXPECT_EQ(audio.GetVelocity(), 64);
    CEvent copy(audio);
    EXPECT_NE(copy.GetAudEvent(), audio.GetAudEvent());
    EXPECT_EQ(copy.GetVelocity(), 64);
}
