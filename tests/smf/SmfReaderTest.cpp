// Reading Standard MIDI Files and RIFF MIDI files into a song: track mapping, timebase scaling,
// note pairing, the set-up phase, system exclusive, meta events, and broken files.
#include "SmfTestSupport.h"

#include "platform/sys/File.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/SeqFile.h"
#include "song/TempoMap.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(SmfReader, FormatZeroSplitsByChannel)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100}).Ev(0, {0x99, 36, 90}).Ev(120, {0x80, 60, 0}).Ev(0, {0x89, 36, 0}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_EQ(song->GetFileKind(), CSeq::Smf0);
    EXPECT_THAT(TrackNumbers(*song), ElementsAre(0, 9));
    EXPECT_EQ(song->GetTrack(0)->GetChannel(), 0);
    EXPECT_EQ(song->GetTrack(9)->GetChannel(), 9);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d120"));
    EXPECT_THAT(Events(song->GetTrack(9)), ElementsAre("0 note c9 k36 v90 d120"));
}

TEST(SmfReader, FormatOneAndTwoNumberTracksByChunk)
{
    TrackBytes conductor;
    conductor.Meta(0, 0x03, "Song").End();
    TrackBytes a, b;
    a.Meta(0, 0x03, "Piano").Ev(0, {0x90, 60, 100}).Ev(10, {0x90, 60, 0}).End();
    b.Meta(0, 0x21, std::string(1, '\x02')).Ev(0, {0x91, 62, 100}).Ev(0, {0x92, 64, 100}).Ev(10, {0x81, 62, 0}).Ev(0, {0x82, 64, 0}).End();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        int status = -1;
        SmfSongPtr song = ReadBytes(SmfFile(format, 120, {conductor, a, b}), status);
        EXPECT_EQ(status, sfsSuccess);
        // A format-2 file is saved back as format 1.
        EXPECT_EQ(song->GetFileKind(), CSeq::Smf1);
        EXPECT_STREQ(song->GetTitle(), "Song");
        EXPECT_THAT(TrackNumbers(*song), ElementsAre(0, 1));
        EXPECT_STREQ(song->GetTrack(0)->GetName(), "Piano");
        EXPECT_EQ(song->GetTrack(0)->GetChannel(), 0);
        // Two channels in one chunk: the track keeps no channel of its own.
        EXPECT_EQ(song->GetTrack(1)->GetChannel(), -1);
        EXPECT_EQ(song->GetTrack(1)->GetPort(), 2);
    }
}

TEST(SmfReader, ConductorChannelEventsKeepTrackZero)
{
    TrackBytes first, second;
    first.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    second.Ev(0, {0x91, 62, 100}).Ev(10, {0x81, 62, 0}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {first, second}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(TrackNumbers(*song), ElementsAre(0, 1));
    EXPECT_THAT(Events(song->GetTrack(1)), ElementsAre("0 note c1 k62 v100 d10"));
}

TEST(SmfReader, DivisionIsScaledToAnAcceptedTimebase)
{
    struct Case {
        int division;
        int timebase;
        int noteTime;
        int duration;
    } cases[] = {
        {96, 96, 100, 50},
        {100, 96, 96, 48},
        {960, 480, 50, 25},
        {0, 48, 100, 50}, // no division: read unscaled, never divided by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        TrackBytes t;
        t.Ev(100, {0x90, 60, 100}).Ev(50, {0x80, 60, 0}).End();
        int status = -1;
        SmfSongPtr song = ReadBytes(SmfFile(0, c.division, {t}), status);
        EXPECT_EQ(status, sfsSuccess);
        EXPECT_EQ(song->GetTimebase(), c.timebase);
        EXPECT_THAT(Events(song->GetTrack(0)),
                    ElementsAre("" + std::to_string(c.noteTime) + " note c0 k60 v100 d" + std::to_string(c.duration)));
    }
}

TEST(SmfReader, NotesPairOldestFirst)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100})
        .Ev(10, {0x90, 60, 90})    // a second note-on of the same key
        .Ev(10, {0x80, 60, 0})     // ends the first
        .Ev(10, {0x90, 60, 0})     // ends the second (note-on with velocity 0)
        .Ev(5, {0x80, 61, 33})     // no note-on: dropped
        .Ev(0, {0x90, 60, 0})      // the same as a note-on of velocity 0
        .Ev(0, {0x90, 62, 80})     // still sounding at the end of the chunk
        .End(70000);               // longer than a duration holds
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(0)),
                ElementsAre("0 note c0 k60 v100 d20", "10 note c0 k60 v90 d20", "35 note c0 k62 v80 d65535"));
}

TEST(SmfReader, ManyOverlappingNotesAllPair)
{
    // More pending notes of one key than a 16-bit chain could hold.
    TrackBytes t;
    const int n = 70000;
    for (int i = 0; i < n; ++i)
        t.Ev(0, {0x90, 60, 1 + i % 127});
    for (int i = 0; i < n; ++i)
        t.Ev(i == 0 ? 100 : 0, {0x80, 60, 0});
    t.End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    CStream* clip = song->GetTrack(0)->GetStreams().GetAt(0);
    ASSERT_EQ(clip->GetEventCount(), n);
    for (int i = 0; i < n; ++i) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        ASSERT_EQ(e->GetDuration(), 100) << i;
        ASSERT_EQ(e->GetVelocity(), 1 + i % 127) << i;
    }
}

TEST(SmfReader, SetupPhaseBecomesTrackSettings)
{
    TrackBytes conductor;
    conductor.End();
    TrackBytes t;
    t.Ev(0, {0xB2, 0, 1})
        .Ev(0, {0xB2, 32, 2})
        .Ev(0, {0xC2, 5})
        .Ev(0, {0xB2, 7, 100})
        .Ev(0, {0xB2, 10, 20})
        .Ev(0, {0xB2, 7, 90})   // the track already has a volume: an event
        .Ev(10, {0x92, 60, 100})
        .Ev(10, {0x82, 60, 0})
        .Ev(0, {0xB2, 10, 64})  // after the first note: events
        .Ev(0, {0xC2, 7})
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor, t}), status);
    EXPECT_EQ(status, sfsSuccess);
    CTrack* track = song->GetTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPatch(), 5);
    EXPECT_EQ(track->GetBank(), 130);
    EXPECT_EQ(track->GetBankMethod(), 0);
    EXPECT_EQ(track->GetVolume(), 100);
    EXPECT_EQ(track->GetPan(), 20);
    EXPECT_EQ(track->GetChannel(), 2);
    EXPECT_THAT(Events(track), ElementsAre("0 ctrl c2 #7=90", "10 note c2 k60 v100 d10", "20 ctrl c2 #10=64",
                                           "20 patch c2 p7 b-1 m0"));
}

// A chunk of several channels gives a track without a channel, whose settings a writer could not
// place: the set-up messages stay events, so that writing and reading the song keeps them.
TEST(SmfReader, SetupOfASeveralChannelTrackStaysEvents)
{
    TrackBytes conductor;
    conductor.End();
    TrackBytes t;
    t.Ev(0, {0xB2, 0, 1})
        .Ev(0, {0xC2, 5})
        .Ev(0, {0xB2, 7, 100})
        .Ev(0, {0xB3, 10, 20})
        .Ev(10, {0x93, 60, 100})
        .Ev(10, {0x83, 60, 0})
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor, t}), status);
    EXPECT_EQ(status, sfsSuccess);
    CTrack* track = song->GetTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetChannel(), -1);
    EXPECT_EQ(track->GetPatch(), -1);
    EXPECT_EQ(track->GetVolume(), -1);
    EXPECT_EQ(track->GetPan(), -1);
    const std::vector<std::string> events = Events(track);
    EXPECT_THAT(events, ElementsAre("0 patch c2 p5 b1 m1", "0 ctrl c2 #7=100", "0 ctrl c3 #10=20",
                                    "10 note c3 k60 v100 d10"));

    // Written and read again, the song stays the same.
    SmfSongPtr again = ReadBytes(WriteBytes(*song, 1), status);
    EXPECT_EQ(status, sfsSuccess);
    ASSERT_NE(again->GetTrack(0), nullptr);
    EXPECT_EQ(Events(again->GetTrack(0)), events);
    EXPECT_EQ(again->GetTrack(0)->GetPatch(), -1);

    // Back among the events, the patch setting is the bank of a program change right after it,
    // as in the written file.
    TrackBytes two;
    two.Ev(0, {0xC0, 127}).Ev(0, {0xC0, 0}).Ev(10, {0x93, 60, 100}).Ev(10, {0x83, 60, 0}).End();
    song = ReadBytes(SmfFile(1, 120, {conductor, two}), status);
    ASSERT_NE(song->GetTrack(0), nullptr);
    const std::vector<std::string> composed = Events(song->GetTrack(0));
    EXPECT_THAT(composed, ElementsAre("0 patch c0 p0 b27 m3", "10 note c3 k60 v100 d10"));
    again = ReadBytes(WriteBytes(*song, 1), status);
    ASSERT_NE(again->GetTrack(0), nullptr);
    EXPECT_EQ(Events(again->GetTrack(0)), composed);
}

// Several format 0 chunks fill the same clips, a later chunk before the events of an earlier one:
// a bank select that lands before a program change read earlier is folded into it as if it had
// been read first, as the written file will be read.
TEST(SmfReader, BankSelectsOfALaterChunkFoldIntoTheProgramChange)
{
    TrackBytes first;
    first.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).Ev(90, {0xC0, 5}).End();
    TrackBytes second;
    second.Ev(50, {0xB0, 0, 3}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {first, second}), status);
    EXPECT_EQ(status, sfsSuccess);
    CTrack* track = song->GetTrack(0);
    ASSERT_NE(track, nullptr);
    const std::vector<std::string> events = Events(track);
    EXPECT_THAT(events, ElementsAre("0 note c0 k60 v100 d10", "100 patch c0 p5 b3 m1"));

    SmfSongPtr again = ReadBytes(WriteBytes(*song, 0), status);
    EXPECT_EQ(status, sfsSuccess);
    ASSERT_NE(again->GetTrack(0), nullptr);
    EXPECT_EQ(Events(again->GetTrack(0)), events);
}

// The same for a controller run: the data entry of a later chunk that lands right after the
// parameter event of an earlier one completes it, as it will in the written file.
TEST(SmfReader, ControllersOfALaterChunkJoinTheParameterRun)
{
    TrackBytes first;
    first.Ev(10, {0xB0, 101, 0}).Ev(0, {0xB0, 100, 0}).Ev(0, {0xB0, 6, 2}).Ev(10, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    TrackBytes second;
    second.Ev(10, {0xB0, 38, 5}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {first, second}), status);
    EXPECT_EQ(status, sfsSuccess);
    CTrack* track = song->GetTrack(0);
    ASSERT_NE(track, nullptr);
    const std::vector<std::string> events = Events(track);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "20 note c0 k60 v100 d10");

    SmfSongPtr again = ReadBytes(WriteBytes(*song, 0), status);
    EXPECT_EQ(status, sfsSuccess);
    ASSERT_NE(again->GetTrack(0), nullptr);
    EXPECT_EQ(Events(again->GetTrack(0)), events);
}

TEST(SmfReader, ParameterRunsBecomeOneEvent)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100})
        .Ev(0, {0xB0, 101, 0}).Ev(0, {100, 0}).Ev(0, {6, 2}).Ev(0, {38, 0})  // running status
        .Ev(0, {99, 1}).Ev(0, {98, 8}).Ev(0, {6, 64})
        .Ev(10, {0x80, 60, 0})
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(0)),
                ElementsAre("0 note c0 k60 v100 d10", "0 rpn c0 #0=256", "0 nrpn c0 #136=8192 coarse"));
}

TEST(SmfReader, SystemExclusiveBecomesBanksOrEvents)
{
    TrackBytes t;
    t.Sysx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})  // GS reset
        .Sysx(200, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .Sysx(200, {0x41, 0x01, 0xF7})
        .Ev(100, {0x90, 60, 100})
        .Ev(10, {0x80, 60, 0})
        .Sysx(10, {1, 2, 3, 4, 5, 6, 7, 8, 0xF7})  // 10 bytes after the first note
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    CDict<int, CSysxBank*>& banks = song->GetSysxBanks();
    ASSERT_EQ(banks.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(banks.GetKeyAt(i), i);
        EXPECT_EQ(banks.GetValueAt(i)->GetAutoSend(), 1);
    }
    EXPECT_EQ(banks.GetValueAt(0)->GetName(), "GS Reset");
    EXPECT_THAT(Events(song->GetTrack(0)),
                ElementsAre("500 note c0 k60 v100 d10", "520 sysx F0 01 02 03 04 05 06 07 08 F7"));
}

TEST(SmfReader, MessagesWithinABeatJoinOneBank)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100}).Ev(1, {0x80, 60, 0})
        .Sysx(0, {1, 0xF7}).Sysx(10, {2, 0xF7}).Sysx(10, {3, 0xF7})
        .Meta(0, 0x21, std::string(1, '\x03'))
        .Sysx(200, {4, 0xF7})
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    ASSERT_EQ(song->GetSysxBanks().GetCount(), 1);
    CSysxBank* bank = song->GetSysxBanks().GetValueAt(0);
    EXPECT_EQ(Hex(bank->GetData(), bank->GetLength()), "F0 01 F7 F0 02 F7 F0 03 F7");
    EXPECT_EQ(bank->GetAutoSend(), 0);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d1", "1 bank 0", "221 sysx F0 04 F7"));
}

// The joining window is one beat of the song: the timebase the division becomes, counted in the
// file's ticks.
TEST(SmfReader, TheJoiningWindowIsTheSongsTimebase)
{
    struct Case {
        int division, gap;
        bool joined;
    };
    const Case cases[] = {
        {100, 97, false}, {100, 95, true}, // timebase 96
        {90, 93, true},   {90, 96, false}, // timebase 96
        {120, 119, true}, {120, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "division " << c.division << ", gap " << c.gap);
        TrackBytes t;
        t.Ev(0, {0x90, 60, 100}).Ev(1, {0x80, 60, 0}).Sysx(0, {1, 0xF7}).Sysx(c.gap, {2, 0xF7}).End();
        int status = -1;
        SmfSongPtr song = ReadBytes(SmfFile(0, c.division, {t}), status);
        EXPECT_EQ(status, sfsSuccess);
        EXPECT_EQ(song->GetSysxBanks().GetCount(), c.joined ? 1 : 0);
        EXPECT_EQ(Events(song->GetTrack(0)).size(), c.joined ? 2u : 3u);
    }
}

TEST(SmfReader, TempoMeterKeyAndSmpteFromTheFirstChunk)
{
    TrackBytes conductor;
    conductor.Tempo(0, 1000000)                                  // 60.00 BPM
        .Tempo(480, 100000)                                      // 600 BPM: limited to 250.00
        .Tempo(480, 0)                                           // no length at all: the fastest
        .Meta(0, 0x58, std::string{3, 2, 24, 8})                 // 3/4 from measure 3 (tick 960 of 4/4)
        .Meta(0, 0x59, std::string{char(-2), 0})
        .Meta(0, 0x54, std::string{char(0x61), 2, 3, 4, 0})      // 30 fps, 1:02:03:04
        .Meta(0, 0x58, std::string{0, char(200), 24, 8})         // no beats, absurd beat value
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor}), status);
    EXPECT_EQ(status, sfsSuccess);
    CTempoMap* tempo = song->GetTempoMap();
    ASSERT_EQ(tempo->GetCount(), 3);
    EXPECT_EQ(tempo->GetEntry(0).tempo, 6000);
    EXPECT_EQ(tempo->GetEntry(1).tempo, SmfMaxTempo);
    EXPECT_EQ(tempo->GetEntry(2).tempo, SmfMaxTempo);
    EXPECT_EQ(tempo->GetSmpteFormat(), smpte30);
    EXPECT_EQ(tempo->GetSmpteOffset(), ((1 * 60 + 2) * 60 + 3) * 30 + 4);
    CMeterKeyMap* meters = song->GetMeterKeyMap();
    ASSERT_EQ(meters->GetCount(), 2);
    const MeterKeyEntry& m = meters->GetEntry(1);
    EXPECT_EQ(m.measure, 3);
    EXPECT_GE(m.beats, 1);
    EXPECT_GT(m.ticksPerBeat, 0);
    EXPECT_EQ(m.key, -2);
}

// A MIDI file means 120 BPM until its first tempo event; the new-song tempo must not leak in.
TEST(SmfReader, FileWithoutATempoAtItsStartPlaysAt120)
{
    TrackBytes none, late, atZero, notes;
    none.Meta(0, 0x03, "Song").End();
    late.Tempo(480, 1000000).End();
    atZero.Tempo(0, 600000).End();
    notes.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<std::pair<int, int>> tempos; // tick, hundredths of BPM
    } cases[] = {
        {"no tempo at all", SmfFile(1, 120, {none, notes}), {{0, 12000}}},
        {"format 0 without tempo", SmfFile(0, 120, {notes}), {{0, 12000}}},
        {"first tempo later", SmfFile(1, 480, {late}), {{0, 12000}, {480, 6000}}},
        {"tempo at the start", SmfFile(1, 120, {atZero}), {{0, 10000}}},
    };
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("hdtempo" + std::to_string(getpid()) + ".mid"))
                                 .string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        }
        SmfSongPtr song = NewSong();
        ASSERT_EQ(LoadSongFromPath(song.get(), path), sfsSuccess);
        const CTempoMap* map = song->GetTempoMap();
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < map->GetCount(); ++i)
            got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
        EXPECT_EQ(got, c.tempos);
    }
    std::filesystem::remove(path);
}

// Files that keep their tempo in another track than the first: the first chunk's tempo events
// stand when it has any; otherwise those of the other chunks, each at its time, and at a tick
// two chunks share the earlier chunk's.
TEST(SmfReader, TempoOfOtherChunksWhenTheFirstHasNone)
{
    TrackBytes none, at0, at480, both, notes;
    none.Meta(0, 0x03, "Song").End();
    at0.Tempo(0, 750000).End();                            // 80.00 BPM
    at480.Tempo(480, 461538).End();                        // 130.00 BPM
    both.Tempo(0, 428571).Tempo(480, 500000).End();        // 140.00, then 120.00 BPM
    notes.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<std::pair<int, int>> tempos; // tick, hundredths of BPM
    } cases[] = {
        {"only the second chunk", SmfFile(1, 120, {none, at0, notes}), {{0, 8000}}},
        {"second and third alike", SmfFile(1, 120, {none, at0, at0}), {{0, 8000}}},
        {"the first chunk's stand", SmfFile(1, 120, {at480, at0}), {{0, 12000}, {480, 13000}}},
        {"later chunks merged", SmfFile(1, 120, {none, at480, at0}), {{0, 8000}, {480, 13000}}},
        {"the earlier chunk at a shared tick", SmfFile(1, 120, {none, at0, both}), {{0, 8000}, {480, 12000}}},
        {"a format 2 file", SmfFile(2, 120, {none, both}), {{0, 14000}, {480, 12000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        SmfSongPtr song = ReadBytes(c.file, status);
        ASSERT_EQ(status, sfsSuccess);
        const CTempoMap* map = song->GetTempoMap();
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < map->GetCount(); ++i)
            got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
        EXPECT_EQ(got, c.tempos);
    }
}

// A cue point of the first chunk is locked to SMPTE time, placed while the tempo was still the
// 120 BPM of a file without one: it stays at the tick the file gave it.
TEST(SmfReader, LockedMarkersKeepTheirTickUnderALaterChunksTempo)
{
    TrackBytes conductor, tempo;
    conductor.Meta(480, 0x07, "cue").Meta(480, 0x06, "mark").End();
    tempo.Tempo(0, 1000000).End(); // 60 BPM
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor, tempo}), status);
    ASSERT_EQ(status, sfsSuccess);
    ASSERT_EQ(song->GetTempoMap()->GetEntry(0).tempo, 6000);
    const CMarkerList* markers = song->GetMarkers();
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_TRUE(markers->GetEntry(0).IsLocked());
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 480);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(1)), 960);
}

// A note-off without its note-on is no note and claims no channel: format 0 makes no track of
// it, format 1 keeps the track's one channel.
TEST(SmfReader, StrayNoteOffsMakeNoTrackAndNoChannel)
{
    TrackBytes t;
    t.Ev(0, {0x8D, 72, 0})                             // channel 13, before anything
        .Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0})
        .Ev(5, {0x9D, 72, 0})                          // channel 13 again, as a note-on of velocity 0
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    ASSERT_EQ(status, sfsSuccess);
    EXPECT_EQ(TrackNumbers(*song), std::vector<int>{0});
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d10"));

    TrackBytes conductor;
    conductor.End();
    song = ReadBytes(SmfFile(1, 120, {conductor, t}), status);
    ASSERT_EQ(status, sfsSuccess);
    ASSERT_NE(song->GetTrack(0), nullptr);
    EXPECT_EQ(song->GetTrack(0)->GetChannel(), 0);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d10"));
}

TEST(SmfReader, TextsOfTheFirstChunkAndEarlyTexts)
{
    TrackBytes conductor;
    conductor.Tempo(0, 600000)                                  // 100 BPM
        .Meta(0, 0x03, "Title")
        .Meta(0, 0x03, "Subtitle")
        .Meta(0, 0x03, "More")
        .Meta(0, 0x01, "Line\r")
        .Meta(0, 0x02, "(c) us")
        .Meta(0, 0x7F, std::string{0, 0, 0x41})
        .Meta(20, 0x06, "Verse")                                 // 20 ticks are 3 frames exactly
        .Meta(0, 0x07, "Hit")
        .End();
    TrackBytes t;
    t.Meta(0, 0x04, "Strings").Ev(5, {0x90, 60, 100}).Meta(5, 0x01, "later").Ev(5, {0x80, 60, 0}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor, t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_STREQ(song->GetTitle(), "Title");
    EXPECT_STREQ(song->GetText(CSeq::Subtitle), "Subtitle");
    EXPECT_STREQ(song->GetText(CSeq::Copyright), "(c) us");
    // Each piece begins a line, even after a piece that ended its own; a text moved from a track
    // comes in as lines that end like the lines of a saved file.
    EXPECT_STREQ(song->GetText(CSeq::Information), "More\r\nLine\r\n\r\nStrings\r\n");
    EXPECT_TRUE(song->GetMarkForMediaPlayer());
    CMarkerList* markers = song->GetMarkers();
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_STREQ(markers->GetEntry(0).GetName(), "Verse");
    EXPECT_FALSE(markers->GetEntry(0).IsLocked());
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "Hit");
    EXPECT_TRUE(markers->GetEntry(1).IsLocked());
    EXPECT_EQ(markers->GetTime(markers->GetEntry(1)), 20);
    // The text at tick 0 went to the information text; the later one stays in the track.
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("5 note c0 k60 v100 d10", "10 text 'later'"));

    // An early text first ends the line before it, then begins its own.
    TrackBytes info;
    info.Meta(0, 0x01, "Info").End();
    TrackBytes cue;
    cue.Meta(0, 0x04, "cue").Ev(5, {0x90, 60, 100}).Ev(5, {0x80, 60, 0}).End();
    song = ReadBytes(SmfFile(1, 120, {info, cue}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_STREQ(song->GetText(CSeq::Information), "Info\r\n\r\ncue\r\n");
}

TEST(SmfReader, LyricsInHyphenLessStyle)
{
    TrackBytes conductor;
    conductor.End();
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100})
        .Meta(0, 0x05, "ba").Meta(10, 0x05, "na").Meta(10, 0x05, "na ").Meta(0, 0x05, "\r")
        .Ev(10, {0x80, 60, 0})
        .End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(1, 120, {conductor, t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(0)),
                ElementsAre("0 note c0 k60 v100 d30", "0 lyric 'ba-'", "10 lyric 'na-'", "20 lyric 'na\n'"));
}

TEST(SmfReader, FormatZeroLyricsGoToTheLyricTrack)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100}).Meta(0, 0x05, "la ").Ev(10, {0x80, 60, 0}).End();
    int status = -1;
    SmfSongPtr song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(3)), ElementsAre("0 lyric 'la'"));

    SmfOptions o = SmfOptions::Get();
    o.lyricTrack = 40;
    SmfOptionsScope scope(o);
    song = ReadBytes(SmfFile(0, 120, {t}), status);
    EXPECT_EQ(status, sfsReadError);
}

TEST(SmfReader, PreHeaderAndRiffForms)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    std::vector<uint8_t> smf = SmfFile(1, 120, {t});

    std::vector<uint8_t> padded(128, 0xAA);
    padded.insert(padded.end(), smf.begin(), smf.end());
    int status = -1;
    SmfSongPtr song = ReadBytes(padded, status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d10"));

    auto le = [](std::vector<uint8_t>& v, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(n >> (8 * i)));
    };
    std::vector<uint8_t> riff = {'R', 'I', 'F', 'F'};
    std::vector<uint8_t> body = {'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T'};
    le(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    le(body, static_cast<uint32_t>(smf.size()));
    body.insert(body.end(), smf.begin(), smf.end());
    if (smf.size() & 1)
        body.push_back(0);
    le(riff, static_cast<uint32_t>(body.size()));
    riff.insert(riff.end(), body.begin(), body.end());
    song = NewSong();
    ReadRmidBytes(riff.data(), riff.size(), song.get(), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_EQ(song->GetFileKind(), CSeq::Riff1);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d10"));

    // Cut inside its MIDI data: told where the file ends.
    std::string detail;
    song = NewSong();
    ReadRmidBytes(riff.data(), riff.size() - 6, song.get(), status, &detail);
    EXPECT_EQ(status, sfsReadError);
    EXPECT_EQ(detail, "unexpected end of the file at byte " + std::to_string(riff.size() - 6));
    // A "data" chunk that declares less than its MIDI data hold: told where the chunk ends, counted
    // in the whole file (its data start at byte 32).
    std::vector<uint8_t> shortData = riff;
    const uint32_t declared = static_cast<uint32_t>(smf.size() - 5);
    for (int i = 0; i < 4; ++i)
        shortData[28 + i] = static_cast<uint8_t>(declared >> (8 * i));
    song = NewSong();
    ReadRmidBytes(shortData.data(), shortData.size(), song.get(), status, &detail);
    EXPECT_EQ(status, sfsReadError);
    EXPECT_EQ(detail, "unexpected end of the \"data\" chunk at byte " + std::to_string(32 + declared));

    std::vector<uint8_t> noData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'};
    song = NewSong();
    ReadRmidBytes(noData.data(), noData.size(), song.get(), status, &detail);
    EXPECT_EQ(status, sfsBadFormat);
    EXPECT_EQ(detail, "no \"data\" chunk");
}

TEST(SmfReader, BrokenFilesLoadWithAStatus)
{
    TrackBytes good;
    good.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    const std::vector<uint8_t> file = SmfFile(0, 120, {good});
    auto withChunkLength = [](std::vector<uint8_t> f, uint32_t n) {
        f[18] = uint8_t(n >> 24), f[19] = uint8_t(n >> 16), f[20] = uint8_t(n >> 8), f[21] = uint8_t(n);
        return f;
    };
    TrackBytes noEnd;
    noEnd.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0});
    TrackBytes acrossMeta;
    acrossMeta.Ev(0, {0x90, 60, 100}).Meta(0, 0x01, "x").Ev(10, {60, 0}).End();
    TrackBytes zeroTempo;
    zeroTempo.Tempo(0, 0).Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    TrackBytes longMeta;
    longMeta.Ev(0, {0x90, 60, 100}).b.insert(longMeta.b.end(), {0, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x'});
    TrackBytes longSysx;
    longSysx.Ev(0, {0x90, 60, 100}).b.insert(longSysx.b.end(), {0, 0xF0, 0x8F, 0xFF, 0x7F, 1, 2});
    TrackBytes shortMeta; // a tempo event whose length byte says less than a tempo needs
    shortMeta.Meta(0, 0x51, std::string{1}).Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    TrackBytes junk;
    // A data byte without status, a system common byte, a status followed by a status.
    junk.Ev(0, {0x40}).Ev(0, {0xF3}).Ev(0, {0x90, 0x91}).Ev(0, {0x90, 61, 100}).End();
    TrackBytes longDelta; // a delta of five bytes, from byte 26 of the file
    longDelta.Ev(0, {0x90, 60, 100}).b.insert(longDelta.b.end(), {0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0});
    const std::string end = "unexpected end of the file at byte ";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
        std::vector<std::string> track0;
        std::string detail; // what the user is told besides the status's text
    } cases[] = {
        {"empty", {}, sfsBadFormat, {}, "no \"MThd\" header"},
        {"no header", {'M', 'T', 'r', 'k', 0, 0, 0, 0}, sfsBadFormat, {}, "no \"MThd\" header"},
        {"format 3", SmfFile(3, 120, {good}), sfsBadFormat, {}, "unknown MIDI file format 3"},
        {"header cut short", std::vector<uint8_t>(file.begin(), file.begin() + 11), sfsReadError, {}, end + "11"},
        {"chunk cut short", std::vector<uint8_t>(file.begin(), file.end() - 5), sfsReadError, {},
         end + std::to_string(file.size() - 5)},
        // Everything is there up to its end-of-track event: the length alone does not fail it.
        {"chunk longer than the file", withChunkLength(file, 0x7FFFFFFF), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"chunk shorter than its events", withChunkLength(file, 3), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"fewer chunks than declared", SmfFile(1, 120, {good}, 3), sfsReadError, {}, end + std::to_string(file.size())},
        {"missing end of track", SmfFile(0, 120, {noEnd}), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"running status across a meta event", SmfFile(0, 120, {acrossMeta}), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"zero division", SmfFile(0, 0, {good}), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"zero tempo", SmfFile(0, 120, {zeroTempo}), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"meta longer than the file", SmfFile(0, 120, {longMeta}), sfsReadError, {},
         end + std::to_string(SmfFile(0, 120, {longMeta}).size())},
        {"system exclusive longer than the file", SmfFile(0, 120, {longSysx}), sfsReadError, {},
         end + std::to_string(SmfFile(0, 120, {longSysx}).size())},
        {"delta of five bytes", SmfFile(0, 120, {longDelta}), sfsReadError, {}, "a number longer than four bytes at byte 26"},
        {"meta shorter than its kind needs", SmfFile(0, 120, {shortMeta}), sfsSuccess, {"0 note c0 k60 v100 d10"}},
        {"stray bytes", SmfFile(0, 120, {junk}), sfsSuccess, {"0 note c0 k61 v100 d0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        std::string detail = "untouched";
        SmfSongPtr song = ReadBytes(c.bytes, status, &detail);
        EXPECT_EQ(status, c.status);
        if (c.status == sfsSuccess) {
            EXPECT_EQ(Events(song->GetTrack(0)), c.track0);
            EXPECT_EQ(detail, "untouched");
        } else {
            EXPECT_EQ(detail, c.detail);
        }
    }
}

TEST(SmfReader, FileInterfaceReadsFromThePosition)
{
    TrackBytes t;
    t.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).End();
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::vector<uint8_t> smf = SmfFile(0, 120, {t});
    bytes.insert(bytes.end(), smf.begin(), smf.end());
    CMemFile file(bytes);
    file.Seek(3, CFile::begin);
    SmfSongPtr song = NewSong();
    int status = -1;
    ReadSmf(file, song.get(), status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_THAT(Events(song->GetTrack(0)), ElementsAre("0 note c0 k60 v100 d10"));
}

} // namespace
