// Writing songs as Standard MIDI Files and RIFF MIDI files: the reset lead-in, chunk layout,
// note-offs and running status, meters, lyrics and information text, track settings applied to
// the events, and files that read back to the same song.
#include "SmfTestSupport.h"

#include "platform/sys/File.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The length of a system exclusive event counts what follows the F0, closing F7 included, so these
// 11 bytes go out as F0 0A and the last ten.
const std::vector<uint8_t> kGsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// Builds the text a decoded meta event is compared with: Meta(0x06, "A") gives "FF 06 01 41". The
// length is printed as a single byte, which agrees with the file's variable-length number only up
// to 127 bytes of data.
std::string Meta(int type, const std::string& data)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF %02X %02X", type, static_cast<int>(data.size()));
    std::string out = buf;
    if (!data.empty())
        out += " " + HexText(data);
    return out;
}

std::string At(int time, const std::string& bytes) { return std::to_string(time) + " " + bytes; }

// With autoSend 1 the bank is expected at time 0 of the first chunk without an event asking for
// it; with 0 it appears only where a SysxBank event names its number.
CSysxBank* AddBank(CSeq& song, int number, const std::vector<uint8_t>& data, int autoSend, int port = 0)
{
    CSysxBank* bank = CSysxBank::Create(&song, number);
    EXPECT_NE(bank, nullptr);
    EXPECT_TRUE(bank->AppendData(data.data(), static_cast<int>(data.size())));
    bank->SetAutoSend(autoSend);
    bank->SetPort(port);
    return bank;
}

// Measures count from 1. beatValue is the power of two the file stores, 2 for quarters and 3 for
// eighths, so beats 6 with beatValue 3 is 6/8. key counts sharps, or flats when negative.
void AddMeter(CSeq& song, int measure, int beats, int beatValue, int key)
{
    MeterKeyEntry e;
    e.measure = measure;
    e.beats = beats;
    e.beatValue = beatValue;
    e.key = key;
    EXPECT_TRUE(song.GetMeterKeyMap()->InsertEntry(e));
}

// tempo is in hundredths of a beat per minute, the file's in microseconds per quarter: 12000 is
// 120 BPM, and 60,000,000 / 120 = 500,000 is 07 A1 20.
void AddTempo(CSeq& song, int tick, int tempo)
{
    TempoEntry e;
    e.tick = tick;
    e.tempo = tempo;
    EXPECT_TRUE(song.GetTempoMap()->InsertEntry(e));
}

// The song of the lead-in cases: a GS reset to send at load, a first note at 1:1:000 in 4/4 at
// timebase 120, a 3/4 meter from measure 3, a tempo change at 480 and a marker at 240.
SmfSongPtr LeadInSong()
{
    SmfSongPtr song = NewSong();
    AddBank(*song, 0, kGsReset, 1);
    AddMeter(*song, 3, 3, 2, 0);
    AddTempo(*song, 480, 12000);
    EXPECT_TRUE(song->GetMarkers()->Insert(CMarker(240, false, "A")));
    CTrack* track = AddTrack(*song, 1, 1);
    track->SetPatch(5);
    track->SetVolume(100);
    track->SetPan(64);
    Put(track, NoteAt(0, 0, 60, 100, 120));
    return song;
}

const std::string kTitle = Meta(0x03, "untitled");

// A 4/4 measure at timebase 120 has 480 ticks, and the music is expected that much later: the
// marker goes from 240 to 720, the tempo from 480 to 960, the 3/4 meter from 960 to 1440. The
// reset and the opening meter, key and tempo stay at 0.
TEST(SmfWriter, ResetLeadInMovesTheMusicOneMeasure)
{
    SmfSongPtr song = LeadInSong();
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    ASSERT_EQ(d.chunks.size(), 2u);
    EXPECT_THAT(d.chunks[0],
                ElementsAre(At(0, kTitle), At(0, "FF 21 01 00"), At(0, "F0 0A " + Hex(kGsReset.data() + 1, 10)),
                            At(0, "FF 21 01 00"), At(0, "FF 58 04 04 02 18 08"), At(0, "FF 59 02 00 00"),
                            At(0, "FF 51 03 09 27 C0"), At(720, Meta(0x06, "A")), At(960, "FF 51 03 07 A1 20"),
                            At(1440, "FF 58 04 03 02 18 08"), At(1440, "FF 2F 00")));
    // Patch, volume and pan fall inside the added measure: after the reset at 0, which would
    // otherwise undo them, and before the first note at 480.
    EXPECT_THAT(d.chunks[1], ElementsAre(At(0, "FF 21 01 00"), At(0, "FF 03 00"), At(127, "C1 05"), At(128, "B1 07 64"),
                                         At(128, "B1 0A 40"), At(480, "91 3C 64"), At(600, "91 3C 00"),
                                         At(600, "FF 2F 00")));
}

TEST(SmfWriter, WithoutTheOptionNothingMoves)
{
    SmfOptions o = SmfOptions::Get();
    o.generalMidiSmfs = 0;
    SmfOptionsScope scope(o);
    SmfSongPtr song = LeadInSong();
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    ASSERT_EQ(d.chunks.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(d.chunks[0].begin() + 4, d.chunks[0].end()),
                ElementsAre(At(0, "FF 58 04 04 02 18 08"), At(0, "FF 59 02 00 00"), At(0, "FF 51 03 09 27 C0"),
                            At(240, Meta(0x06, "A")), At(480, "FF 51 03 07 A1 20"), At(960, "FF 58 04 03 02 18 08"),
                            At(960, "FF 2F 00")));
    // With everything at tick 0, only the order within the chunk keeps patch, volume and pan ahead
    // of the note they apply to.
    EXPECT_THAT(d.chunks[1], ElementsAre(At(0, "FF 21 01 00"), At(0, "FF 03 00"), At(0, "C1 05"), At(0, "B1 07 64"),
                                         At(0, "B1 0A 40"), At(0, "91 3C 64"), At(120, "91 3C 00"), At(120, "FF 2F 00")));
}

// Format 1 gives the title, meters and tempos a chunk of their own and adds one for each track,
// hence 4 for three tracks. Format 0 merges them all into one, without the tracks' names and
// ports.
TEST(SmfWriter, ChunkLayoutOfBothFormats)
{
    SmfSongPtr song = NewSong();
    song->SetText(CSeq::Title, "Tune");
    for (int i = 0; i < 3; ++i) {
        CTrack* track = AddTrack(*song, i, i);
        track->SetName(std::string(1, static_cast<char>('A' + i)).c_str());
        track->SetPort(i);
        Put(track, NoteAt(10 * i, 0, 60 + i, 100, 5));
    }
    DecodedSmf one = DecodeSmf(WriteBytes(*song, 1));
    EXPECT_EQ(one.format, 1);
    EXPECT_EQ(one.declaredChunks, 4);
    EXPECT_EQ(one.division, 120);
    ASSERT_EQ(one.chunks.size(), 4u);
    for (const std::string& e : one.chunks[0])
        EXPECT_EQ(e.substr(e.find(' ') + 1, 2), "FF") << e; // no channel events in the first chunk
    for (int i = 0; i < 3; ++i) {
        char port[32];
        std::snprintf(port, sizeof port, "FF 21 01 %02X", i);
        // A note-off is written as a note-on with velocity 0. For i = 2 the pair is "20 92 3E 64"
        // and "25 92 3E 00".
        EXPECT_THAT(one.chunks[1 + i],
                    ElementsAre(At(0, port), At(0, Meta(0x03, std::string(1, static_cast<char>('A' + i)))),
                                At(10 * i, Hex(std::vector<uint8_t>{uint8_t(0x90 + i), uint8_t(60 + i), 100}.data(), 3)),
                                At(10 * i + 5, Hex(std::vector<uint8_t>{uint8_t(0x90 + i), uint8_t(60 + i), 0}.data(), 3)),
                                At(10 * i + 5, "FF 2F 00")));
    }

    DecodedSmf zero = DecodeSmf(WriteBytes(*song, 0));
    EXPECT_EQ(zero.format, 0);
    EXPECT_EQ(zero.declaredChunks, 1);
    ASSERT_EQ(zero.chunks.size(), 1u);
    int names = 0, ports = 0;
    for (const std::string& e : zero.chunks[0]) {
        names += e.find("FF 03") != std::string::npos;
        ports += e.find("FF 21") != std::string::npos;
    }
    EXPECT_EQ(names, 1); // the title is the only sequence name
    EXPECT_EQ(ports, 0);
    EXPECT_EQ(zero.chunks[0][0], At(0, Meta(0x03, "Tune")));
}

// Note-offs have to wait and be slotted between later events: starts 0, 50 and 100 with lengths
// 100, 100 and 10 end at 100, 150 and 110. At tick 100 the off of key 60 must precede the on of
// key 62.
TEST(SmfWriter, NoteOffsInTimeOrderWithRunningStatus)
{
    SmfSongPtr song = NewSong();
    CTrack* track = AddTrack(*song, 0);
    Put(track, NoteAt(0, 0, 60, 100, 100));
    Put(track, NoteAt(50, 0, 60, 90, 100)); // overlaps the first, same key
    Put(track, NoteAt(100, 0, 62, 80, 10)); // starts where the first ends
    Put(track, ControlAt(120, 0, 1, 5));
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    ASSERT_EQ(d.chunks.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(d.chunks[1].begin() + 2, d.chunks[1].end()),
                ElementsAre(At(0, "90 3C 64"), At(50, "90 3C 5A"), At(100, "90 3C 00"), At(100, "90 3E 50"),
                            At(110, "90 3E 00"), At(120, "B0 01 05"), At(150, "90 3C 00"), At(150, "FF 2F 00")));
    // One status byte for the run of note messages, one for the controller, one after it.
    const std::vector<uint8_t>& raw = d.raw[1];
    // The port event is delta, FF, 21, 01 and port; the empty name is delta, FF, 03 and 00. The
    // first note's delta is therefore at offset 9.
    size_t body = 5 + 4; // the port event and the empty name
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + static_cast<long>(body), raw.begin() + static_cast<long>(body) + 8),
              (std::vector<uint8_t>{0x00, 0x90, 60, 100, 0x32, 60, 90, 0x32}));
    int statusBytes = 0;
    // Bare byte values can be counted because the deltas and data bytes of these notes and the
    // controller are below 0x80. The bound leaves out the last four bytes, the end-of-track event.
    for (size_t i = body; i + 4 < raw.size(); ++i)
        statusBytes += raw[i] == 0x90 || raw[i] == 0xB0;
    EXPECT_EQ(statusBytes, 3);
}

// The entry at measure 5 repeats 4/4 and changes only the key, so tick 4 * 480 = 1920 gets an FF
// 59 and no FF 58.
TEST(SmfWriter, MeterAndKeySignaturesOnlyWhenTheyChange)
{
    SmfSongPtr song = NewSong();
    AddMeter(*song, 5, 4, 2, 1);
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    EXPECT_THAT(std::vector<std::string>(d.chunks[0].begin() + 1, d.chunks[0].end()),
                ElementsAre(At(0, "FF 58 04 04 02 18 08"), At(0, "FF 59 02 00 00"), At(0, "FF 51 03 09 27 C0"),
                            At(1920, "FF 59 02 01 00"), At(1920, "FF 2F 00")));
}

TEST(SmfWriter, LyricsAndInformationText)
{
    SmfSongPtr song = NewSong();
    song->SetText(CSeq::Information, "one\r\ntwo\r\nthree");
    CTrack* track = AddTrack(*song, 0);
    Put(track, TextAt(0, CEvent::Lyric, "ba-"));
    Put(track, TextAt(10, CEvent::Lyric, "na"));
    Put(track, TextAt(20, CEvent::Lyric, "na\n"));
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    EXPECT_THAT(std::vector<std::string>(d.chunks[0].begin() + 1, d.chunks[0].begin() + 4),
                ElementsAre(At(0, Meta(0x01, "one\n")), At(0, Meta(0x01, "two\n")), At(0, Meta(0x01, "three\n"))));
    // "na\n" becomes two events at tick 20, the syllable with its closing space and a lone CR.
    // "ba-" loses its hyphen, as the missing space already says that the word goes on.
    EXPECT_THAT(std::vector<std::string>(d.chunks[1].begin() + 2, d.chunks[1].end()),
                ElementsAre(At(0, Meta(0x05, "ba")), At(10, Meta(0x05, "na ")), At(20, Meta(0x05, "na ")),
                            At(20, Meta(0x05, "\r")), At(20, "FF 2F 00")));

    SmfOptions o = SmfOptions::Get();
    o.rolandStyleLyrics = 0;
    SmfOptionsScope scope(o);
    d = DecodeSmf(WriteBytes(*song, 1));
    EXPECT_EQ(d.chunks[1][2], At(0, Meta(0x05, "ba-")));
}

TEST(SmfWriter, TrackSettingsAreAppliedToTheEvents)
{
    // A channel of -1 keeps the event's own channel. Keys out of range move by whole octaves: 125
    // + 10 = 135 becomes 111 (6F), within 108 to 119, and 3 - 10 = -7 becomes 5. Velocity stops at
    // 1, not 0, because a note-on with velocity 0 would be a note-off.
    struct Case {
        const char* what;
        int channel, keyPlus, velPlus, timePlus;
        int time, key, velocity;
        std::string on;
    } cases[] = {
        {"channel forced", 3, 0, 0, 0, 10, 60, 100, At(10, "93 3C 64")},
        {"key up", -1, 12, 0, 0, 10, 60, 100, At(10, "90 48 64")},
        {"key above the top folds into the top octave", -1, 10, 0, 0, 10, 125, 100, At(10, "90 6F 64")},
        {"key below 0 folds into the lowest octave", -1, -10, 0, 0, 10, 3, 100, At(10, "90 05 64")},
        {"velocity limited to 127", -1, 0, 50, 0, 10, 60, 100, At(10, "90 3C 7F")},
        {"velocity limited to 1", -1, 0, -120, 0, 10, 60, 100, At(10, "90 3C 01")},
        {"time offset", -1, 0, 0, 25, 10, 60, 100, At(35, "90 3C 64")},
        {"time offset before 0", -1, 0, 0, -25, 10, 60, 100, At(0, "90 3C 64")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmfSongPtr song = NewSong();
        CTrack* track = AddTrack(*song, 0, c.channel);
        track->SetKeyPlus(c.keyPlus);
        track->SetVelPlus(c.velPlus);
        track->SetTimePlus(c.timePlus);
        Put(track, NoteAt(c.time, 0, c.key, c.velocity, 10));
        DecodedSmf d = DecodeSmf(WriteBytes(*song, 0));
        std::vector<std::string> notes;
        // Data bytes of channel messages stay below 0x80, so there " 9" finds only a status byte;
        // meta data may hold such bytes and is ruled out by its FF. Note-offs pass too, but come
        // after the note-on.
        for (const std::string& e : d.chunks[0])
            if (e.find(" 9") != std::string::npos && e.find("FF") == std::string::npos)
                notes.push_back(e);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes[0], c.on);
    }
}

TEST(SmfWriter, ParametersPatchesAndSystemExclusive)
{
    SmfSongPtr song = NewSong();
    AddBank(*song, 3, {0xF0, 1, 2, 0xF7, 0xF0, 3, 0xF7}, 0, 5);
    CTrack* track = AddTrack(*song, 0);
    track->SetPort(2);
    CEvent rpn;
    rpn.Init(CEvent::Rpn, 0);
    rpn.SetChannel(1);
    // Numbers are split into 7-bit halves: 0x81 is 1 * 128 + 1 and goes out as 65 01 and 64 01,
    // the value 0x102 is 2 * 128 + 2 and goes out as 06 02 and 26 02.
    rpn.SetParamNumber(0x81);
    rpn.SetParamValue(0x102, 0);
    Put(track, rpn);
    CEvent nrpn;
    nrpn.Init(CEvent::Nrpn, 10);
    // 136 is 1 * 128 + 8, hence 63 01 and 62 08.
    nrpn.SetParamNumber(136);
    nrpn.SetParamValue(8192, 1); // a high byte alone: written without its low byte
    Put(track, nrpn);
    CEvent patch;
    patch.Init(CEvent::Patch, 20);
    patch.SetPatch(7);
    patch.SetBank(300);
    patch.SetBankMethod(2);
    Put(track, patch);
    CEvent ref;
    // Bank 3 holds two messages, which become two events with their own lengths. The bank is for
    // port 5 and the track for port 2, so a port event goes before them and another after; without
    // the second, the rest of the track would go to port 5.
    ref.Init(CEvent::SysxBank, 30);
    ref.SetSysxBank(3);
    Put(track, ref);
    // The song has no bank 9, so this reference writes nothing and the expected list skips tick
    // 35.
    CEvent missing;
    missing.Init(CEvent::SysxBank, 35);
    missing.SetSysxBank(9);
    Put(track, missing);
    CEvent data;
    const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
    data.InitSysxData(bytes, 3);
    data.SetTime(40);
    Put(track, data);
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 50);
    wheel.SetWheelValue(8192);
    Put(track, wheel);
    DecodedSmf d = DecodeSmf(WriteBytes(*song, 1));
    EXPECT_THAT(d.chunks[1],
                ElementsAre(At(0, "FF 21 01 02"), At(0, "FF 03 00"), At(0, "B1 65 01"), At(0, "B1 64 01"),
                            At(0, "B1 06 02"), At(0, "B1 26 02"), At(10, "B0 63 01"), At(10, "B0 62 08"),
                            At(10, "B0 06 40"), At(20, "B0 20 02"), At(20, "C0 07"), At(30, "FF 21 01 05"),
                            At(30, "F0 03 01 02 F7"), At(30, "F0 02 03 F7"), At(30, "FF 21 01 02"), At(40, "F0 02 7E F7"),
                            At(50, "E0 00 40"), At(50, "FF 2F 00")));
}

// RIFF, a size, RMID, data and a second size take 4 bytes each, so the MIDI file begins at offset
// 20. Comparing it with smf relies on repeated writes giving equal bytes.
TEST(SmfWriter, RiffFormWrapsTheFile)
{
    SmfSongPtr song = NewSong();
    CTrack* track = AddTrack(*song, 0);
    Put(track, NoteAt(0, 0, 60, 100, 10));
    for (int inner : {0, 1}) {
        SCOPED_TRACE(inner);
        std::vector<uint8_t> smf = WriteBytes(*song, inner);
        std::vector<uint8_t> riff = WriteBytes(*song, inner, true);
        auto le = [&](size_t at) {
            return static_cast<uint32_t>(riff[at] | riff[at + 1] << 8 | riff[at + 2] << 16 | riff[at + 3] << 24);
        };
        EXPECT_EQ(std::string(riff.begin(), riff.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(riff.begin() + 8, riff.begin() + 16), "RMIDdata");
        EXPECT_EQ(le(16), smf.size());
        EXPECT_EQ(std::vector<uint8_t>(riff.begin() + 20, riff.begin() + 20 + static_cast<long>(smf.size())), smf);
        // The data is padded to an even length, but the size at 16 stays unpadded. A file of 57
        // bytes would give 57 at 16, 78 bytes in all, and 70 at 4, since the RIFF size leaves out
        // the first 8 bytes.
        size_t padded = smf.size() + (smf.size() & 1);
        EXPECT_EQ(riff.size(), 20 + padded);
        EXPECT_EQ(le(4), riff.size() - 8);

        SmfSongPtr back = NewSong();
        int status = -1;
        ReadRmidBytes(riff.data(), riff.size(), back.get(), status);
        EXPECT_EQ(status, sfsSuccess);
        EXPECT_EQ(back->GetFileKind(), inner == 0 ? CSeq::Riff0 : CSeq::Riff1);
    }
}

// A song with a bit of everything the files carry.
SmfSongPtr RichSong()
{
    SmfSongPtr song = NewSong();
    song->SetText(CSeq::Title, "Rich");
    song->SetText(CSeq::Subtitle, "Sub");
    song->SetText(CSeq::Author, "Me");
    song->SetText(CSeq::Copyright, "(c) 2026");
    song->SetText(CSeq::Information, "Caf\xC3\xA9 line\r\nsecond\r\n");
    song->SetMarkForMediaPlayer(true);
    song->GetTempoMap()->SetSmpteFormat(smpte25);
    song->GetTempoMap()->SetSmpteOffset(90000);
    AddMeter(*song, 2, 6, 3, -3);
    AddTempo(*song, 240, 14025);
    EXPECT_TRUE(song->GetMarkers()->Insert(CMarker(300, false, "Chorus")));
    AddBank(*song, 0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 1);
    // Longer than an inline event holds, so it comes back as a bank too.
    std::vector<uint8_t> big(300, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    AddBank(*song, 1, big, 0, 0);
    CTrack* a = AddTrack(*song, 0, 0);
    a->SetName("Lead");
    a->SetPatch(20);
    a->SetBank(1);
    a->SetBankMethod(1);
    a->SetVolume(90);
    // Starts are 30 ticks apart and lengths grow from 20 to 59, so from i = 11 on each note
    // outlasts the start of the next. A key returns only 24 notes, or 720 ticks, later and so
    // never overlaps itself.
    for (int i = 0; i < 40; ++i)
        Put(a, NoteAt(30 * i + 10, 0, 48 + i % 24, 40 + i, 20 + i % 50));
    Put(a, ControlAt(100, 0, 64, 127));
    Put(a, TextAt(50, CEvent::Lyric, "hel-"));
    Put(a, TextAt(80, CEvent::Lyric, "lo\n"));
    Put(a, TextAt(200, CEvent::Text, "cue"));
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 130);
    wheel.SetWheelValue(1000);
    Put(a, wheel);
    CTrack* b = AddTrack(*song, 1, 9);
    b->SetPort(1);
    b->SetName("Drums");
    for (int i = 0; i < 30; ++i)
        Put(b, NoteAt(60 * i + 10, 9, 36 + i % 3, 100, 10));
    CEvent ref;
    ref.Init(CEvent::SysxBank, 400);
    ref.SetSysxBank(1);
    Put(b, ref);
    CEvent rpn;
    rpn.Init(CEvent::Rpn, 500);
    rpn.SetChannel(9);
    rpn.SetParamValue(2 * 128, 1);
    Put(b, rpn);
    CEvent aft;
    aft.InitWithData(CEvent::KeyAft, 36, 20);
    aft.SetTime(600);
    aft.SetChannel(9);
    Put(b, aft);
    return song;
}

// The two songs compared are both read from files, not held against RichSong: the first pass may
// reshape the song, but the second must change nothing beyond the information text.
TEST(SmfWriter, WritingIsRepeatableAndReadsBackAlike)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        SmfSongPtr song = RichSong();
        std::vector<uint8_t> first = WriteBytes(*song, format);
        // This fails if writing alters the song or carries state from one call to the next.
        EXPECT_EQ(WriteBytes(*song, format), first);

        // Read, write and read again: the same song. (The author and instructions come back as
        // the information text, so the second file is the one that repeats exactly.)
        int status = -1;
        SmfSongPtr back = ReadBytes(first, status);
        EXPECT_EQ(status, sfsSuccess);
        std::vector<uint8_t> second = WriteBytes(*back, format);
        SmfSongPtr again = ReadBytes(second, status);
        EXPECT_EQ(status, sfsSuccess);
        EXPECT_EQ(WriteBytes(*again, format), second);
        EXPECT_EQ(TrackNumbers(*again), TrackNumbers(*back));
        for (int n : TrackNumbers(*back))
            EXPECT_EQ(Events(again->GetTrack(n)), Events(back->GetTrack(n))) << n;
        for (int t = CSeq::Title; t < CSeq::TextCount; ++t) {
            if (t != CSeq::Information) {
                EXPECT_STREQ(again->GetText(CSeq::EText(t)), back->GetText(CSeq::EText(t))) << t;
            }
        }
        // Each piece of the information text begins a line. The author ("Me") did not end its
        // own; written back as a line of the information text it does, and from then on a blank
        // line follows it like the others.
        EXPECT_STREQ(back->GetText(CSeq::Information), "Me\r\nCaf\xC3\xA9 line\r\n\r\nsecond\r\n");
        EXPECT_STREQ(again->GetText(CSeq::Information), "Me\r\n\r\nCaf\xC3\xA9 line\r\n\r\nsecond\r\n");
        EXPECT_STREQ(back->GetText(CSeq::Subtitle), "Sub");
        EXPECT_EQ(back->GetTempoMap()->GetSmpteOffset(), 90000);
        EXPECT_EQ(back->GetTempoMap()->GetSmpteFormat(), smpte25);
        EXPECT_TRUE(back->GetMarkForMediaPlayer());
    }
}

TEST(SmfWriter, FormatOneKeepsTracksAndTheirSettings)
{
    SmfOptions o = SmfOptions::Get();
    o.generalMidiSmfs = 0; // no lead-in, so times compare directly
    SmfOptionsScope scope(o);
    SmfSongPtr song = RichSong();
    int status = -1;
    SmfSongPtr back = ReadBytes(WriteBytes(*song, 1), status);
    ASSERT_EQ(status, sfsSuccess);
    // A mismatch has to end the test here, because the loop looks up each of the song's track
    // numbers in back and uses the pointer.
    ASSERT_EQ(TrackNumbers(*back), TrackNumbers(*song));
    for (int n : TrackNumbers(*song)) {
        SCOPED_TRACE(n);
        CTrack* was = song->GetTrack(n);
        CTrack* is = back->GetTrack(n);
        EXPECT_STREQ(is->GetName(), was->GetName());
        EXPECT_EQ(is->GetPort(), was->GetPort());
        EXPECT_EQ(is->GetChannel(), was->GetChannel());
        EXPECT_EQ(is->GetPatch(), was->GetPatch());
        EXPECT_EQ(is->GetBank(), was->GetBank());
        EXPECT_EQ(is->GetBankMethod(), was->GetBankMethod());
        EXPECT_EQ(is->GetVolume(), was->GetVolume());
        // Patch, bank and volume travel as events in the file and must return as track settings;
        // if they also stayed in the event list, the two lists would differ.
        EXPECT_EQ(Events(is), Events(was));
    }
    // Both the automatic bank and the 300-byte one return. AddBank sets no name and the messages
    // carry none, so the name has to come from recognising the bytes.
    ASSERT_EQ(back->GetSysxBanks().GetCount(), 2);
    EXPECT_EQ(back->GetSysxBanks().GetValueAt(0)->GetName(), "XG Reset");
}

TEST(SmfWriter, WriteErrorsAreReported)
{
    SmfSongPtr song = RichSong();
    CFile closed;
    int status = -1;
    WriteSmf1(closed, song.get(), status);
    EXPECT_EQ(status, sfsWriteError);

    CMemFile mem;
    // status still holds sfsWriteError from the call above, so sfsSuccess also shows that each
    // write sets it anew.
    WriteRmid(mem, song.get(), 0, status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_EQ(mem.Data(), WriteBytes(*song, 0, true));
}

} // namespace
