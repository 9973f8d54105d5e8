// Round trips through the song loader and saver: a MIDI file read, written in the kind it came
// as, and read again gives the same song dump; writing twice gives the same bytes.
#include "SmfTestSupport.h"
#include "support/TestPaths.h"

#include "platform/sys/File.h"
#include "song/SeqFile.h"
#include "song/SongJson.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Dump(const std::vector<uint8_t>& bytes, int* kind = nullptr)
{
    SmfSongPtr song = NewSong();
    CMemFile file(bytes);
    int status = LoadSong(song.get(), file, nullptr);
    if (kind)
        *kind = song->GetFileKind();
    return SongToJson(*song, status);
}

std::vector<uint8_t> Resave(const std::vector<uint8_t>& bytes, int kind)
{
    SmfSongPtr song = NewSong();
    CMemFile in(bytes);
    EXPECT_EQ(LoadSong(song.get(), in, nullptr), sfsSuccess);
    song->SetFileKind(kind);
    CMemFile out;
    EXPECT_EQ(SaveSong(song.get(), out), sfsSuccess);
    return out.Data();
}

std::vector<uint8_t> Fixture(const char* name)
{
    std::ifstream in(hd::test::DataPath() + "/smf/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads and saves as kind; the load must succeed.
std::vector<uint8_t> Resave(const std::vector<uint8_t>& bytes, int kind, int& loadStatus)
{
    SmfSongPtr song = NewSong();
    CMemFile in(bytes);
    loadStatus = LoadSong(song.get(), in, nullptr);
    song->SetFileKind(kind);
    CMemFile out;
    EXPECT_EQ(SaveSong(song.get(), out), sfsSuccess);
    return out.Data();
}

// The note-ons (velocity above 0) and note-offs (note-off, or note-on of velocity 0) of a MIDI
// file's track chunks.
void CountNoteMessages(const std::vector<uint8_t>& f, int& ons, int& offs)
{
    ons = offs = 0;
    size_t at = 14;
    while (at + 8 <= f.size()) {
        size_t len = size_t(f[at + 4]) << 24 | size_t(f[at + 5]) << 16 | size_t(f[at + 6]) << 8 | f[at + 7];
        size_t p = at + 8, end = std::min(f.size(), p + len);
        int running = 0;
        auto varLen = [&] {
            uint32_t v = 0;
            while (p < end) {
                uint8_t b = f[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        while (p < end) {
            varLen();
            if (p >= end)
                break;
            if (f[p] == 0xFF) {
                p += 2;
                p += varLen();
                continue;
            }
            if (f[p] == 0xF0 || f[p] == 0xF7) {
                ++p;
                p += varLen();
                continue;
            }
            if (f[p] & 0x80)
                running = f[p++];
            const int kind = running & 0xF0;
            const int data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            if (p + data > end)
                break;
            if (kind == 0x90 && f[p + 1] > 0)
                ++ons;
            else if (kind == 0x80 || kind == 0x90)
                ++offs;
            p += data;
        }
        at = end;
    }
}

int CountNotes(const std::vector<uint8_t>& bytes)
{
    SmfSongPtr song = NewSong();
    CMemFile in(bytes);
    EXPECT_EQ(LoadSong(song.get(), in, nullptr), sfsSuccess);
    int notes = 0;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        const CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i)
                notes += clips.GetAt(c)->GetEventPtr(i, nullptr)->GetType() == CEvent::Note;
    }
    return notes;
}

// A file of everything the reader keeps: set-up, notes on two channels, parameters, banks,
// lyrics, markers, tempo, meter and key, texts.
std::vector<uint8_t> ReferenceFile(int format)
{
    TrackBytes conductor;
    conductor.Meta(0, 0x03, "Round").Meta(0, 0x02, "(c)").Meta(0, 0x01, "info line")
        .Tempo(0, 500000).Meta(0, 0x58, std::string{3, 2, 24, 8}).Meta(0, 0x59, std::string{1, 0})
        .Sysx(0, {0x7E, 0x7F, 0x09, 0x02, 0xF7}) // not a reset: a reset would move the music (lead-in)
        .Meta(360, 0x06, "B").Tempo(0, 400000).Meta(0, 0x58, std::string{4, 2, 24, 8});
    TrackBytes a;
    a.Meta(0, 0x03, "Keys").Meta(0, 0x21, std::string(1, '\x01'))
        .Ev(0, {0xB0, 0, 0}).Ev(0, {0xB0, 32, 3}).Ev(0, {0xC0, 4}).Ev(0, {0xB0, 7, 100})
        .Ev(120, {0x90, 60, 100}).Ev(0, {0x90, 64, 90}).Meta(0, 0x05, "one")
        .Ev(60, {0xB0, 101, 0}).Ev(0, {100, 1}).Ev(0, {6, 64})
        .Ev(60, {0x80, 60, 0}).Ev(0, {0x80, 64, 0}).Meta(0, 0x05, "two ").Meta(0, 0x05, "\r")
        .Ev(10, {0xE0, 0, 0x50}).Ev(10, {0xA0, 60, 3}).Ev(10, {0xD0, 9})
        .Sysx(10, {0x41, 0x10, 0x11, 0xF7}).Ev(10, {0x90, 67, 1}).Ev(1000, {0x80, 67, 0}).End();
    TrackBytes b;
    b.Meta(0, 0x03, "Drums").Ev(0, {0xC9, 0}).Ev(240, {0x99, 36, 127}).Ev(30, {0x89, 36, 0})
        .Ev(0, {0x99, 38, 100}).Ev(30, {0x99, 38, 0}).Meta(0, 0x01, "hit").End();
    if (format == 0) {
        // One chunk holding everything, in time order.
        TrackBytes all;
        all.Meta(0, 0x03, "Round").Tempo(0, 500000).Meta(0, 0x58, std::string{3, 2, 24, 8})
            .Ev(0, {0xC1, 4}).Ev(0, {0xB1, 7, 90}).Ev(0, {0xB9, 10, 30})
            // Channel 1 starts at tick 0: channel 10's pan must still come out before that note.
            .Ev(0, {0x91, 60, 100}).Ev(0, {0x99, 36, 127}).Meta(0, 0x05, "la ")
            .Ev(60, {0x81, 60, 0}).Ev(0, {0x89, 36, 0}).Ev(10, {0xB1, 1, 5}).Tempo(0, 450000).End();
        return SmfFile(0, 96, {all});
    }
    conductor.End();
    return SmfFile(format, 120, {conductor, a, b});
}

TEST(SmfRoundTrip, ReadWriteReadKeepsTheSongDump)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int kind;
    } cases[] = {
        {"format 0", ReferenceFile(0), CSeq::Smf0},
        {"format 1", ReferenceFile(1), CSeq::Smf1},
        {"format 1 as RIFF", ReferenceFile(1), CSeq::Riff1},
        {"format 0 as RIFF", ReferenceFile(0), CSeq::Riff0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> written = Resave(c.file, c.kind);
        EXPECT_EQ(Resave(c.file, c.kind), written); // writing twice: the same bytes
        int kind = -1;
        std::string again = Dump(written, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(again.find("{\"status\": 12"), 0u) << again.substr(0, 40);
        EXPECT_EQ(again, Dump(c.file));
        // Written again from the second reading: still the same file.
        EXPECT_EQ(Resave(written, c.kind), written);
    }
}

TEST(SmfRoundTrip, LoaderFindsMidiFilesBehindAHeader)
{
    std::vector<uint8_t> file(128, 0);
    std::vector<uint8_t> smf = ReferenceFile(1);
    file.insert(file.end(), smf.begin(), smf.end());
    int kind = -1;
    std::string dump = Dump(file, &kind);
    EXPECT_EQ(dump, Dump(smf));
    EXPECT_EQ(kind, CSeq::Smf1);

    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    SmfSongPtr song = NewSong();
    CMemFile f(text);
    EXPECT_EQ(LoadSong(song.get(), f, nullptr), sfsBadFormat);
}

// A system-exclusive message without its closing F7 loads; the project file saved from it must
// load again (it used to be refused as damaged, losing the user's work) with the message closed.
TEST(SmfRoundTrip, UnterminatedSysxSavesAProjectThatLoads)
{
    const std::vector<uint8_t> file = Fixture("unterminated-sysx.mid");
    for (int kind : {CSeq::ProjectFile, CSeq::OldProjectFile, CSeq::Smf0, CSeq::Smf1}) {
        SCOPED_TRACE(kind);
        int status = 0;
        std::vector<uint8_t> saved = Resave(file, kind, status);
        EXPECT_EQ(status, sfsSuccess);
        SmfSongPtr song = NewSong();
        CMemFile in(saved);
        ASSERT_EQ(LoadSong(song.get(), in, nullptr), sfsSuccess);
        ASSERT_EQ(song->GetSysxBanks().GetCount(), 1);
        const CSysxBank* bank = song->GetSysxBanks().GetValueAt(0);
        EXPECT_EQ(Hex(bank->GetData(), bank->GetLength()), "F0 41 10 42 F7");
        EXPECT_EQ(Dump(Resave(saved, kind, status)), Dump(saved));
    }
}

// Note-offs without note-ons end nothing and are dropped: the two real notes stay two notes of
// one note-on and one note-off each, through any number of saves.
TEST(SmfRoundTrip, StrayNoteOffsLeaveOnlyTheRealNotes)
{
    const std::vector<uint8_t> file = Fixture("stray-note-off.mid");
    int ons = 0, offs = 0;
    CountNoteMessages(file, ons, offs);
    ASSERT_EQ(ons, 2);
    ASSERT_EQ(offs, 4); // two of them without a note-on
    EXPECT_EQ(CountNotes(file), 2);
    for (int kind : {CSeq::Smf1, CSeq::Smf0}) {
        SCOPED_TRACE(kind);
        int status = 0;
        std::vector<uint8_t> once = Resave(file, kind, status);
        std::vector<uint8_t> twice = Resave(once, kind, status);
        CountNoteMessages(once, ons, offs);
        EXPECT_EQ(ons, 2);
        EXPECT_EQ(offs, 2);
        EXPECT_EQ(CountNotes(once), 2);
        EXPECT_EQ(twice, once);
    }
}

// A MIDI file whose first chunk names the song with an empty sequence name gives a song without
// title. Its project file, loaded and saved again, must give the same bytes (the reload used to
// take the new song's default title and write it as a further item).
TEST(SmfRoundTrip, ProjectFileOfAnUntitledSongSavesAgainUnchanged)
{
    int status = 0;
    std::vector<uint8_t> first = Resave(Fixture("empty-title.mid"), CSeq::ProjectFile, status);
    EXPECT_EQ(status, sfsSuccess);
    std::vector<uint8_t> second = Resave(first, CSeq::ProjectFile, status);
    EXPECT_EQ(status, sfsSuccess);
    EXPECT_EQ(second, first);
    SmfSongPtr song = NewSong();
    CMemFile in(second);
    ASSERT_EQ(LoadSong(song.get(), in, nullptr), sfsSuccess);
    EXPECT_STREQ(song->GetTitle(), "");
}

// Format 0 gives a system-exclusive event to the track of the channel message before it. Saving
// must not let another track's channel message of the same time come in between, or the event
// changes track on the next load.
TEST(SmfRoundTrip, Format0SysxStaysInItsTrack)
{
    struct Case {
        const char* what;
        TrackBytes chunk;
        int sysxTrack;
    };
    std::vector<Case> cases;
    // Channel 1's pitch wheel at the time of channel 9's event.
    cases.push_back({"another track's message at the event's time",
                     TrackBytes().Ev(120, {0xC8, 0}).Sysx(16, {0x43, 0x10, 0x4C, 0xF7}).Ev(0, {0xE1, 0, 0x40}).End(), 8});
    // Channel 2's note comes first in the file, at the time of channel 1's note before the event.
    cases.push_back({"another track's message at the time of the one before",
                     TrackBytes()
                         .Ev(10, {0x91, 62, 64})
                         .Ev(0, {0x90, 60, 64})
                         .Sysx(10, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                         .Ev(80, {0x80, 60, 0})
                         .Ev(0, {0x81, 62, 0})
                         .End(),
                     0});
    // A note-off of channel 2 ends with the event's time, after channel 1's note-on before it.
    cases.push_back({"a note-off of another track at the event's time",
                     TrackBytes()
                         .Ev(0, {0x91, 62, 64})
                         .Ev(10, {0x90, 60, 64})
                         .Sysx(10, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                         .Ev(0, {0x81, 62, 0})
                         .Ev(80, {0x80, 60, 0})
                         .End(),
                     0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = SmfFile(0, 120, {c.chunk});
        auto sysxTrack = [](const std::vector<uint8_t>& bytes) {
            int status = 0;
            SmfSongPtr song = ReadBytes(bytes, status);
            EXPECT_EQ(status, sfsSuccess);
            int found = -1;
            for (int i = 0; i < song->GetTracks().GetCount(); ++i)
                for (const std::string& e : Events(song->GetTracks().GetValueAt(i)))
                    if (e.find(" sysx ") != std::string::npos || e.find(" bank ") != std::string::npos)
                        found = song->GetTracks().GetKeyAt(i);
            return found;
        };
        ASSERT_EQ(sysxTrack(file), c.sysxTrack);
        int status = 0;
        const std::vector<uint8_t> once = Resave(file, CSeq::Smf0, status);
        EXPECT_EQ(sysxTrack(once), c.sysxTrack);
        EXPECT_EQ(Resave(once, CSeq::Smf0, status), once);
    }
}

// The song dump with every text of the song, from a load that must succeed.
std::string DumpWithTexts(const std::vector<uint8_t>& bytes)
{
    SmfSongPtr song = NewSong();
    CMemFile file(bytes);
    EXPECT_EQ(LoadSong(song.get(), file, nullptr), sfsSuccess);
    std::string out = SongToJson(*song, sfsSuccess);
    for (int t = CSeq::Title; t < CSeq::TextCount; ++t)
        out += "\ntext " + std::to_string(t) + ": " + HexText(song->GetText(CSeq::EText(t)));
    return out;
}

TEST(SmfRoundTrip, TextsSettleByTheSecondSave)
{
    // Channel 1's program change at tick 0 becomes its track's patch, which a save writes before
    // every other event; the reset after it goes with it. Read there, the reset is sent on load,
    // and the second save puts a measure of lead-in before the music. A lyric at tick 0 for a
    // channel without music stays there, so on the load after that it lies a measure early and
    // moves into the information text: saved as lines of text events, it must read back as it
    // went in. The information text read at tick 0 and a lyric at the end take the same saves.
    const std::string longLine(300, 'y');
    std::string wide;
    for (int i = 0; i < 150; ++i)
        wide += "\xC3\xA9";
    const std::string shapes[] = {"? ", "?\r\n", "?\r", "?\n", "", "a\n\n\nb", longLine, wide, "@@@@@@@@x"};
    struct Placement {
        const char* what;
        TrackBytes (*chunk)(const std::string& text);
    } placements[] = {
        {"a lyric at tick 0 before the music",
         [](const std::string& text) {
             TrackBytes t;
             t.Ev(0, {0x91, 60, 100}).Ev(0, {0xC0, 5});
             t.Sysx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
             t.Meta(0, 0x05, text).Ev(240, {0x81, 60, 0}).End();
             return t;
         }},
        {"an information text at tick 0",
         [](const std::string& text) {
             TrackBytes t;
             t.Meta(0, 0x01, text).Ev(0, {0x91, 60, 100}).Ev(0, {0xC0, 5});
             t.Sysx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
             t.Ev(240, {0x81, 60, 0}).End();
             return t;
         }},
        {"a lyric at the end of the track",
         [](const std::string& text) {
             TrackBytes t;
             t.Ev(0, {0x91, 60, 100}).Ev(0, {0xC0, 5});
             t.Sysx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
             t.Ev(240, {0x81, 60, 0}).Meta(0, 0x05, text).End();
             return t;
         }},
    };
    for (const Placement& p : placements) {
        for (const std::string& text : shapes) {
            SCOPED_TRACE(std::string(p.what) + ": " + HexText(text));
            const std::vector<uint8_t> file = SmfFile(0, 480, {p.chunk(text)});
            const std::vector<uint8_t> first = Resave(file, CSeq::Smf0);
            const std::vector<uint8_t> second = Resave(first, CSeq::Smf0);
            const std::vector<uint8_t> third = Resave(second, CSeq::Smf0);
            EXPECT_EQ(DumpWithTexts(third), DumpWithTexts(second));
            EXPECT_EQ(Resave(third, CSeq::Smf0), third);
        }
    }

    // The shape the fuzzer found: the moved lyric is a line of the information text, ended as
    // a saved line reads back.
    const std::vector<uint8_t> file = SmfFile(0, 480, {placements[0].chunk("? ")});
    const std::vector<uint8_t> second = Resave(Resave(file, CSeq::Smf0), CSeq::Smf0);
    SmfSongPtr song = NewSong();
    CMemFile in(second);
    ASSERT_EQ(LoadSong(song.get(), in, nullptr), sfsSuccess);
    EXPECT_STREQ(song->GetText(CSeq::Information), "?\r\n");
}

} // namespace
