// The play list's ".SET" lines, its file written back byte for byte, and the index rules of
// inserting songs.
#include "document/PlayListDoc.h"
#include "platform/sys/File.h"
#include "support/TestPaths.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Song = CPlayListDoc::CSong;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Paths(const CPlayListDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.GetCount(); ++i)
        out += (i ? "|" : "") + doc.GetSong(i)->path;
    return out;
}

} // namespace

TEST(PlayListDoc, LinesReadAsPathAndDelay)
{
    struct Case {
        const char* line;
        bool read;
        const char* path;
        Song::EDelayMode mode;
        int32_t seconds;
    } cases[] = {
        {"song.mid 5 0", true, "song.mid", Song::kWaitSeconds, 5},
        {"song.mid -1 0", true, "song.mid", Song::kWaitForKey, 0},
        {"song.mid -7 0", true, "song.mid", Song::kWaitForKey, 0},
        {"song.mid 0 0", true, "song.mid", Song::kNoDelay, 0},
        {"song.mid", true, "song.mid", Song::kNoDelay, 0},
        {"song.mid soon", true, "song.mid", Song::kNoDelay, 0},
        {"song.mid +3x 9", true, "song.mid", Song::kWaitSeconds, 3},
        // Blanks before the last dot stay in the path.
        {"My Songs/First Song.sqp 3 0", true, "My Songs/First Song.sqp", Song::kWaitSeconds, 3},
        {"  \tMy Songs/a b.sqp   4 0 \t ", true, "My Songs/a b.sqp", Song::kWaitSeconds, 4},
        // A decimal point moves the path's end: the delay is what stands behind it.
        {"song.mid 2.5 7", true, "song.mid 2.5", Song::kWaitSeconds, 7},
        {"song.mid 2.5", true, "song.mid 2.5", Song::kNoDelay, 0},
        // Only a blank ends the path; a tab does not.
        {"song.mid\t6 0", true, "song.mid\t6", Song::kNoDelay, 0},
        // atoi's number, kept in the 32-bit range.
        {"long.mid 99999999999 0", true, "long.mid", Song::kWaitSeconds, 2147483647},
        {"long.mid -99999999999 0", true, "long.mid", Song::kWaitForKey, 0},
        {"no dot here 5 0", false, "", Song::kNoDelay, 0},
        {"", false, "", Song::kNoDelay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Song song;
        ASSERT_EQ(CPlayListDoc::ParsePlayListLine(c.line, song), c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(song.path, c.path);
        EXPECT_EQ(song.mode, c.mode);
        EXPECT_EQ(song.seconds, c.seconds);
    }
}

TEST(PlayListDoc, LineBreakRunsEmptyLinesAndLinesWithoutDotAreSkipped)
{
    CPlayListDoc doc;
    ASSERT_TRUE(doc.ReadFrom(Bytes("\r\n\r\n\na.mid 1 0\n\n\r\rb.sqp -1 0\r\nnodot 1\r\n\r\n   \r\nc.bun 0 0")));
    EXPECT_EQ(Paths(doc), "a.mid|b.sqp|c.bun");
    EXPECT_EQ(doc.GetSong(0)->seconds, 1);
    EXPECT_EQ(doc.GetSong(1)->mode, Song::kWaitForKey);

    CPlayListDoc empty;
    ASSERT_TRUE(empty.ReadFrom(Bytes("\r\n\r\n")));
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.WriteText(), "");
}

TEST(PlayListDoc, FixtureWritesBackByteForByte)
{
    TestHome home;
    const std::string fixture = hd::test::DataPath() + "/playlist/gig.SET";
    std::vector<uint8_t> original;
    ASSERT_TRUE(ReadWholeFile(fixture, original));
    CPlayListDoc doc;
    ASSERT_TRUE(doc.Load(fixture));
    ASSERT_EQ(doc.GetCount(), 5);
    EXPECT_EQ(doc.GetSong(0)->path, "/home/ana/Songs/Opening Night.sqp");
    EXPECT_EQ(doc.GetSong(1)->seconds, 5);
    EXPECT_EQ(doc.GetSong(2)->mode, Song::kWaitForKey);
    EXPECT_FALSE(doc.IsModified());

    const std::string copy = home.File("copy.SET");
    ASSERT_TRUE(doc.Save(copy));
    std::vector<uint8_t> written;
    ASSERT_TRUE(ReadWholeFile(copy, written));
    EXPECT_EQ(written, original);
    EXPECT_EQ(doc.GetPathName(), copy);

    CPlayListDoc missing;
    EXPECT_FALSE(missing.Load(home.File("none.SET")));
}

// Whatever was written reads back as the same songs; the seconds of a mode other than 2 are not
// kept, and a key press is always -1.
TEST(PlayListDoc, WrittenListReadsBackTheSame)
{
    CPlayListDoc doc;
    const Song songs[] = {
        {"/srv/Set One/a b.sqp", Song::kWaitSeconds, 2147483647},
        {"plain.mid", Song::kWaitForKey, 0},
        {"x.y.z 2.mff", Song::kNoDelay, 0},
        {"ümlaut/lied.bun", Song::kWaitSeconds, 1},
    };
    for (const Song& s : songs)
        ASSERT_TRUE(doc.InsertSong(doc.GetCount(), s));
    const std::string text = doc.WriteText();
    EXPECT_EQ(text.substr(0, 35), "/srv/Set One/a b.sqp 2147483647 0\r\n");
    CPlayListDoc back;
    ASSERT_TRUE(back.ReadFrom(Bytes(text)));
    ASSERT_EQ(back.GetCount(), doc.GetCount());
    for (int i = 0; i < doc.GetCount(); ++i)
        EXPECT_EQ(*back.GetSong(i), *doc.GetSong(i)) << i;
    EXPECT_EQ(back.WriteText(), text);
}

// Inserting before row a: current follows its song (or falls back to a at the end), next advances
// when it lay at or behind a; removing leaves both alone.
TEST(PlayListDoc, AddSongShiftsIndicesRemoveLeavesThem)
{
    struct Case {
        int count, current, next, repeat, a;
        int wantCurrent, wantNext;
    } cases[] = {
        {3, 1, 2, 0, 0, 2, 3},   // before both
        {3, 1, 2, 0, 2, 1, 3},   // between them
        {3, 1, 2, 0, 3, 1, 2},   // behind both (appending)
        {3, 3, 3, 0, 1, 1, 4},   // current at the count falls back to a; next "none" stays none
        {3, 3, 3, 1, 1, 1, 0},   // with repeat the advance past the end wraps to the first song
        {0, 0, 0, 0, 0, 0, 1},   // the first song of an empty list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " a " << c.a);
        CPlayListDoc doc;
        for (int i = 0; i < c.count; ++i)
            doc.InsertSong(i, Song{"s" + std::to_string(i) + ".mid"});
        doc.SetCurrent(c.current);
        doc.SetNext(c.next);
        doc.SetRepeat(c.repeat);
        ASSERT_TRUE(doc.AddSong(c.a, Song{"new.mid", Song::kWaitSeconds, 2}));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetSong(c.a)->path, "new.mid");
        EXPECT_EQ(doc.GetCurrent(), c.wantCurrent);
        EXPECT_EQ(doc.GetNext(), c.wantNext);
    }

    CPlayListDoc doc;
    for (int i = 0; i < 3; ++i)
        doc.InsertSong(i, Song{"s" + std::to_string(i) + ".mid"});
    doc.SetCurrent(2);
    doc.SetNext(2);
    ASSERT_TRUE(doc.RemoveSong(0));
    EXPECT_EQ(Paths(doc), "s1.mid|s2.mid");
    EXPECT_EQ(doc.GetCurrent(), 2);
    EXPECT_EQ(doc.GetNext(), 2);
    EXPECT_FALSE(doc.RemoveSong(2));
}

TEST(PlayListDoc, AdvanceNextWrapsOnlyWithRepeat)
{
    CPlayListDoc doc;
    doc.InsertSong(0, Song{"a.mid"});
    doc.InsertSong(1, Song{"b.mid"});
    doc.SetNext(1);
    doc.AdvanceNext();
    EXPECT_EQ(doc.GetNext(), 2);
    doc.AdvanceNext();
    EXPECT_EQ(doc.GetNext(), 2);
    doc.SetRepeat(1);
    doc.AdvanceNext();
    EXPECT_EQ(doc.GetNext(), 0);
    doc.SetNext(1);
    doc.AdvanceNext();
    EXPECT_EQ(doc.GetNext(), 0);
}
