// The MIDI-effect host's side of the project file: tracks' effect chains and their settings go
// through the real saver and loader, and an effect whose plug-in is missing is kept unchanged.
#include "PlaybackFixture.h"
#include "support/ProjectBytes.h"
#include "support/TestPaths.h"

#include "engine/MidiFxChain.h"
#include "engine/MidiFxRegistry.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr MfxGuid kOctave = {0x7e57f001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 1}};
constexpr MfxGuid kStretch = {0x7e57f002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 2}};
constexpr MfxGuid kMarker = {0x7e57f003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 3}};

using Bytes = std::vector<uint8_t>;

// Lets a unique_ptr own a song that has to be given back through CSeq::Destroy instead of plain
// delete.
struct SongDeleter {
    void operator()(CSeq* s) const { CSeq::Destroy(s); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

void PutDword(Bytes& b, uint32_t v)
{
    // The lowest byte goes first, so 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 152-byte descriptor: class id, name in 128 bytes, two dwords 1.
Bytes Descriptor(const MfxGuid& id, const std::string& name)
{
    // Starting from zeros pads the name field; copying at most 127 bytes of the name keeps a
    // terminating zero in its 128.
    Bytes b(152, 0);
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = uint8_t(id.d1 >> (8 * i));
    b[4] = uint8_t(id.d2);
    b[5] = uint8_t(id.d2 >> 8);
    b[6] = uint8_t(id.d3);
    b[7] = uint8_t(id.d3 >> 8);
    std::memcpy(&b[8], id.d4, 8);
    std::memcpy(&b[16], name.data(), std::min<size_t>(name.size(), 127));
    b[144] = 1;
    b[148] = 1;
    return b;
}

// One effect record as it stands in the file. An effect without settings still has its four size
// bytes, holding zero.
Bytes Effect(const MfxGuid& id, const std::string& name, const Bytes& state)
{
    Bytes b = Descriptor(id, name);
    PutDword(b, static_cast<uint32_t>(state.size()));
    b.insert(b.end(), state.begin(), state.end());
    return b;
}

// The track number is zero-based, and the count covers the effect records that follow it, whether
// or not their plug-ins can be made.
Bytes MidiFxBody(int track, const std::vector<Bytes>& effects)
{
    Bytes b;
    PutDword(b, static_cast<uint32_t>(track));
    PutDword(b, static_cast<uint32_t>(effects.size()));
    for (const Bytes& e : effects)
        b.insert(b.end(), e.begin(), e.end());
    return b;
}

// A project file of nothing but one chunk 63 with this body.
Bytes FileWith(const Bytes& body)
{
    // Eleven bytes of file header come first, then the chunk id 63. The body's length and the body
    // follow, and 0xFF in the place of a chunk id ends the file.
    Bytes f = {'T', 'U', 'N', 'E', 'M', 'I', 'L', 'L', 0x1A, 0x00, 0x03, 63};
    PutDword(f, static_cast<uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0xFF);
    return f;
}

// The bodies of every chunk 63 of a saved file, in file order.
std::vector<Bytes> MidiFxChunks(const Bytes& file)
{
    std::vector<Bytes> out;
    // Chunks start after the 11 header bytes. Each has a one-byte id and a four-byte length, so
    // the next one is 5 + len further on; a body of 20 bytes moves the position by 25.
    size_t at = 11;
    while (at + 5 <= file.size() && file[at] != 0xFF) {
        uint32_t len = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16 | uint32_t(file[at + 4]) << 24;
        if (file[at] == 63)
            out.emplace_back(file.begin() + long(at + 5), file.begin() + long(at + 5 + len));
        at += 5 + len;
    }
    return out;
}

// Puts the test plug-in library into the mfx folder under home and gives the tests access to a
// song's inserts, chains and file bytes.
class MfxFileFixture : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        std::filesystem::create_directories(home + "/mfx");
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home + "/mfx/hd_test_mfx.so");
        // The library has to be in the folder before this scan, or the registry would not know its
        // plug-ins when a test asks for them.
        CMidiFxRegistry::Rescan();
        path = home + "/song.sqp";
    }
    void TearDown() override
    {
        PlaybackFixture::TearDown();
        // The registry is reached through static calls and outlives the fixture object, so it is
        // scanned again once the base fixture has been torn down.
        CMidiFxRegistry::Rescan();
    }
    // The final true makes the insert if the track has none yet, so merely asking for it changes
    // the song.
    static CMidiFxInsert* Insert(CSeq* s, int track)
    {
        CMidiFxInsert* insert = nullptr;
        EXPECT_TRUE(s->GetMidiFxInsert(track, &insert, nullptr, true));
        return insert;
    }
    // Same lookup as Insert, but it asks for the chain, which comes back as an untyped pointer and
    // must be cast to the host's own class. The song keeps the chain; callers get a reference.
    static CMidiFxChain& Chain(CSeq* s, int track)
    {
        void* chain = nullptr;
        EXPECT_TRUE(s->GetMidiFxInsert(track, nullptr, &chain, true));
        return *static_cast<CMidiFxChain*>(chain);
    }
    // Each effect of a track's chain as descriptor and settings, as the host gives them.
    static std::vector<Bytes> Effects(CSeq* s, int track)
    {
        ISeqMidiHost& host = CSeqServices::MidiHost();
        CMidiFxInsert* insert = nullptr;
        std::vector<Bytes> out;
        // With false nothing is created, so looking at a track does not alter what is saved later.
        // A track without an insert gives an empty list.
        if (!s->GetMidiFxInsert(track, &insert, nullptr, false))
            return out;
        for (int i = 0; i < host.GetMidiFxCount(insert); ++i) {
            Bytes d(kMidiFxDescriptorSize), state;
            EXPECT_TRUE(host.GetMidiFxDescriptor(insert, i, d.data()));
            EXPECT_TRUE(host.SaveMidiFxState(insert, i, state));
            // Settings are appended straight after the descriptor, without the size that Effect()
            // writes, so these records compare with each other and not with file bytes.
            d.insert(d.end(), state.begin(), state.end());
            out.push_back(d);
        }
        return out;
    }
    Bytes SaveFile(CSeq* s) { return hd::test::SaveProjectBytes(s, path); }
    // The expected load status is a parameter so that damaged files can use the same path. The
    // song is returned even after a failed load, for the test to inspect.
    SongPtr LoadFile(const Bytes& bytes, int expect = sfsSuccess)
    {
        SongPtr loaded(CSeq::Create());
        hd::test::LoadProjectBytes(loaded.get(), bytes, path, expect);
        return loaded;
    }
    std::string path;
};

TEST_F(MfxFileFixture, ChainsAndTheirSettingsSurviveSaveAndLoad)
{
    AddClip(0);
    AddClip(5, 1);
    ISeqMidiHost& host = CSeqServices::MidiHost();
    CMidiFxChain& lead = Chain(song, 0);
    ASSERT_TRUE(lead.InsertPlugIn(0, kOctave));
    ASSERT_TRUE(lead.InsertPlugIn(1, kStretch));
    ASSERT_TRUE(lead.InsertPlugIn(2, kMarker));
    // A value other than the plug-in's initial 12, which the untouched effect on track 5 shows
    // below. The 7 can therefore only come back if settings are really saved and loaded.
    const uint8_t fifth = 7;
    ASSERT_TRUE(host.LoadMidiFxState(Insert(song, 0), 0, &fifth, 1));
    ASSERT_TRUE(Chain(song, 5).InsertPlugIn(0, kOctave));
    Chain(song, 9);  // an insert without effects writes nothing

    Bytes first = SaveFile(song);
    // The file's layout: track, count, then each descriptor and a size before every state.
    std::vector<Bytes> chunks = MidiFxChunks(first);
    // Three tracks have inserts, but the empty one on track 9 must not produce a chunk.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], MidiFxBody(0, {Effect(kOctave, "Octave Up", {7}), Effect(kStretch, "Stretch", {}),
                                        Effect(kMarker, "Start Marker", {})}));
    EXPECT_EQ(chunks[1], MidiFxBody(5, {Effect(kOctave, "Octave Up", {12})}));

    SongPtr loaded = LoadFile(first);
    // Track 9 takes part too: an empty insert before saving and whatever the loader leaves there
    // must both list no effects.
    for (int track : {0, 5, 9}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(Effects(loaded.get(), track), Effects(song, track));
    }
    EXPECT_EQ(Effects(loaded.get(), 0).size(), 3u);
    // Saving the loaded song must give the same bytes again, which also covers the parts of the
    // file outside the effect chunks.
    EXPECT_EQ(SaveFile(loaded.get()), first);
}

// A plug-in that is missing or refuses leaves its effect in the file where it stood.
TEST_F(MfxFileFixture, EffectsThatCannotBeMadeAreKeptInPlace)
{
    constexpr MfxGuid kMissing = {0x7e57f0ff, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    constexpr MfxGuid kRefuse = {0x7e57f004, 0, 0, {1, 2, 3, 4, 5, 6, 7, 4}};
    // The two effects that cannot be made stand first and third, one before the made ones and one
    // between them, so a loader that moved them to either end would be caught.
    const Bytes body = MidiFxBody(2, {Effect(kMissing, "Gone", {1, 2, 3}), Effect(kOctave, "Octave Up", {9}),
                                      Effect(kRefuse, "Refuse", {}), Effect(kStretch, "Stretch", {})});
    testing::internal::CaptureStderr();
    SongPtr loaded = LoadFile(FileWith(body));
    std::string warnings = testing::internal::GetCapturedStderr();
    // Track index 2 in the file is reported as track 3, because messages count tracks from one.
    EXPECT_NE(warnings.find("\"Gone\" of track 3"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("\"Refuse\" of track 3"), std::string::npos) << warnings;
    // The host lists only the effects that were made, so the four records in the file give two
    // here, at indexes 0 and 1.
    std::vector<Bytes> made = Effects(loaded.get(), 2);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].back(), 9);  // the settings reached the plug-in
    Bytes saved = SaveFile(loaded.get());
    // The body must come back whole, with the kept effects in their old places and the settings 1,
    // 2, 3 of the missing one untouched.
    EXPECT_EQ(MidiFxChunks(saved), std::vector<Bytes>{body});

    // The kept effects stay with the made ones they followed when the chain grows.
    ASSERT_TRUE(Chain(loaded.get(), 2).InsertPlugIn(2, kMarker));
    EXPECT_EQ(MidiFxChunks(SaveFile(loaded.get())),
              std::vector<Bytes>{MidiFxBody(2, {Effect(kMissing, "Gone", {1, 2, 3}), Effect(kOctave, "Octave Up", {9}),
                                                Effect(kRefuse, "Refuse", {}), Effect(kStretch, "Stretch", {}),
                                                Effect(kMarker, "Start Marker", {})})});
}

TEST_F(MfxFileFixture, DamagedEffectRecordsFailTheLoad)
{
    // The size field still promises one byte of settings, but the body ends right after it.
    Bytes cut = MidiFxBody(1, {Effect(kOctave, "Octave Up", {5})});
    cut.pop_back();
    Bytes hugeState = MidiFxBody(1, {Descriptor(kOctave, "Octave Up")});
    // The size claims nearly 4 GiB with no bytes behind it. It lies so close to the 32-bit limit
    // that a bounds check adding it to an offset in 32 bits would wrap round.
    PutDword(hugeState, 0xFFFFFFF0u);
    const Bytes shortDescriptor = MidiFxBody(1, {Descriptor(kStretch, "Stretch")});
    struct Case {
        const char* what;
        Bytes body;
    };
    const Case cases[] = {
        {"settings cut short", cut},
        {"settings larger than the chunk", hugeState},
        {"settings the plug-in refuses", MidiFxBody(1, {Effect(kOctave, "Octave Up", {99})})},
        {"descriptor cut short", Bytes(shortDescriptor.begin(), shortDescriptor.end() - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongPtr loaded = LoadFile(FileWith(c.body), sfsReadError);
        // How far a failed load gets is left open: the effect may or may not have been made before
        // its record was found bad. More than one would be wrong, since each body announces a
        // single effect.
        EXPECT_LE(Effects(loaded.get(), 1).size(), 1u);
    }
}

} // namespace
