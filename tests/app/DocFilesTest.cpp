// The document's files: FILESTATS through a real save and load, zero-length files, the status
// texts and EnsureExtension.
#include "document/DocFile.h"
#include "document/DocReports.h"
#include "document/EnsureExtension.h"
#include "document/FileStats.h"
#include "document/SeqFileException.h"
#include "document/StatusText.h"
#include "document/TunemillDoc.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Loads the file into a fresh song, so the stats come from what was written to disk and not from
// the document in memory. Status 12 is the successful load, the one whose error message is empty.
// EXPECT rather than ASSERT lets a failed check still reach Destroy.
SFileStats StatsOnDisk(const std::string& path)
{
    CSeq* song = CSeq::Create();
    EXPECT_EQ(LoadSongFromPath(song, path), 12);
    SFileStats stats;
    EXPECT_TRUE(ReadFileStats(*song, stats));
    CSeq::Destroy(song);
    return stats;
}

// Replaces the file stats clock for one test; time moves only when the test changes now. The
// installed lambda holds this, so the destructor must take it out before the object goes.
struct FakeClock {
    int64_t now = 1000;
    FakeClock() { SetFileStatsClock([this] { return now; }); }
    ~FakeClock() { SetFileStatsClock(nullptr); }
};

} // namespace

TEST(DocFiles, RevisionGrowsOnlyWhenAModifiedSongIsSaved)
{
    TestHome home;
    FakeClock clock;
    const std::string path = home.File("song.sqp");
    CTunemillDoc doc(16);
    ASSERT_TRUE(OnNewDocument(doc));
    ASSERT_TRUE(OnSaveDocument(doc, path));
    SFileStats first = StatsOnDisk(path);
    EXPECT_EQ(first.size, 16u);
    EXPECT_EQ(first.revision, 1u);
    EXPECT_NE(first.created, 0u);

    // 4500 - 1000 = 3500 ms, which is stored as 3 whole seconds. An unmodified save still brings
    // the editing time up to date but leaves the revision alone.
    clock.now += 3500;
    ASSERT_TRUE(OnSaveDocument(doc, path));  // unmodified
    EXPECT_EQ(StatsOnDisk(path).revision, 1u);
    EXPECT_EQ(StatsOnDisk(path).editSeconds, 3u);

    // The modified flag is what lets the next save raise the revision from 1 to 2; that save also
    // clears it.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(OnSaveDocument(doc, path));
    EXPECT_EQ(StatsOnDisk(path).revision, 2u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
}

// Both documents read the same clock, but each must keep its own starting point. A runs from 1000
// to 11000, giving 10 seconds; had B's save at 6000 restarted a shared start, A would show 5.
TEST(DocFiles, EditingClockCountsPerDocument)
{
    TestHome home;
    FakeClock clock;
    CTunemillDoc a(16), b(16);
    ASSERT_TRUE(OnNewDocument(a));
    ASSERT_TRUE(OnNewDocument(b));
    ASSERT_TRUE(OnSaveDocument(a, home.File("a.sqp")));  // A's clock starts at 1000
    clock.now = 6000;
    ASSERT_TRUE(OnSaveDocument(b, home.File("b.sqp")));  // another document: A's clock runs on
    clock.now = 11000;
    ASSERT_TRUE(OnSaveDocument(a, home.File("a.sqp")));
    EXPECT_EQ(StatsOnDisk(home.File("a.sqp")).editSeconds, 10u);
}

TEST(DocFiles, ZeroLengthFileOpensAsNamedEmptySong)
{
    TestHome home;
    const std::string path = home.File("empty.mid");
    // Opening and closing the stream is enough to create a file of zero bytes.
    std::ofstream(path).close();
    CTunemillDoc doc(16);
    ASSERT_TRUE(OnOpenDocument(doc, path));
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetFileNameOrUntitled(), "empty.mid");
    EXPECT_EQ(doc.GetSong()->GetTracks().GetCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocFiles, ZeroLengthProjectIsRefusedAsEmpty)
{
    TestHome home;
    std::vector<std::string> warnings;
    SetDocWarningHandler([&](const std::string& text) { warnings.push_back(text); });
    // The upper-case name checks that the extension is matched without regard to case.
    for (const char* name : {"empty.sqp", "EMPTY.SQP", "empty.bun"}) {
        const std::string path = home.File(name);
        std::ofstream(path).close();
        CTunemillDoc doc(16);
        EXPECT_FALSE(OnOpenDocument(doc, path)) << name;
        EXPECT_TRUE(doc.GetPathName().empty()) << name;
        // Must stop here when nothing was reported, since back() on an empty vector is undefined.
        ASSERT_FALSE(warnings.empty()) << name;
        EXPECT_EQ(warnings.back(), "Cannot read file '" + path + "': the file is empty");
    }
    // The handler refers to the local vector, so it is removed before that vector goes out of
    // scope. The count of 3 then shows one warning for each refused file.
    SetDocWarningHandler(nullptr);
    EXPECT_EQ(warnings.size(), 3u);
}

TEST(DocFiles, MissingOrForeignFileFailsWithItsOwnMessage)
{
    TestHome home;
    std::vector<std::string> warnings;
    SetDocWarningHandler([&](const std::string& text) { warnings.push_back(text); });
    CTunemillDoc doc(16);
    EXPECT_FALSE(OnOpenDocument(doc, home.File("nowhere.sqp")));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // open below.
    std::ofstream(home.File("text.sqp")) << "this is no song";
    EXPECT_FALSE(OnOpenDocument(doc, home.File("text.sqp")));
    SetDocWarningHandler(nullptr);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Cannot read file '" + home.File("nowhere.sqp") + "': no such file or directory");
    EXPECT_EQ(warnings[1], "Cannot read file '" + home.File("text.sqp") + "': not a Hearthdesk format file");
    EXPECT_TRUE(doc.GetPathName().empty());
}

// A broken MIDI file says what the reader found besides the status's text; a file named as a
// project says nothing of MIDI headers.
TEST(DocFiles, BrokenMidiFilesSayWhy)
{
    TestHome home;
    std::ifstream in(hd::test::DataPath() + "/smf/empty-title.mid", std::ios::binary);
    const std::string midi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guarantees that the first 40 bytes really are a cut file; the expected message names byte
    // 40, where the data stops.
    ASSERT_GT(midi.size(), 40u);
    struct Case {
        const char* name;
        std::string content;
        std::string reason;
    } cases[] = {
        {"cut.mid", midi.substr(0, 40), "cannot read file (unexpected end of the file at byte 40)"},
        {"text.mid", "this is no song", "not a Hearthdesk format file (no \"MThd\" header)"},
        {"text.MIDI", "this is no song", "not a Hearthdesk format file (no \"MThd\" header)"},
        {"text.sqp", "this is no song", "not a Hearthdesk format file"},
        {"cut.sqp", midi.substr(0, 40), "cannot read file (unexpected end of the file at byte 40)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.File(c.name);
        std::ofstream(path, std::ios::binary) << c.content;
        std::vector<std::string> warnings;
        SetDocWarningHandler([&](const std::string& text) { warnings.push_back(text); });
        CTunemillDoc doc(16);
        EXPECT_FALSE(OnOpenDocument(doc, path));
        // Removed ahead of the ASSERT, which may leave the function while the handler still refers
        // to this round's vector.
        SetDocWarningHandler(nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "Cannot read file '" + path + "': " + c.reason);
        EXPECT_TRUE(doc.GetPathName().empty());
    }
}

TEST(DocFiles, EveryStatusHasItsOwnTrueMessage)
{
    std::set<std::string> texts;
    // 0 to 11 are twelve values, and 77 and -3 make fourteen. The set must also end with 14 texts,
    // so even the two outlying values need messages that differ from each other.
    for (int status : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 77, -3}) {
        std::string text = CSeqFileException(status).GetErrorMessage();
        EXPECT_FALSE(text.empty()) << status;
        if (status != 0) {
            EXPECT_EQ(text.find("Out of memory"), std::string::npos) << status;
        }
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 14u);
    EXPECT_EQ(CSeqFileException(12).GetErrorMessage(), "");
    // Eight bytes hold seven characters and the terminator, so the message is cut to "Cannot ".
    // Starting help at 99 shows that the call really writes 0.
    char small[8];
    unsigned help = 99;
    EXPECT_TRUE(CSeqFileException(3).GetErrorMessage(small, sizeof small, &help));
    EXPECT_STREQ(small, "Cannot ");
    EXPECT_EQ(help, 0u);
}

TEST(DocFiles, EnsureExtensionTable)
{
    struct Case { const char* path; const char* ext; bool replace; const char* want; };
    // A known extension is replaced, in any case, only when replace is true; otherwise the path
    // stays as it is. An unknown one such as .mff counts as part of the name and gets the new
    // extension appended, as does a name with none. Only the last extension matters, and a dot in
    // a directory name is not one.
    const Case cases[] = {
        {"/songs/a.mid", ".sqp", true, "/songs/a.sqp"},
        {"/songs/a.mid", ".sqp", false, "/songs/a.mid"},
        {"/songs/a.MID", ".sqp", true, "/songs/a.sqp"},
        {"/songs/a.mff", ".sqp", true, "/songs/a.mff.sqp"},
        {"/songs/a", ".sqp", false, "/songs/a.sqp"},
        {"/so.ngs/a", ".sqp", true, "/so.ngs/a.sqp"},
        {"/songs/a.tpl", ".sqp", true, "/songs/a.sqp"},
        {"/songs/a.bun", ".rmi", true, "/songs/a.rmi"},
        {"/songs/a.Rmi", ".tpl", false, "/songs/a.Rmi"},
        {"/songs/a.sqp.txt", ".sqp", true, "/songs/a.sqp.txt.sqp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnsureExtension(c.path, c.ext, c.replace), c.want) << c.path;
}

TEST(DocFiles, StatusTextIsCutAtACharacterBoundary)
{
    std::string name = "/songs/";
    // Each character takes two bytes, so the name alone adds 400 bytes after its prefix, to push
    // the cut into this run.
    for (int i = 0; i < 200; ++i)
        name += "\xC3\xA9";  // é
    char buffer[kStatusTextSize];
    // Filling the buffer leaves no stray zero byte, so strlen finds an end only if the formatter
    // wrote one.
    std::memset(buffer, 'x', sizeof buffer);
    FormatStatusText(buffer, "Writing %s...", name.c_str());
    const size_t length = std::strlen(buffer);
    EXPECT_LE(length, kStatusTextSize - 1);
    // Backing off from half a character costs at most one byte. "Writing /songs/" is 15 bytes, so
    // whole characters end at odd lengths, and an even limit loses one more byte.
    EXPECT_GE(length, kStatusTextSize - 2);
    // The text ends after a whole character: no lead byte without its continuation.
    EXPECT_EQ(static_cast<unsigned char>(buffer[length - 1]), 0xA9);
    // Reusing the buffer checks that a shorter text is ended properly over the longer one left
    // there.
    FormatStatusText(buffer, "Updating hardware state for %s", "short");
    EXPECT_STREQ(buffer, "Updating hardware state for short");
}
