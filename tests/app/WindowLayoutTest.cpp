// The window-layout stream without windows: its bytes, what a reader does with each kind of
// chunk and with broken streams, the song's stored layout, layout files and layout names.
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"
#include "platform/registry/Registry.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "support/FakeLayoutHost.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

const GUID kRoll = {0xA0A1A2A3, 0xB0B1, 0xC0C1, {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7}};
const GUID kPanel = {0x10203040, 0x5060, 0x7080, {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01}};
const GUID kStranger = {0xDEADBEEF, 0x0001, 0x0002, {3, 4, 5, 6, 7, 8, 9, 10}};

using Bytes = std::vector<uint8_t>;

Bytes GuidBytes(const GUID& g)
{
    Bytes b(16);
    GuidToBytes(g, b.data());
    return b;
}

Bytes U32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A stream built chunk by chunk.
struct SStream {
    Bytes bytes = GuidBytes(kLayoutSignature);
    SStream& Chunk(const GUID& g, const Bytes& body) { return Chunk(g, uint32_t(body.size()), body); }
    SStream& Chunk(const GUID& g, uint32_t length, const Bytes& body)
    {
        Add(GuidBytes(g));
        Add(U32(length));
        Add(body);
        return *this;
    }
    SStream& Track(int32_t n) { return Chunk(kLayoutCurrentTrackChunk, U32(uint32_t(n))); }
    SStream& End() { return Chunk(kLayoutEndChunk, Bytes{}); }
    void Add(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

class WindowLayoutFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        host.factories = {&roll, &panel};
    }
    void TearDown() override
    {
        CWindowLayoutOptions::SetLoadFromSqpFiles(true);
        RegUnloadAll();
    }
    bool Load(const Bytes& bytes, bool fromFile)
    {
        CMemFile file(bytes);
        return LoadLayout(&doc, file, fromFile);
    }
    CFakeLayoutView* AddView(CFakeLayoutFactory& kind, const std::string& state)
    {
        kind.made.push_back(std::make_unique<CFakeLayoutView>(&kind, &doc));
        CFakeLayoutView* v = kind.made.back().get();
        v->state.assign(state.begin(), state.end());
        host.stack.push_back(v);
        return v;
    }
    Bytes Write()
    {
        CMemFile file;
        EXPECT_TRUE(WriteLayout(&doc, file));
        return file.Data();
    }

    TestHome home;
    CFakeLayoutHost host;
    CFakeLayoutFactory roll{kRoll};
    CFakeLayoutFactory panel{kPanel};
    CTunemillDoc doc{16};
};

std::string Text(const CFakeLayoutView& v)
{
    return std::string(v.state.begin(), v.state.end());
}

} // namespace

TEST_F(WindowLayoutFixture, ALayoutWithoutStoredViewsIsSixtyBytes)
{
    doc.SetCurrentTrack(5);
    AddView(roll, ""); // stores nothing: its header is dropped
    const Bytes expected = SStream().Track(5).End().bytes;
    const Bytes written = Write();
    EXPECT_EQ(written.size(), 60u);
    EXPECT_EQ(written, expected);
    const Bytes head = {0x20, 0x98, 0x77, 0x94, 0xBB, 0xF9, 0xCF, 0x11, 0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D};
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), head);
}

TEST_F(WindowLayoutFixture, ViewsAreWrittenBottomToTopWithTheirKindAndLength)
{
    AddView(roll, "bottom");
    AddView(panel, "");
    AddView(panel, "top!");
    const Bytes expected = SStream().Track(0).Chunk(kRoll, Bytes{'b', 'o', 't', 't', 'o', 'm'})
                               .Chunk(kPanel, Bytes{'t', 'o', 'p', '!'}).End().bytes;
    EXPECT_EQ(Write(), expected);

    // A view that cannot store its state fails the whole layout.
    host.stack[1]->failSave = true;
    CMemFile file;
    EXPECT_FALSE(WriteLayout(&doc, file));
}

TEST_F(WindowLayoutFixture, LoadingMakesEachKnownViewSkipsStrangersAndTakesTheTrackOnlyFromTheSong)
{
    const Bytes stream = SStream().Track(7).Chunk(kRoll, Bytes{'r', '1'}).Chunk(kStranger, Bytes(30, 0xEE))
                             .Chunk(kPanel, Bytes{'p'}).End().Chunk(kRoll, Bytes{'a', 'f', 't', 'e', 'r'}).bytes;
    ASSERT_TRUE(Load(stream, true));
    EXPECT_EQ(doc.GetCurrentTrack(), 0); // from a file the song's own current track stays
    ASSERT_EQ(roll.made.size(), 1u);     // nothing after the end chunk
    ASSERT_EQ(panel.made.size(), 1u);
    EXPECT_EQ(Text(*roll.made[0]), "r1");
    EXPECT_EQ(Text(*panel.made[0]), "p");
    EXPECT_TRUE(roll.made[0]->loadedFromFile);
    EXPECT_EQ(roll.made[0]->shown, 0);

    ASSERT_TRUE(Load(stream, false));
    EXPECT_EQ(doc.GetCurrentTrack(), 7);
    EXPECT_FALSE(roll.made[1]->loadedFromFile);

    // An older identifier of a kind is still its own.
    roll.hasOld = true;
    roll.oldGuid = kStranger;
    ASSERT_TRUE(Load(SStream().Track(0).Chunk(kStranger, Bytes{'o', 'l', 'd'}).End().bytes, true));
    EXPECT_EQ(Text(*roll.made.back()), "old");
}

TEST_F(WindowLayoutFixture, WithoutLoadFromSqpFilesASongMakesOnlyTheKindsThatAlwaysCreate)
{
    panel.createAlways = true;
    CWindowLayoutOptions::SetLoadFromSqpFiles(false);
    const Bytes stream = SStream().Track(0).Chunk(kRoll, Bytes{'r'}).Chunk(kPanel, Bytes{'p'}).End().bytes;
    ASSERT_TRUE(Load(stream, false));
    EXPECT_EQ(roll.made.size(), 0u);
    EXPECT_EQ(panel.made.size(), 1u);
    // A layout file makes every kind.
    ASSERT_TRUE(Load(stream, true));
    EXPECT_EQ(roll.made.size(), 1u);
}

TEST_F(WindowLayoutFixture, BrokenStreamsStopAtTheBadChunkKeepingTheViewsBefore)
{
    struct SCase {
        const char* what;
        Bytes bytes;
        size_t rollViews;
    };
    const Bytes good = SStream().Track(0).Chunk(kRoll, Bytes{'a'}).bytes;
    Bytes badSignature = SStream().Track(0).End().bytes;
    badSignature[3] ^= 1;
    Bytes cutHeader = good;
    cutHeader.insert(cutHeader.end(), {1, 2, 3, 4, 5});
    const SCase cases[] = {
        {"empty", {}, 0},
        {"wrong signature", badSignature, 0},
        {"no end chunk", good, 1},
        {"header cut short", cutHeader, 1},
        {"track chunk of 5 bytes", SStream().Chunk(kLayoutCurrentTrackChunk, Bytes{1, 0, 0, 0, 0}).End().bytes, 0},
        // Lengths beyond the bytes left are refused before anything is read or sought.
        {"view longer than the stream", SStream().Track(0).Chunk(kRoll, Bytes{'a'}).Chunk(kRoll, 0xFFFFFFF0u, Bytes{'x'}).End().bytes, 1},
        {"stranger longer than the stream", SStream().Chunk(kStranger, 0x7FFFFFFFu, Bytes{}).bytes, 0},
        {"end chunk longer than the stream", SStream().Chunk(kLayoutEndChunk, 9, Bytes{}).bytes, 0},
    };
    for (const SCase& c : cases) {
        roll.made.clear();
        EXPECT_FALSE(Load(c.bytes, true)) << c.what;
        size_t live = 0;
        for (auto& v : roll.made)
            live += !v->destroyed;
        EXPECT_EQ(live, c.rollViews) << c.what;
    }

    // A view that refuses its state is taken down and the load stops there.
    roll.made.clear();
    roll.fixedSize = 44;
    EXPECT_FALSE(Load(SStream().Track(0).Chunk(kRoll, Bytes(44, 1)).Chunk(kRoll, Bytes(3, 2)).Chunk(kPanel, Bytes{'p'}).End().bytes, true));
    ASSERT_EQ(roll.made.size(), 2u);
    EXPECT_FALSE(roll.made[0]->destroyed);
    EXPECT_TRUE(roll.made[1]->destroyed);
    EXPECT_TRUE(panel.made.empty());
    // A kind that cannot make its view stops the load too.
    panel.refuseCreate = true;
    EXPECT_FALSE(Load(SStream().Track(0).Chunk(kPanel, Bytes{'p'}).End().bytes, true));

    // A current track outside the song's tracks is not taken.
    EXPECT_TRUE(Load(SStream().Track(-3).End().bytes, false));
    EXPECT_TRUE(Load(SStream().Track(100000).End().bytes, false));
    EXPECT_EQ(doc.GetCurrentTrack(), 0);
}

TEST_F(WindowLayoutFixture, TheSongKeepsOneLayoutThatComesBackOnRestore)
{
    doc.SetCurrentTrack(3);
    AddView(roll, "first");
    AddView(panel, "second");
    ASSERT_TRUE(StoreLayoutInSong(&doc));
    ASSERT_TRUE(StoreLayoutInSong(&doc)); // replaces, never adds a second item
    const CSeqBagList& bags = doc.GetSong()->GetBags();
    int items = 0;
    for (int i = 0; i < bags.GetCount(); ++i)
        items += std::strcmp(bags.GetAt(i)->GetName(), "WindowInstanceData") == 0;
    EXPECT_EQ(items, 1);

    host.stack.clear();
    roll.made.clear();
    panel.made.clear();
    doc.SetCurrentTrack(0);
    ASSERT_TRUE(RestoreLayoutFromSong(&doc));
    EXPECT_EQ(doc.GetCurrentTrack(), 3);
    ASSERT_EQ(roll.made.size(), 1u);
    ASSERT_EQ(panel.made.size(), 1u);
    EXPECT_EQ(Text(*roll.made[0]), "first");
    EXPECT_EQ(Text(*panel.made[0]), "second");

    // A layout that cannot be written leaves the song without one.
    AddView(roll, "x")->failSave = true;
    EXPECT_FALSE(StoreLayoutInSong(&doc));
    EXPECT_FALSE(bags.Find("WindowInstanceData"));
    EXPECT_FALSE(RestoreLayoutFromSong(&doc));
}

TEST_F(WindowLayoutFixture, ALayoutFileIsReplacedOnlyWhenTheNewOneIsComplete)
{
    const std::string path = home.File("Mixing.TunemillWindowLayout");
    AddView(roll, "kept");
    ASSERT_TRUE(SaveLayoutFile(&doc, path));
    Bytes before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    AddView(panel, "broken")->failSave = true;
    EXPECT_FALSE(SaveLayoutFile(&doc, path));
    Bytes after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.path().filename().string().find("Mixing") != std::string::npos;
    EXPECT_EQ(files, 1);
    // A failed first write leaves no file at all.
    EXPECT_FALSE(SaveLayoutFile(&doc, home.File("New.TunemillWindowLayout")));
    EXPECT_FALSE(std::filesystem::exists(home.File("New.TunemillWindowLayout")));

    host.stack.clear();
    roll.made.clear();
    ASSERT_TRUE(LoadLayoutFile(&doc, path));
    ASSERT_EQ(roll.made.size(), 1u);
    EXPECT_EQ(Text(*roll.made[0]), "kept");
    EXPECT_FALSE(LoadLayoutFile(&doc, home.File("missing.TunemillWindowLayout")));
}

TEST(WindowLayoutNames, NamesAreTrimmedAndRefusedWithFileCharacters)
{
    struct SCase {
        const char* given;
        bool valid;
        const char* trimmed;
    };
    const SCase cases[] = {
        {"  Mixing  ", true, "Mixing"}, {"Strings and Brass", true, "Strings and Brass"},
        {"", false, ""},                {"   ", false, ""},
        {"v1.2", false, "v1.2"},        {"../up", false, "../up"},
        {"a/b", false, "a/b"},          {"a\\b", false, "a\\b"},
        {"what?", false, "what?"},      {"x*", false, "x*"},
        {"[1]", false, "[1]"},          {"a:b", false, "a:b"},
        {"a+b", false, "a+b"},          {"a=b", false, "a=b"},
        {"a|b", false, "a|b"},          {"\"q\"", false, "\"q\""},
        {"a,b", false, "a,b"},          {"a;b", false, "a;b"},
        {"<a>", false, "<a>"},
    };
    for (const SCase& c : cases) {
        std::string name = c.given;
        EXPECT_EQ(IsValidLayoutName(name), c.valid) << c.given;
        EXPECT_EQ(name, c.trimmed) << c.given;
    }
    // Names from stored bindings may hold dots, but never leave the folder.
    EXPECT_TRUE(IsSafeFileName("Mix.v2"));
    EXPECT_FALSE(IsSafeFileName("../Mix"));
    EXPECT_FALSE(IsSafeFileName("sub/Mix"));
    EXPECT_FALSE(IsSafeFileName(""));
}
