// Loading native project files: detection and statuses, damaged and hostile chunks, and the
// repairs older files need.
#include "SongFileSupport.h"

#include "audio/AudEvent.h"
#include "song/MeterKeyMap.h"
#include "song/SeqBag.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <tuple>

namespace {

// The body of chunk 10, one 16-bit number. The tests build files in memory from such chunk bodies,
// and this one doubles as a probe: placed after a damaged chunk, its value shows up in the song
// only if the loader found the next chunk and went on.
Bytes Timebase(int v) { return Bytes{}.u16(v); }

// A clip chunk 45 on a track with the given records.
Chunk PlainClip(int track, int count, const Bytes& records) { return {45, Bytes{}.u16(track).str("").u32(count).raw(records.v())}; }

// An eight-byte note record: 24-bit time with the low byte first, status, key, velocity and a
// 16-bit 120. Time 900 is 0x384 and goes out as 84 03 00. The channel must be 0 to 15, or it would
// spill into the bits that give the event kind.
Bytes NoteRecord(int time, int key, int channel = 0)
{
    return Bytes{}.u8(time).u8(time >> 8).u8(time >> 16).u8(0x90 | channel).u8(key).u8(100).u16(120);
}

int TrackCount(CSeq* s) { return s->GetTracks().GetCount(); }

} // namespace

// Checks the status together with the timebase, because a load that fails may still have changed
// the song. 120 is what a new song has, so it means that no chunk 10 took effect.
TEST(NativeLoad, DetectionAndFrameStatuses)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
        int timebase;
    };
    // A third member in a chunk is a declared length that differs from the body. With 1000
    // declared over two bytes, the timebase 96 is still taken since its field is whole, but the
    // status is a read error. A body of one byte gives no whole field, and the timebase stays at
    // 120. A bad chunk 28 does not stop the 192 that follows it.
    const Case cases[] = {
        {"empty file", {}, sfsBadFormat, 120},
        {"shorter than a header", Bytes{}.raw("TUNEM").v(), sfsBadFormat, 120},
        {"header and end tag", NativeFile(0x0300, {}), sfsSuccess, 120},
        {"no end tag", NativeFile(0x0300, {{10, Timebase(240)}}, false), sfsSuccess, 240},
        {"older version", NativeFile(0x0200, {{10, Timebase(96)}}), sfsSuccess, 96},
        {"other version", NativeFile(0x0100, {{10, Timebase(96)}}), sfsBadFormat, 120},
        {"bad signature byte", Bytes{}.raw("TUNEMILL").u8(0x1B).u16(0x0300).u8(0xFF).v(), sfsBadFormat, 120},
        {"unknown chunk skipped", NativeFile(0x0300, {{200, Bytes{}.zeros(7)}, {10, Timebase(480)}}), sfsSuccess, 480},
        {"chunk longer than its fields", NativeFile(0x0300, {{10, Timebase(48).u32(-1)}, {28, Bytes{}.u16(6).u16(1).u16(1)}}), sfsSuccess, 48},
        {"chunk shorter than its fields", NativeFile(0x0300, {{10, Bytes{}.u8(0xF0)}, {200, Bytes{}}}), sfsReadError, 120},
        {"bad chunk in the middle", NativeFile(0x0300, {{28, Bytes{}.u16(5).u16(1).u16(0)}, {10, Timebase(192)}}), sfsReadError, 192},
        {"body past the end of the file", NativeFile(0x0300, {{10, Timebase(96), 1000}}, false), sfsReadError, 96},
        {"unknown chunk past the end", NativeFile(0x0300, {{10, Timebase(72)}, {99, Bytes{}.u8(1), 50}}, false), sfsReadError, 72},
        {"timebase the song cannot keep", NativeFile(0x0300, {{10, Timebase(0)}}), sfsReadError, 48},
        {"Standard MIDI File cut short", Bytes{}.raw("MThd").u8(0).u8(0).u8(0).u8(6).u8(0).u8(1).u16(0x6000).v(), sfsReadError, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new song, so a timebase left by an earlier case cannot pass for a
        // loaded one.
        SongPtr song = NewSong();
        EXPECT_EQ(LoadBytes(song.get(), c.bytes), c.status);
        EXPECT_EQ(song->GetTimebase(), c.timebase);
    }
    SongPtr older = NewSong();
    LoadBytes(older.get(), NativeFile(0x0200, {}));
    EXPECT_EQ(older->GetFileKind(), CSeq::OldProjectFile);
}

// A track's port is kept as read, also an audio output this machine lacks or any audio output
// without devices (the engine plays such a track on its first output), and saved back unchanged.
TEST(NativeLoad, TrackPortsAreKeptAsRead)
{
    struct Case {
        int port, outputs;
    };
    const Case cases[] = {
        {-5, 2}, {-3, 2}, {-2, 2}, {-1, 2}, {-1, 1}, {-2, 1}, {-1, 0}, {-128, 0}, {0, 0}, {5, 0}, {7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << ", outputs " << c.outputs);
        // Lives to the end of the case, so loading and saving both happen with this number of
        // outputs.
        AudioOutputs outputs(c.outputs);
        Bytes track;
        track.u16(3).str("t").u16(-1).u16(-1).u16(-1).u16(-1).u8(0).u8(0).u32(0).u8(0).u8(0).str("");
        // The port goes out as one byte and has to come back signed: -5 is stored as 0xFB, and
        // -128 as 0x80, the lowest value a byte can hold.
        track.u8(c.port).u8(1).u8(0).u8(0);
        const std::vector<uint8_t> file = NativeFile(0x0300, {{36, track}});
        SongPtr song = NewSong();
        ASSERT_EQ(LoadBytes(song.get(), file), sfsSuccess);
        EXPECT_EQ(song->GetTrack(3)->GetPort(), c.port);
        EXPECT_EQ(song->GetTrack(3)->GetChannel(), 1);
        // Compares the whole chunk body, so the other track fields have to survive the round trip
        // as well as the port.
        EXPECT_EQ(ChunkBody(SaveBytes(song.get(), CSeq::ProjectFile), 36), track.v());
    }
}

TEST(NativeLoad, SettingsChunkBytes)
{
    struct Case { int offset; int value; int want; };
    // Loads a settings chunk of 89 zero bytes with a single byte changed. sendClock is set to 1
    // beforehand, because otherwise a zero at offset 77, which leaves the setting alone, could not
    // be told from one that clears it.
    auto load = [](int offset, int value) {
        Bytes body;
        body.zeros(89);
        std::vector<uint8_t> b = body.v();
        b[offset] = uint8_t(value);
        SongPtr song = NewSong();
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.sendClock = 1;
        song->SetMidiOutSettings(out);
        EXPECT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{3, Bytes{}.raw(b)}})), sfsSuccess);
        return song;
    };
    // Code 9 is not a known clock and falls back to Internal, the same as code 2.
    for (auto [code, clock] : {std::pair{2, int(CSeq::Internal)}, {1, CSeq::MidiClock}, {3, CSeq::Smpte}, {4, CSeq::AudioClock}, {9, CSeq::Internal}})
        EXPECT_EQ(load(13, code)->GetClock(), clock) << code;
    // The byte is stored the other way round from the setting: 0 in the file gives 1 in the song,
    // and 1 gives 0.
    EXPECT_EQ(load(19, 0)->GetMidiOutSettings().startNeverContinue, 1);
    EXPECT_EQ(load(19, 1)->GetMidiOutSettings().startNeverContinue, 0);
    EXPECT_EQ(load(77, 0)->GetMidiOutSettings().sendClock, 1);      // unchanged
    EXPECT_EQ(load(77, 0xFE)->GetMidiOutSettings().sendClock, 0);
    EXPECT_EQ(load(77, 0xFF)->GetMidiOutSettings().sendClock, 1);

    // The key of the settings chunk goes to the meter records of the older chunk 5.
    Bytes settings;
    settings.zeros(89);
    std::vector<uint8_t> b = settings.v();
    b[12] = 9;  // A: three sharps
    SongPtr song = NewSong();
    EXPECT_EQ(LoadBytes(song.get(), NativeFile(0x0200, {{3, Bytes{}.raw(b)},
                                                        {5, Bytes{}.u16(1).u32(0).u16(2).u8(3).u8(2).u32(0)}})),
              sfsSuccess);
    // The file holds one meter record, for measure 2, yet the map has two entries: entry 0 covers
    // the start of the song and the record becomes entry 1.
    ASSERT_EQ(song->GetMeterKeyMap()->GetCount(), 2);
    EXPECT_EQ(song->GetMeterKeyMap()->GetEntry(1).key, 3);
    EXPECT_EQ(song->GetMeterKeyMap()->GetEntry(1).beats, 3);

    SongPtr short89 = NewSong();
    // One byte less than the 89 of the full chunk is already a read error.
    EXPECT_EQ(LoadBytes(short89.get(), NativeFile(0x0300, {{3, Bytes{}.zeros(88)}})), sfsReadError);
}

TEST(NativeLoad, LaterTempoChunkReplacesEarlierAndMapsStaySane)
{
    SongPtr song = NewSong();
    // Two tempo records of 18 bytes each: tick, a second 32-bit number, the tempo in hundredths
    // and eight more bytes. 12000 is 120 beats per minute.
    Bytes current = Bytes{}.u16(2).u32(0).u32(0).u16(12000).zeros(8).u32(960).u32(0).u16(6000).zeros(8);
    // Chunk 4 stores whole beats per minute, so its 90 has to become 9000 in the map.
    Bytes whole = Bytes{}.u16(1).u32(480).u32(0).u16(90).zeros(8);
    ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{15, current}, {4, whole}})), sfsSuccess);
    const CTempoMap* map = song->GetTempoMap();
    // The chunk that comes later in the file wins, although its number is lower. Nothing of chunk
    // 15 is left: tick 0 has 10000 instead of 12000, and the entry at 960 is gone.
    ASSERT_EQ(map->GetCount(), 2);
    EXPECT_EQ(map->GetEntry(0).tempo, 10000);
    EXPECT_EQ(map->GetEntry(1).tick, 480);
    EXPECT_EQ(map->GetEntry(1).tempo, 9000);

    // A zero tempo and a meter of zero beats reach the maps' own checks, never a division.
    SongPtr hostile = NewSong();
    LoadBytes(hostile.get(), NativeFile(0x0300, {{15, Bytes{}.u16(1).u32(0).u32(0).u16(0).zeros(8)},
                                                 {23, Bytes{}.u16(2).u16(1).u8(0).u8(0).u8(0).u16(0).u8(0).u8(250).u8(99)}}));
    // The status is not checked here. What counts is that the maps stay usable: a tempo no lower
    // than the minimum, and a positive sample position for a late tick.
    EXPECT_GE(hostile->GetTempoMap()->GetEntry(0).tempo, CTempoMap::kMinTempo);
    EXPECT_GT(hostile->GetTempoMap()->TicksToSamples(100000, 44100), 0);
    const CMeterKeyMap* meter = hostile->GetMeterKeyMap();
    for (int i = 0; i < meter->GetCount(); ++i)
        EXPECT_GT(meter->GetEntry(i).ticksPerMeasure, 0);
    // The result does not matter; the call only has to return, since a measure of zero ticks would
    // make it divide by zero.
    meter->MeasureAt(100000);
}

TEST(NativeLoad, HostileLengthsInsideChunks)
{
    struct Case {
        const char* what;
        Chunk chunk;
        int status;
    };
    // Lengths near the top of 32 bits catch checks made on a sum: 0xFFFFFFF0 plus 16 wraps to 0
    // and would seem to fit. Track number 0x10200 is 66048, more than the 16-bit track fields of
    // chunks 36 and 45 can hold. Not every odd input is an error: the last three cases load with
    // success.
    const Case cases[] = {
        {"record count far beyond the chunk", PlainClip(1, 0x7FFFFFFF, NoteRecord(0, 60)), sfsReadError},
        {"text longer than the chunk", PlainClip(1, 1, Bytes{}.u32(1 << 24).u32(0xFFFFFFF0).raw("abc")), sfsReadError},
        {"chord with more strings than bytes", PlainClip(1, 1, Bytes{}.u8(0).u8(0).u8(0).u8(7).u32(1).raw("C").u8(200).u8(1)), sfsReadError},
        {"counted string past the end", {36, Bytes{}.u16(1).u8(200).raw("ab")}, sfsReadError},
        {"marker count far beyond the chunk", {21, Bytes{}.u32(0xFFFFFFFF).u16(0).u32(0).u32(0).str("A")}, sfsReadError},
        {"tempo count beyond the chunk", {15, Bytes{}.u16(0xFFFF).u32(0).u32(0).u16(12000).zeros(8)}, sfsReadError},
        {"compact record of a text kind", {2, Bytes{}.u16(1).u16(1).u8(0).u8(0).u8(0).u8(1).zeros(4)}, sfsReadError},
        {"bank length beyond the chunk", {44, Bytes{}.u16(1).u32(100000).u16(0).u8(0).str("x").u8(0xF0).u8(0xF7)}, sfsReadError},
        {"control values beyond the chunk", {59, Bytes{}.u32(0x10000000).u32(1).u32(2)}, sfsReadError},
        {"track number beyond what a save can hold", {54, Bytes{}.u32(0x10200).u32(1)}, sfsReadError},
        {"effect settings longer than the chunk", {63, Bytes{}.u32(1).u32(1).zeros(152).u32(0xFFFFFFF0).u8(1)}, sfsReadError},
        {"audio record with absurd sample positions",
         PlainClip(1, 1, Bytes{}.u32(0x04000010).u32(32).u32(100).u32(0).u32(-1).u32(0x7FFFFFFF).u32(0).u32(0x70000000).u32(0).u32(0x70000000)),
         sfsSuccess},
        {"named item without a terminator", {26, Bytes{}.raw(std::string(32, 'N')).raw("data")}, sfsSuccess},
        {"unknown event kind skipped by length", PlainClip(1, 2, Bytes{}.u32(0x50000000).u32(2).u16(0).raw(NoteRecord(5, 61).v())), sfsSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongPtr song = NewSong();
        // A good chunk after the bad one still loads.
        std::vector<uint8_t> file = NativeFile(0x0300, {c.chunk, {10, Timebase(240)}});
        EXPECT_EQ(LoadBytes(song.get(), file), c.status);
        // 240 comes from the chunk after the bad one, so the loader must have moved on to the
        // declared end of the bad chunk whatever it had read inside it.
        EXPECT_EQ(song->GetTimebase(), 240);
        // Whatever was read, the clips can place themselves on the time line.
        for (int t = 0; t < TrackCount(song.get()); ++t) {
            CWArray<CStream*>& clips = song->GetTracks().GetValueAt(t)->GetStreams();
            // Damaged lengths or sample positions must not give a clip that ends before it starts.
            for (int i = 0; i < clips.GetCount(); ++i)
                EXPECT_GE(clips.GetAt(i)->GetEndTime(), clips.GetAt(i)->GetStartTime());
        }
    }
    SongPtr named = NewSong();
    LoadBytes(named.get(), NativeFile(0x0300, {{26, Bytes{}.raw(std::string(32, 'N')).raw("data")}}));
    ASSERT_EQ(named->GetBags().GetCount(), 1);
    // All 32 bytes of the name field are filled. One place is needed for the terminator, so 31
    // characters remain.
    EXPECT_EQ(std::string(named->GetBags().GetAt(0)->GetName()), std::string(31, 'N'));
}

TEST(NativeLoad, DamagedClipKeepsTheEventsBeforeTheDamage)
{
    SongPtr song = NewSong();
    // The clip declares three records, but only two of the last one's eight bytes are there.
    Bytes records = NoteRecord(0, 60).raw(NoteRecord(10, 62).v()).u8(20).u8(0);  // third record cut short
    EXPECT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {PlainClip(3, 3, records)})), sfsReadError);
    // The load reports the error and still keeps the track and its clip, with the two notes that
    // were whole.
    ASSERT_EQ(TrackCount(song.get()), 1);
    EXPECT_EQ(song->GetTrack(3)->GetStreams().GetAt(0)->GetEventCount(), 2);
}

// No writer puts records out of time order, but a file may hold them: its controller runs are
// composed in the clip's order, as the song will be written and read back. Read in record order,
// a data entry written first and lying after a parameter run stayed a plain controller, which the
// next save turned into a parameter event.
TEST(NativeLoad, RecordsOutOfTimeOrderComposeParameterRunsInTheClipsOrder)
{
    // A six-byte controller record: 24-bit time, status 0xB2 for a controller on the third
    // channel, number and value.
    auto controller = [](int time, int number, int value) {
        return Bytes{}.u8(time).u8(time >> 8).u8(time >> 16).u8(0xB2).u8(number).u8(value);
    };
    Bytes records = controller(1000, 38, 5);
    const int run[4][2] = {{99, 1}, {98, 8}, {6, 64}, {38, 0}};  // NRPN 136 = 8192
    for (const auto& c : run)
        records.raw(controller(100, c[0], c[1]).v());
    // Reads the clip back as plain tuples so that two songs can be compared whole. Without track 3
    // the list is empty, and the comparison fails instead of following a null pointer.
    auto events = [](CSeq* song) {
        std::vector<std::tuple<int32_t, int, int, int>> out;  // time, type, number, value
        const CStream* clip = song->GetTrack(3) ? song->GetTrack(3)->GetStreams().GetAt(0) : nullptr;
        for (int i = 0; clip && i < clip->GetEventCount(); ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            out.emplace_back(t, e->GetType(), e->GetParamNumber(), e->GetParamValue());
        }
        return out;
    };
    SongPtr song = NewSong();
    ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {PlainClip(3, 5, records)})), sfsSuccess);
    const auto loaded = events(song.get());
    // The NRPN number is 1 * 128 + 8 = 136 and the first value 64 * 128 + 0 = 8192. The late
    // controller 38 with value 5 replaces only the fine part, so it becomes an event of its own:
    // 64 * 128 + 5 = 8197.
    EXPECT_EQ(loaded, (std::vector<std::tuple<int32_t, int, int, int>>{{100, CEvent::Nrpn, 136, 8192},
                                                                       {1000, CEvent::Nrpn, 136, 8197}}));
    SongPtr again = NewSong();
    ASSERT_EQ(LoadBytes(again.get(), SaveBytes(song.get(), CSeq::ProjectFile)), sfsSuccess);
    // Saving and loading again must give the same events, or each save would change the song a
    // little more.
    EXPECT_EQ(events(again.get()), loaded);
}

TEST(NativeLoad, SystemExclusiveBanksAndLongData)
{
    struct Case {
        const char* what;
        Chunk chunk;
        int status;
        int bankLength;  // -1: no bank 7
    };
    // A bank's data has to start with 0xF0 and end with 0xF7. If it does not, bank 7 still exists
    // but is empty, with length 0. A number the song cannot use, such as 300, -2 or 64 in the
    // compact form, creates no bank 7 and has its own status.
    const Case cases[] = {
        {"good bank", {44, Bytes{}.u16(7).u32(3).u16(2).u8(1).str("b").u8(0xF0).u8(1).u8(0xF7)}, sfsSuccess, 3},
        {"data not framed", {44, Bytes{}.u16(7).u32(3).u16(0).u8(0).str("b").u8(0x41).u8(1).u8(0xF7)}, sfsReadError, 0},
        {"number 300", {44, Bytes{}.u16(300).u32(3).u16(0).u8(0).str("b").u8(0xF0).u8(1).u8(0xF7)}, sfsAudioEngine, -1},
        {"negative number", {44, Bytes{}.u16(-2).u32(3).u16(0).u8(0).str("b").u8(0xF0).u8(1).u8(0xF7)}, sfsAudioEngine, -1},
        {"older extended form", {20, Bytes{}.u16(7).u32(2).u8(0x31).str("b").u8(0xF0).u8(0xF7)}, sfsSuccess, 2},
        {"older compact form", {6, Bytes{}.u8(7).u16(2).u8(1).str("b").u8(0xF0).u8(0xF7)}, sfsSuccess, 2},
        {"compact form number 64", {6, Bytes{}.u8(64).u16(2).u8(1).str("b").u8(0xF0).u8(0xF7)}, sfsAudioEngine, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongPtr song = NewSong();
        EXPECT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {c.chunk})), c.status);
        CSysxBank* bank = nullptr;
        EXPECT_EQ(song->GetSysxBanks().Lookup(7, bank), c.bankLength >= 0);
        if (bank) {
            EXPECT_EQ(bank->GetLength(), c.bankLength);
        }
    }

    // Inline data longer than an event can hold becomes a bank and a reference to it.
    Bytes data;
    // 1 + 298 + 1 = 300 bytes, framed by 0xF0 and 0xF7. The record repeats that length in its
    // 16-bit field.
    data.u8(0xF0).zeros(298).u8(0xF7);
    Bytes record = Bytes{}.u8(0).u8(0).u8(0).u8(8).u16(300).raw(data.v());
    SongPtr song = NewSong();
    CSysxBank* taken = CSysxBank::Create(song.get(), 0);
    // Bank 0 already holds data before the load, so the long message has to go into another bank;
    // it lands in 1.
    taken->AppendData(data.v().data(), 2);
    ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{49, Bytes{}.u16(1).u32(0).u32(1).u32(1).str("").u32(-1).zeros(16).u32(1).raw(record.v())}})),
              sfsSuccess);
    CSysxBank* bank = nullptr;
    ASSERT_TRUE(song->GetSysxBanks().Lookup(1, bank));
    EXPECT_EQ(bank->GetLength(), 300);
    CEvent e;
    song->GetTrack(1)->GetStreams().GetAt(0)->GetEvent(e, 0);
    // The clip keeps an event in place of the inline data, and that event holds just the number of
    // the bank, 1.
    EXPECT_EQ(e.GetType(), CEvent::SysxBank);
    EXPECT_EQ(e.GetData1(), 1);
}

TEST(NativeLoad, LoopedTracksAreExpanded)
{
    // Two measures of 4/4 at 120 ticks per quarter in the first clip, the song's last event in
    // measure 10.
    for (auto [loops, clips, status] : {std::tuple{9999, 125, int(sfsSuccess)}, {200, 125, sfsLoopsCut}, {3, 3, sfsSuccess}}) {
        SCOPED_TRACE(loops);
        SongPtr song = NewSong();
        // Only the note at 4400 goes into the file through a record built this way; the looped
        // notes are written as compact records in chunk 2.
        Bytes records = NoteRecord(0, 60).raw(NoteRecord(900, 62).v());
        std::vector<uint8_t> file = NativeFile(0x0200, {{1, Bytes{}.u16(1).str("").str("").u8(0).u8(0).u8(0).u8(0).u8(0)},
                                                        {2, Bytes{}.u16(1).u16(2).u32(0x90000000).u8(60).u8(1).u16(1).u32(0x90000000 | 900).u8(62).u8(1).u16(1)},
                                                        {12, Bytes{}.u16(1).u16(loops)},
                                                        PlainClip(2, 1, NoteRecord(4400, 64))});
        EXPECT_EQ(LoadBytes(song.get(), file), status);
        CWArray<CStream*>& list = song->GetTrack(1)->GetStreams();
        ASSERT_EQ(list.GetCount(), clips);
        // A measure is 4 * 120 = 480 ticks. The last note at 900 lies in the second measure, so
        // the repeat starts at 960 and not right after the note.
        EXPECT_EQ(list.GetAt(1)->GetStartTime(), 960);
        // The repeats share the first clip's GetImp() object rather than each holding a copy.
        EXPECT_EQ(list.GetAt(1)->GetImp(), list.GetAt(0)->GetImp());
    }
}

TEST(NativeLoad, AudioVolumesOfOlderFilesAreRescaled)
{
    auto audioRecord = [](int time, int volume) {
        // The 32 is the number of bytes that follow it: four 32-bit numbers, volume first, and
        // then 16 zero bytes.
        Bytes b = Bytes{}.u8(time).u8(0).u8(0).u8(4).u32(32).u32(volume).u32(0);
        return b.u32(1000).u32(0).zeros(16);
    };
    Bytes track = Bytes{}.u16(1).str("").u16(-1).u16(-1).u16(127).u16(-1).u8(0).u8(0).u32(0).u8(0).u8(0).u8(0).u8(-1).u8(-1).u8(0).u8(0);
    // The second volume is 32767 * 64 / 127 + 1 = 16513. Scaled back it gives 16513 * 127 / 32767
    // = 64.002, so 64. Without the + 1 it would be 63.998, which whole-number division turns into
    // 63.
    Bytes records = audioRecord(0, 32767).raw(audioRecord(10, 32767 * 64 / 127 + 1).v());
    for (bool marked : {false, true}) {
        SongPtr song = NewSong();
        std::vector<Chunk> chunks = {{36, track}, PlainClip(1, 2, records)};
        // With chunk 52 the volumes are taken as they are, 127 and 64; without it they are
        // rescaled to 111 and 95. The chunk stands after the clip here, so the choice cannot be
        // made while the clip is being read.
        if (marked)
            chunks.push_back({52, Bytes{}.u32(1)});
        ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, chunks)), sfsSuccess);
        CStream* clip = song->GetTrack(1)->GetStreams().GetAt(0);
        CEvent e;
        clip->GetEvent(e, 0);
        EXPECT_EQ(e.GetVelocity(), marked ? 127 : 111);
        clip->GetEvent(e, 1);
        EXPECT_EQ(e.GetVelocity(), marked ? 64 : 95);
        // The rescaling applies to the audio events only; the track's own volume stays 127 in both
        // runs.
        EXPECT_EQ(song->GetTrack(1)->GetVolume(), 127);
    }
}

TEST(NativeLoad, ChannelMapGivesTracksTheirInputs)
{
    Bytes settings;
    settings.zeros(89);
    std::vector<uint8_t> b = settings.v();
    // Byte 40 is set along with the map itself, which has one byte per channel from offset 41.
    b[40] = 1;
    b[41 + 2] = 5;  // channel 3 records on track 5
    SongPtr song = NewSong();
    ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{3, Bytes{}.raw(b)}, PlainClip(5, 1, NoteRecord(0, 60))})), sfsSuccess);
    // The inputs are a bit mask with channel 1 in bit 0, so channel 3 is 1 << 2 = 4. The settings
    // chunk comes before track 5 exists in the file, and the map must still reach that track.
    EXPECT_EQ(song->GetTrack(5)->GetMidiInputChannels(), 1u << 2);
}

TEST(NativeLoad, MarkersBeforeTheStartMoveToIt)
{
    for (int locked : {0, 1}) {
        SongPtr song = NewSong();
        // -500 is written as its 32-bit pattern and has to be read back as signed, or the marker
        // would land far beyond the end of the song.
        ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{21, Bytes{}.u32(1).u16(locked).u32(-500).u32(0).str("Pre")}})),
                  sfsSuccess);
        const CMarkerList* markers = song->GetMarkers();
        // The marker is moved and not dropped, whether it is locked or not.
        ASSERT_EQ(markers->GetCount(), 1);
        EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 0);
    }
}
