// Panel files through the real reader and writer: the script-made files load and save back byte
// for byte, hold what the script put in, and malformed bodies are refused with the panel made
// ready again.
#include "WidgetFixture.h"

#include "panels/model/PanelFileFrame.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetRecord.h"
#include "platform/sys/File.h"
#include "tests/support/TestPaths.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Reads low byte first whatever the host's byte order. Nothing checks the range, so at + 3 must
// lie inside b; the shifts are done unsigned so that a top byte of 0x80 or more does not shift
// into a sign bit.
int32_t I32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
// Appends low byte first; the unsigned cast keeps the bit pattern of negative values, so -3 goes
// in as FD FF FF FF.
void Put(std::vector<uint8_t>& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
// Overwrites four bytes that must already exist. The size does not change, so offsets found by an
// earlier SLayoutWalk still hold after a patch.
void PutAt(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

const SPanelGuid kClusterGuid = MakePanelGuid(0x636E46A7, 0x7F5A, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D});
// The body starts here, and the four bytes just before it hold the body's length, which Framed
// fills in.
constexpr size_t kBody = 60;

// Where the parts of a panel file lie, found by walking it as the format says.
struct SLayoutWalk {
    // In file order, a cluster before its children. In every_type that makes 0 the root, 1 the
    // strip, 2 the knob inside it; the tests below pick their targets by these indices.
    std::vector<size_t> records;       // each widget record's offset
    std::vector<size_t> chunkEnds;     // each widget chunk's end, by the lengths in the headers
    std::vector<size_t> chunkWalkEnds; // each widget chunk's end, by walking its content
    size_t bitmaps = 0;                // the bitmaps section

    explicit SLayoutWalk(const std::vector<uint8_t>& b)
    {
        // Steps over the password, the 88-byte record whose last four bytes are the track count,
        // and four bytes for each track; the root chunk follows and the bitmaps come after it.
        // With an empty password and two tracks the root chunk starts at 60 + 4 + 88 + 8 = 160.
        size_t p = kBody;
        p += 4 + size_t(std::max(0, I32(b, p)));
        const int32_t tracks = I32(b, p + 84);
        p += 88 + 4 * size_t(tracks);
        bitmaps = Chunk(b, p);
    }
    // A chunk is a 16-byte type GUID, a 4-byte length that leaves out these 20 bytes, the widget
    // record and nine length-prefixed strings; a cluster adds a child count and its children,
    // walked by recursion. Returns the end found from the content, which the caller uses as the
    // start of the next chunk.
    size_t Chunk(const std::vector<uint8_t>& b, size_t p)
    {
        const size_t index = chunkEnds.size();
        chunkEnds.push_back(p + 20 + size_t(I32(b, p + 16)));
        // Holds this chunk's place before the children add theirs. Appending the end only when the
        // walk is done would list children before their cluster, and the entries would no longer
        // line up with chunkEnds.
        chunkWalkEnds.push_back(0);
        const bool cluster = std::memcmp(b.data() + p, kClusterGuid.bytes.data(), 16) == 0;
        records.push_back(p + 20);
        size_t q = p + 20 + SWidgetRecord::kSize;
        // A negative length counts as an empty string; converted to size_t as it is, it would
        // throw the offset far out.
        for (int i = 0; i < 9; ++i)
            q += 4 + size_t(std::max(0, I32(b, q)));
        if (cluster) {
            const int32_t children = I32(b, q);
            q += 4;
            for (int32_t i = 0; i < children; ++i)
                q = Chunk(b, q);
        }
        chunkWalkEnds[index] = q;
        return q;
    }
};

// The rectangles the control lays out again and the active flag it works out: not what the
// script wrote.
std::vector<uint8_t> MaskDerived(std::vector<uint8_t> b)
{
    // records is a member of the temporary walk, so the loop keeps the whole walk alive. The
    // writes below touch no length or count, so the offsets stay good throughout.
    for (size_t r : SLayoutWalk(b).records) {
        // Clears everything from InnerRect up to, but not including, PortAddressed, so this relies
        // on the order of the fields in the record.
        std::fill(b.begin() + long(r + SWidgetRecord::InnerRect), b.begin() + long(r + SWidgetRecord::PortAddressed), 0);
        PutAt(b, r + SWidgetRecord::Active, 0);
    }
    return b;
}

std::vector<uint8_t> PanelFileBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value; after a failure the caller goes on with whatever out holds.
    EXPECT_TRUE(ReadWholeFile(path, out)) << path;
    return out;
}

std::vector<std::string> ListPanelFiles(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(hd::test::DataPath(folder)))
        if (entry.path().extension() == kPanelFileExtension)
            out.push_back(entry.path().string());
    // directory_iterator gives no particular order; sorting makes the runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// The body framed as a panel file.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& body)
{
    // Writes an empty panel with the real writer and borrows its first 60 and last 20 bytes, so
    // only the body between them comes from the test. The length field at 56 must then be set to
    // the new body's size.
    CPanelHostDefaults host;
    CPanel empty(&host, nullptr);
    CMemFile file;
    WritePanelFile(empty, file, 0);
    std::vector<uint8_t> out(file.Data().begin(), file.Data().begin() + long(kBody));
    PutAt(out, kBody - 4, int32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), file.Data().end() - 20, file.Data().end());
    return out;
}

// A body: an empty password, a record with the tracks, the tracks, then rest.
std::vector<uint8_t> Body(const std::vector<int32_t>& tracks, const std::vector<uint8_t>& rest)
{
    std::vector<uint8_t> b;
    Put(b, 0);
    std::vector<uint8_t> record(88, 0);
    PutAt(record, 84, int32_t(tracks.size()));
    b.insert(b.end(), record.begin(), record.end());
    for (int32_t t : tracks)
        Put(b, t);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// A cluster chunk holding child (or nothing), lengths as the writer would set them.
std::vector<uint8_t> ClusterChunk(const std::vector<uint8_t>* child)
{
    std::vector<uint8_t> c(kClusterGuid.bytes.begin(), kClusterGuid.bytes.end());
    // The length is not known yet; it is filled in at the end, once any child has been appended.
    Put(c, 0);
    std::vector<uint8_t> record(SWidgetRecord::kSize, 0);
    PutAt(record, SWidgetRecord::FrameRect + 8, 40);
    PutAt(record, SWidgetRecord::FrameRect + 12, 40);
    PutAt(record, SWidgetRecord::Flags, 0xC00F);
    c.insert(c.end(), record.begin(), record.end());
    for (int i = 0; i < 9; ++i)
        Put(c, 0);
    // Without a child this count is the last four bytes of the chunk, which is where Nested and
    // the child count case patch it.
    Put(c, child ? 1 : 0);
    if (child)
        c.insert(c.end(), child->begin(), child->end());
    PutAt(c, 16, int32_t(c.size() - 20));
    return c;
}

// Clusters each holding the next, built in one pass: every level is the same 256 bytes but for
// its length and its child count.
std::vector<uint8_t> Nested(int clusters)
{
    // Each level's length covers itself and all levels inside it, less its own 20-byte header. For
    // three clusters of 256 bytes the lengths are 748, 492 and 236, and the child counts 1, 1 and
    // 0.
    const std::vector<uint8_t> one = ClusterChunk(nullptr);
    std::vector<uint8_t> out;
    out.reserve(one.size() * size_t(clusters) + 4);
    for (int i = 0; i < clusters; ++i) {
        const size_t at = out.size();
        out.insert(out.end(), one.begin(), one.end());
        PutAt(out, at + 16, int32_t(one.size() * size_t(clusters - i) - 20));
        PutAt(out, out.size() - 4, i + 1 < clusters ? 1 : 0);
    }
    Put(out, 0); // no bitmaps
    return out;
}

} // namespace

class PanelFiles : public WidgetFixture {
protected:
    PanelFiles()
    {
        for (int n : {0, 1, 2})
            Track(n);
    }
    std::unique_ptr<CPanel> Fresh() { return std::make_unique<CPanel>(&host, &song); }
    // The default of 3 is the current track that the script's files carry, so a file loaded and
    // saved again can match its original byte for byte.
    static std::vector<uint8_t> Save(CPanel& p, int currentTrack = 3)
    {
        CMemFile file;
        EXPECT_TRUE(WritePanelFile(p, file, currentTrack));
        return file.Data();
    }
    // bytes is taken by value and moved into the memory file, so a caller's vector stays intact
    // for later comparison or patching. current may be left null when the stored track is of no
    // interest.
    static bool Load(CPanel& p, std::vector<uint8_t> bytes, int mode = kPanelReadLayout, int* current = nullptr)
    {
        CMemFile file(std::move(bytes));
        return ReadPanelFile(p, file, mode, current);
    }
    // Loaded and in one piece: ready, the bracket closed.
    static void ExpectSettled(CPanel& p, const char* what)
    {
        // Refused loads are checked with this too: a failure must leave the panel as usable as a
        // success does.
        EXPECT_TRUE(p.IsReady()) << what;
        EXPECT_FALSE(p.IsUpdating()) << what;
        EXPECT_EQ(p.ValidateTree(), 1) << what;
    }
};

TEST_F(PanelFiles, EveryScriptFileLoadsAndSavesBackByteForByte)
{
    const std::vector<std::string> files = ListPanelFiles("panels");
    // With an empty folder the loop would check nothing and the test would still pass.
    ASSERT_GE(files.size(), 3u);
    for (const std::string& path : files) {
        const std::vector<uint8_t> original = PanelFileBytes(path);
        auto first = Fresh();
        int current = -1;
        ASSERT_TRUE(Load(*first, original, kPanelReadLayout, &current)) << path;
        EXPECT_EQ(current, 3) << path;
        ExpectSettled(*first, path.c_str());
        const std::vector<uint8_t> saved = Save(*first);
        // Only this comparison with the script's bytes needs the mask. The second round below
        // compares two outputs of the writer, so the derived fields must agree there as well.
        EXPECT_EQ(MaskDerived(saved), MaskDerived(original)) << path;
        // Load, save, load, save: the same bytes.
        auto second = Fresh();
        ASSERT_TRUE(Load(*second, saved)) << path;
        EXPECT_EQ(Save(*second), saved) << path;
        // On disk through a temporary file renamed into place, which does not stay behind.
        const fs::path dir = fs::path(hd::test::BuildPath("test-output/panels/files"));
        fs::create_directories(dir);
        const fs::path out = dir / fs::path(path).filename();
        ASSERT_TRUE(SavePanelFile(*second, out.string(), 3)) << path;
        EXPECT_EQ(PanelFileBytes(out.string()), saved) << path;
        // Counts the names that contain the file's name, so a temporary file named by adding to it
        // would make the count 2.
        int entries = 0;
        for (const auto& e : fs::directory_iterator(dir))
            entries += e.path().filename().string().find(fs::path(path).filename().string()) != std::string::npos;
        EXPECT_EQ(entries, 1) << path;
    }
}

TEST_F(PanelFiles, NormalisedFilesReadTheirOddFieldsAndThenStayStable)
{
    for (const std::string& path : ListPanelFiles("panels/normalised")) {
        auto p = Fresh();
        ASSERT_TRUE(Load(*p, PanelFileBytes(path))) << path;
        CWidget* w = p->GetRootCluster()->GetChild(0);
        ASSERT_NE(w, nullptr) << path;
        const std::string name = fs::path(path).stem().string();
        // Any other file in the folder takes the else branch, so adding one with different odd
        // fields needs a branch of its own.
        if (name == "old_flags") {
            // A flags word of 1: shown; label and value at their defaults, no border.
            EXPECT_TRUE(w->GetCtl()->GetVisible());
            EXPECT_TRUE(w->GetCtl()->ShowsValue());
            EXPECT_FALSE(w->GetCtl()->HasBorder());
        } else {
            EXPECT_EQ(w->GetCtl()->GetInitial(), 100) << "the initial value at the nearer end";
            EXPECT_EQ(w->GetValue(), 50);
        }
        // The first save is not compared with the file, because loading changes the odd fields;
        // only from this save on must the bytes stay the same.
        const std::vector<uint8_t> once = Save(*p);
        auto again = Fresh();
        ASSERT_TRUE(Load(*again, once));
        EXPECT_EQ(Save(*again), once) << path;
    }
}

TEST_F(PanelFiles, TheScriptsRichPanelHoldsWhatTheScriptPutIn)
{
    ASSERT_TRUE(Load(*panel, PanelFileBytes(hd::test::DataPath("panels/every_type.TunemillPanelcraft"))));
    CWCluster* root = panel->GetRootCluster();
    ASSERT_EQ(root->GetChildCount(), 9);
    EXPECT_STREQ(root->GetCtl()->GetText(), "Panel");
    // dynamic_cast yields null if the child is not a cluster, and the assertion then stops the
    // test before the pointer is used.
    auto* strip = dynamic_cast<CWCluster*>(root->GetChild(0));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetChildCount(), 3);
    CWidget* knob = strip->GetChild(0);
    auto* inner = dynamic_cast<CWCluster*>(strip->GetChild(2));
    ASSERT_NE(inner, nullptr);
    CWidget* innerKnob = inner->GetChild(0);
    EXPECT_EQ(knob->GetCtl()->GetType(), kWidgetKnob);
    EXPECT_EQ(knob->GetValue(), 64);
    EXPECT_STREQ(knob->GetCtl()->GetText(), "Pan");
    EXPECT_STREQ(knob->GetValueText(), "Pan1");
    EXPECT_EQ(knob->GetFirstAction().GetActionKind(), kActController);
    EXPECT_STREQ(knob->GetFirstAction().GetFirstText(), "10");
    EXPECT_EQ(knob->GetCtl()->GetRect(), (SPanelRect{20, 30, 60, 90}));
    // A group ring across clusters, a radio ring of two buttons, one of them port-addressed.
    EXPECT_EQ(knob->GetGroupNext(), innerKnob);
    EXPECT_EQ(innerKnob->GetGroupNext(), knob);
    CWidget* a = root->GetChild(1);
    CWidget* b = root->GetChild(2);
    EXPECT_EQ(a->GetRadioNext(), b);
    EXPECT_EQ(b->GetRadioNext(), a);
    EXPECT_TRUE(b->IsPortAddressed());
    EXPECT_STREQ(b->GetPortText(), "2");
    EXPECT_EQ(b->GetFirstAction().GetVerb(), 4242u);
    EXPECT_EQ(a->GetFirstAction().GetActionKind(), kActTrackParam);
    // Every type, in the script's order.
    std::vector<int> types;
    for (int i = 0; i < root->GetChildCount(); ++i)
        types.push_back(root->GetChild(i)->GetCtl()->GetType());
    EXPECT_EQ(types, (std::vector<int>{kWidgetCluster, kWidgetButton, kWidgetButton, kWidgetLed, kWidgetMeter,
                                       kWidgetText, kWidgetImage, kWidgetImage, kWidgetImage}));
    // Pictures: read, sized, and shared by content (im8.bmp is the knob's face, the inner
    // cluster's wallpaper and the third image's background).
    CWidgetCtl* meter = root->GetChild(4)->GetCtl();
    EXPECT_TRUE(meter->HasForeBitmap());
    EXPECT_TRUE(meter->HasBackBitmap());
    EXPECT_EQ(meter->GetBackColor(), 0x00FF00u);
    EXPECT_EQ(knob->GetCtl()->GetForeBitmap().GetWidth(), 9);
    EXPECT_EQ(knob->GetCtl()->GetForeIdentity(), inner->GetCtl()->GetBackIdentity());
    EXPECT_EQ(knob->GetCtl()->GetForeIdentity(), root->GetChild(8)->GetCtl()->GetBackIdentity());
    EXPECT_EQ(root->GetChild(6)->GetCtl()->GetForeBitmap().GetHeight(), 4); // the RLE8 picture
    // The tracks it was stored with, restored by a layout.
    EXPECT_EQ(panel->GetTrackCount(), 2);
    EXPECT_EQ(panel->GetTrackNumberAt(1), 2);
    EXPECT_FALSE(panel->HasPassword());
}

TEST_F(PanelFiles, ThePasswordIsKeptAsStoredAndAnEmptyOneIsLengthZero)
{
    EXPECT_EQ(I32(Save(*panel), kBody), 0);
    ASSERT_TRUE(Load(*panel, PanelFileBytes(hd::test::DataPath("panels/password.TunemillPanelcraft"))));
    EXPECT_TRUE(panel->HasPassword());
    // The two leading spaces must survive, which shows that the text is not trimmed on loading.
    EXPECT_STREQ(panel->GetPassword(), "  secret");
}

TEST_F(PanelFiles, ChunkLengthsCoverChildrenAndABitmapChunkItsOwnHeader)
{
    ASSERT_TRUE(Load(*panel, PanelFileBytes(hd::test::DataPath("panels/every_type.TunemillPanelcraft"))));
    const std::vector<uint8_t> saved = Save(*panel);
    SLayoutWalk walk(saved);
    // The ends come from two separate sources, the lengths the writer put in the headers and the
    // content itself, so a cluster length that left out its children would show up here.
    EXPECT_EQ(walk.chunkEnds, walk.chunkWalkEnds);
    // Bitmaps: count, then chunks whose length counts their 20-byte header.
    size_t p = walk.bitmaps;
    const int32_t count = I32(saved, p);
    EXPECT_EQ(count, 8) << "im24.bmp and pbm24.bmp are one picture";
    p += 4;
    for (int32_t i = 0; i < count; ++i) {
        // The length covers the 20-byte header, a 4-byte key and the BMP file. The BMP begins with
        // 'B' at p + 24 and keeps its own size two bytes further on, so a BMP of 1078 bytes needs
        // a length of 1102.
        const int32_t length = I32(saved, p + 16);
        EXPECT_EQ(I32(saved, p + 20), i + 1) << "keys in write order";
        EXPECT_EQ(saved[p + 24], 'B');
        EXPECT_EQ(int64_t(length), 24 + int64_t(I32(saved, p + 26)));
        // Unlike a widget chunk, whose end is its start plus 20 plus the length, this length
        // already includes the header.
        p += size_t(length);
    }
    // What remains after the last bitmap is the 20-byte tail that Framed also copies.
    EXPECT_EQ(p + 20, saved.size());
}

TEST_F(PanelFiles, APanelFileKeepsTheViewsTracksAndALayoutRestoresThem)
{
    const std::vector<uint8_t> file = PanelFileBytes(hd::test::DataPath("panels/every_type.TunemillPanelcraft"));
    struct SCase {
        int mode;
        std::vector<int> tracks;
        const char* name;
        bool customized;
    };
    host.layoutName = "Mixer";
    for (const SCase& c : {SCase{kPanelReadPanelFile, {1}, "Mixer", false}, SCase{kPanelReadLayout, {0, 2}, "", true}}) {
        auto p = Fresh();
        // The panel starts with track 1, which is not among the file's tracks 0 and 2, so the
        // result tells whether the view's tracks were kept or replaced.
        p->AddTrack(1);
        ASSERT_TRUE(Load(*p, file, c.mode)) << c.mode;
        std::vector<int> tracks;
        for (int i = 0; i < p->GetTrackCount(); ++i)
            tracks.push_back(p->GetTrackNumberAt(i));
        EXPECT_EQ(tracks, c.tracks) << c.mode;
        EXPECT_STREQ(p->GetName(), c.name) << c.mode;
        EXPECT_EQ(p->IsCustomized(), c.customized) << c.mode;
        EXPECT_EQ(p->GetRootCluster()->GetChildCount(), 9) << c.mode;
    }
}

TEST_F(PanelFiles, ABodyEndingAfterTheTrackListLeavesTheWidgets)
{
    Placed(kWidgetKnob, 5, 5, 30, 40);
    // The body names one track and then stops. The load succeeds and takes the track list, while
    // the knob placed beforehand stays where it is.
    ASSERT_TRUE(Load(*panel, Framed(Body({1}, {}))));
    ExpectSettled(*panel, "short body");
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 1);
    EXPECT_EQ(panel->GetTrackCount(), 1);
}

TEST_F(PanelFiles, AnUnknownTypeFailsTheLoadAndAMissingKeyGivesTheDefaultImage)
{
    const std::vector<uint8_t> good = PanelFileBytes(hd::test::DataPath("panels/every_type.TunemillPanelcraft"));
    SLayoutWalk walk(good);
    std::vector<uint8_t> unknown = good;
    // A record starts 20 bytes into its chunk, so this is the first byte of the GUID.
    unknown[walk.records[2] - 20] ^= 0xFF; // the knob's type GUID
    auto p = Fresh();
    EXPECT_FALSE(Load(*p, unknown));
    ExpectSettled(*p, "unknown type");

    // The knob names key 1; the chunk that brings key 1 now says 99.
    std::vector<uint8_t> missing = good;
    ASSERT_EQ(I32(good, walk.records[2] + SWidgetRecord::ForeKey), 1);
    // Past the 4-byte count and the first chunk's 20-byte header lies that chunk's key. With it
    // changed, no picture answers to key 1, yet the load must still succeed.
    PutAt(missing, walk.bitmaps + 4 + 20, 99);
    auto q = Fresh();
    ASSERT_TRUE(Load(*q, missing));
    CWidgetCtl* knob = static_cast<CWCluster*>(q->GetRootCluster()->GetChild(0))->GetChild(0)->GetCtl();
    EXPECT_FALSE(knob->HasForeBitmap());
    EXPECT_EQ(knob->GetForeBitmap().GetImp(), knob->GetDefaultForeBitmap().GetImp());
}

TEST_F(PanelFiles, BuiltInPicturesAreNamedButNeverWritten)
{
    CSharedBitmap builtIn, own;
    ASSERT_TRUE(builtIn.LoadFile(hd::test::DataPath("panels/pictures/im4.bmp")));
    ASSERT_TRUE(own.LoadFile(hd::test::DataPath("panels/pictures/im1.bmp")));
    CSharedBitmap::SetBuiltIn(builtIn, true);
    CWidget* knob = Placed(kWidgetKnob, 5, 5, 30, 40);
    knob->GetCtl()->SetForeBitmap(builtIn);
    knob->GetCtl()->SetBackBitmap(own);
    const std::vector<uint8_t> saved = Save(*panel);
    CSharedBitmap::SetBuiltIn(builtIn, false);
    SLayoutWalk walk(saved);
    // Both pictures get a key in the widget's record, but only key 2 has a chunk. The bitmap count
    // is therefore 1, and the first chunk carries key 2 instead of 1.
    EXPECT_EQ(I32(saved, walk.records[1] + SWidgetRecord::ForeKey), 1);
    EXPECT_EQ(I32(saved, walk.records[1] + SWidgetRecord::BackKey), 2);
    EXPECT_EQ(I32(saved, walk.bitmaps), 1) << "only the widget's own picture";
    EXPECT_EQ(I32(saved, walk.bitmaps + 4 + 20), 2);
}

TEST_F(PanelFiles, MalformedBodiesAreRefusedAndThePanelIsReadyAgain)
{
    const std::vector<uint8_t> good = PanelFileBytes(hd::test::DataPath("panels/every_type.TunemillPanelcraft"));
    SLayoutWalk walk(good);
    struct SCase {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<SCase> cases;
    std::vector<uint8_t> b = good;
    PutAt(b, kBody, 0x7FFFFFFF);
    cases.push_back({"a password length of 2^31 - 1", b});
    b = good;
    PutAt(b, walk.records[1] + SWidgetRecord::kSize, 0x7FFFFFFF);
    cases.push_back({"a label length of 2^31 - 1", b});
    b = good;
    // The fixed offset works because this file's password is empty, leaving just its 4-byte length
    // ahead of the record. At four bytes a track, 0x40000000 tracks come to 2^32 bytes, which
    // would wrap to 0 in 32-bit arithmetic.
    PutAt(b, kBody + 4 + 84, 0x40000000);
    cases.push_back({"a track count past the body", b});
    b = good;
    PutAt(b, kBody + 4 + 84, -3);
    cases.push_back({"a negative track count", b});
    b = good;
    PutAt(b, walk.bitmaps, 1000000);
    cases.push_back({"a bitmap count past the body", b});
    b = good;
    PutAt(b, walk.bitmaps + 4 + 16, 0x7FFFFFFF);
    cases.push_back({"a bitmap chunk length past the body", b});
    b = good;
    // The length has to cover at least its own 20-byte header, so 10 is impossible; a reader that
    // trusted it would step to a place inside the same header.
    PutAt(b, walk.bitmaps + 4 + 16, 10);
    cases.push_back({"a bitmap chunk shorter than its header", b});
    b = good;
    // Cuts the file right after the fourth chunk's header, while the body length near the start
    // still promises the whole body.
    b.resize(walk.records[3]);
    cases.push_back({"a file ending inside a widget", b});
    cases.push_back({"10 000 nested clusters", Framed(Body({}, Nested(10000)))});
    // One level over the limit must fail, and the load of exactly kPanelMaxNesting levels after
    // the loop must succeed; together they pin the boundary from both sides.
    cases.push_back({"129 nested clusters", Framed(Body({}, Nested(kPanelMaxNesting + 1)))});
    std::vector<uint8_t> count = ClusterChunk(nullptr);
    PutAt(count, count.size() - 4, 0x7FFFFFFF);
    Put(count, 0);
    cases.push_back({"a child count of 2^31 - 1", Framed(Body({}, count))});
    for (const SCase& c : cases) {
        auto p = Fresh();
        EXPECT_FALSE(Load(*p, c.file)) << c.what;
        ExpectSettled(*p, c.what);
    }
    auto deep = Fresh();
    EXPECT_TRUE(Load(*deep, Framed(Body({}, Nested(kPanelMaxNesting))))) << "128 nested clusters load";

    // Coordinates far out are brought within reach, so no width overflows.
    std::vector<uint8_t> far = good;
    // Left as they are, these edges would make a width of 2^32 - 6, too large for int32_t. The
    // load must succeed with both edges pulled in to the limit.
    PutAt(far, walk.records[2] + SWidgetRecord::FrameRect, INT32_MIN + 5);
    PutAt(far, walk.records[2] + SWidgetRecord::FrameRect + 8, INT32_MAX);
    auto wide = Fresh();
    ASSERT_TRUE(Load(*wide, far));
    const SPanelRect r = static_cast<CWCluster*>(wide->GetRootCluster()->GetChild(0))->GetChild(0)->GetCtl()->GetRect();
    EXPECT_EQ(r.left, -kPanelMaxCoordinate);
    EXPECT_EQ(r.right, kPanelMaxCoordinate);

    // Radio partners that do not close a ring (B names the knob, whose ring is its own): A and
    // B stand alone, and emptying the panel ends.
    std::vector<uint8_t> broken = good;
    // Partner numbers here run one above the index in records: 3 is the knob at records[2], and
    // records[7] is B. A still names B, but B no longer leads back to A.
    PutAt(broken, walk.records[7] + SWidgetRecord::RadioPartner, 3);
    auto p = Fresh();
    ASSERT_TRUE(Load(*p, broken));
    CWidget* a = p->GetRootCluster()->GetChild(1);
    EXPECT_EQ(a->GetRadioNext(), a);
    EXPECT_EQ(p->GetRootCluster()->GetChild(2)->GetRadioNext(), p->GetRootCluster()->GetChild(2));
    p->RemoveAll();
    EXPECT_EQ(p->GetRootCluster()->GetChildCount(), 0);
}
