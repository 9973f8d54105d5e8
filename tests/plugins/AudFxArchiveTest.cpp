// Audio effect chains in the project file, through the song files' own save and load: chains on
// a track, an aux bus and an output come back in order with every control value (and the bus
// its output) and save again to the same bytes; an effect whose plug-in is not installed loads with the warning that effects
// were cleared and is written back byte for byte; the loops' retired classes are replaced or
// dropped with the warning of replaced effects; damaged effect records warn and never crash; a
// song without effects saves the same bytes as it did before the chains existed. songdump lists
// the chains of a saved project by name and refuses damaged ones.
#include "PlugInFixture.h"
#include "support/CommandLine.h"
#include "support/ProjectBytes.h"
#include "support/TestPaths.h"

#include "audio/AudDocument.h"
#include "platform/sys/File.h"
#include "plugins/AudFxArchive.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"
#include "song/Seq.h"
#include "song/SeqAudFxHost.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace audfxarchivetest {

using plugtest::kAmpUri;
using plugtest::kDetuneUri;
using Bytes = std::vector<uint8_t>;

struct SongDeleter {
    void operator()(CSeq* s) const { CSeq::Destroy(s); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

FxInfo Info(const char* uri)
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(uri);
    return info;
}

// Every chain of the document with its effects' names and control values.
std::string Dump(CSeq* song)
{
    const CAudDocument& doc = *song->GetAudDocument();
    std::ostringstream out;
    auto chain = [&](const std::string& name, const CAudFxChain* c) {
        if (!c || c->GetCount() == 0)
            return;
        out << name << ":";
        for (int i = 0; i < c->GetCount(); ++i) {
            FxInfo info{};
            c->GetInfo(i, info);
            out << " [" << info.name << (c->IsAvailable(i) ? "" : " unavailable");
            for (int p = 0; p < c->GetParamCount(i); ++p)
                out << " " << c->GetParam(i, p);
            out << "]";
        }
        out << "\n";
    };
    for (int b = 0; b < doc.GetFxLoopCount(); ++b)
        chain("bus " + std::to_string(b), CAudFxChains::FindLoopChain(doc, b));
    for (const auto& [number, c] : CAudFxChains::GetTrackChains(doc))
        chain("track " + std::to_string(number), c);
    for (int o = 0; o < 32; ++o)
        chain("output " + std::to_string(o), CAudFxChains::FindMasterChain(doc, o));
    return out.str();
}

// Replaces every copy of a class id in the bytes; how many there were.
int ReplaceClassId(Bytes& bytes, const MfxGuid& from, const MfxGuid& to)
{
    Bytes a(sizeof from), b(sizeof to);
    std::memcpy(a.data(), &from, sizeof from);
    std::memcpy(b.data(), &to, sizeof to);
    int n = 0;
    for (auto it = std::search(bytes.begin(), bytes.end(), a.begin(), a.end()); it != bytes.end();
         it = std::search(it + 1, bytes.end(), a.begin(), a.end())) {
        std::copy(b.begin(), b.end(), it);
        ++n;
    }
    return n;
}

class AudFxArchiveTest : public plugtest::PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        if (!UsePackages({"swh-lv2", "mda-lv2"}))
            GTEST_SKIP() << "swh-lv2 and mda-lv2 are not installed (scripts/deps)";
        CAudFxArchive::Install();
        path = home->File("song.sqp");
    }
    void TearDown() override
    {
        ISeqAudFxHost::Install(nullptr);
        PlugInFixture::TearDown();
    }
    Bytes SaveFile(CSeq* s) { return hd::test::SaveProjectBytes(s, path); }
    SongPtr LoadFile(const Bytes& bytes, int expect)
    {
        SongPtr loaded(CSeq::Create());
        hd::test::LoadProjectBytes(loaded.get(), bytes, path, expect);
        return loaded;
    }
    // A song with the amplifier and Detune on track 1, the amplifier on bus 0 and on output 1.
    SongPtr SongWithChains()
    {
        SongPtr song(CSeq::Create());
        CAudDocument& doc = *song->GetAudDocument();
        CAudFxChain& track = *CAudFxChains::GetTrackChain(doc, 1);
        EXPECT_TRUE(track.Insert(0, Info(kAmpUri)));
        EXPECT_TRUE(track.Insert(1, Info(kDetuneUri)));
        EXPECT_TRUE(track.SetParam(0, 0, 3.5f));
        EXPECT_TRUE(track.SetParam(1, 1, 0.25f));
        CAudFxChain& bus = *CAudFxChains::GetLoopChain(doc, 0);
        EXPECT_TRUE(bus.Insert(0, Info(kAmpUri)));
        EXPECT_TRUE(bus.SetParam(0, 0, -2.0f));
        doc.GetFxLoop(0)->SetOutputChannel(1);  // its return on the second output
        CAudFxChain& output = *CAudFxChains::GetMasterChain(doc, 1);
        EXPECT_TRUE(output.Insert(0, Info(kAmpUri)));
        EXPECT_TRUE(output.SetParam(0, 0, 1.25f));
        CAudFxChains::GetTrackChain(doc, 5);  // an empty chain writes nothing
        return song;
    }

    std::string path;
};

TEST_F(AudFxArchiveTest, ChainsOnATrackABusAndAnOutputRoundTrip)
{
    SongPtr song = SongWithChains();
    const std::string dump = Dump(song.get());
    EXPECT_NE(dump.find("track 1: [Simple amplifier 3.5] [MDA Detune"), std::string::npos) << dump;
    EXPECT_NE(dump.find("bus 0: [Simple amplifier -2]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("output 1: [Simple amplifier 1.25]"), std::string::npos) << dump;
    const Bytes first = SaveFile(song.get());
    SongPtr loaded = LoadFile(first, sfsSuccess);
    EXPECT_EQ(Dump(loaded.get()), dump);
    EXPECT_EQ(loaded->GetAudDocument()->GetFxLoop(0)->GetOutputChannel(), 1);
    EXPECT_TRUE(SaveFile(loaded.get()) == first) << "the second save differs";
}

TEST_F(AudFxArchiveTest, ASongWithoutEffectsSavesWhatItDidWithoutTheHost)
{
    SongPtr song(CSeq::Create());
    CAudFxChains::GetTrackChain(*song->GetAudDocument(), 1);
    const Bytes with = SaveFile(song.get());
    ISeqAudFxHost::Install(nullptr);
    EXPECT_EQ(SaveFile(song.get()), with);
    CAudFxArchive::Install();
    SongPtr loaded = LoadFile(with, sfsSuccess);
    EXPECT_EQ(Dump(loaded.get()), "");
}

TEST_F(AudFxArchiveTest, AnEffectWhosePlugInIsMissingIsKeptAndWrittenBackAsItWas)
{
    Bytes first;
    {
        SongPtr song = SongWithChains();
        first = SaveFile(song.get());
    }
    ASSERT_TRUE(UsePackages({"swh-lv2"}));  // no Detune now
    SongPtr loaded = LoadFile(first, sfsEffectsCleared);
    const CAudFxChain* track = CAudFxChains::FindTrackChain(*loaded->GetAudDocument(), 1);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetCount(), 2);
    EXPECT_TRUE(track->IsAvailable(0));
    EXPECT_FALSE(track->IsAvailable(1));
    EXPECT_EQ(track->GetParam(0, 0), 3.5f);
    EXPECT_EQ(SaveFile(loaded.get()), first);
}

TEST_F(AudFxArchiveTest, TheLoopsRetiredClassesAreReplacedOrDropped)
{
    Bytes saved;
    {
        SongPtr song(CSeq::Create());
        CAudFxChain& bus = *CAudFxChains::GetLoopChain(*song->GetAudDocument(), 0);
        ASSERT_TRUE(bus.Insert(0, Info(kAmpUri)));
        ASSERT_TRUE(bus.SetParam(0, 0, 9.0f));
        saved = SaveFile(song.get());
    }
    const CAudFxArchive::SRetired* table = CAudFxArchive::GetRetiredTable();
    struct Case {
        const char* name;
        const CAudFxArchive::SRetired& retired;
        int effects;
    } cases[] = {{"a class replaced by the amplifier", table[0], 1}, {"a class without replacement", table[5], 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes bytes = saved;
        ASSERT_EQ(ReplaceClassId(bytes, ClassIdFromUri(kAmpUri), k.retired.retired), 1);
        SongPtr loaded = LoadFile(bytes, sfsMonoEffectsReplaced);
        const CAudFxChain* bus = CAudFxChains::FindLoopChain(*loaded->GetAudDocument(), 0);
        ASSERT_EQ(bus ? bus->GetCount() : 0, k.effects);
        // The replacement starts at its defaults: the retired class's state is not its own.
        if (k.effects)
            EXPECT_EQ(bus->GetParam(0, 0), 0.0f);
    }
    // Only the loops' records pass through the table: a track's insert naming one is missing.
    SongPtr song(CSeq::Create());
    ASSERT_TRUE(CAudFxChains::GetTrackChain(*song->GetAudDocument(), 2)->Insert(0, Info(kAmpUri)));
    Bytes bytes = SaveFile(song.get());
    ASSERT_EQ(ReplaceClassId(bytes, ClassIdFromUri(kAmpUri), table[5].retired), 1);
    SongPtr loaded = LoadFile(bytes, sfsEffectsCleared);
    EXPECT_FALSE(CAudFxChains::FindTrackChain(*loaded->GetAudDocument(), 2)->IsAvailable(0));
}

// A document has the aux buses its engine handed it when it was made (the default here): a bus's
// effects are read back when the loading song has that bus, and let go when it has not.
TEST_F(AudFxArchiveTest, ABusPastTheDefaultCountIsReadWhenTheSongHasIt)
{
    SongPtr song(CSeq::Create());
    song->GetAudDocument()->SetFxLoopCount(4);
    ASSERT_TRUE(CAudFxChains::GetLoopChain(*song->GetAudDocument(), 3)->Insert(0, Info(kAmpUri)));
    const Bytes saved = SaveFile(song.get());
    for (int buses : {4, 2}) {
        SCOPED_TRACE(buses);
        SongPtr loaded(CSeq::Create());
        loaded->GetAudDocument()->SetFxLoopCount(buses);
        hd::test::LoadProjectBytes(loaded.get(), saved, path, sfsSuccess);
        const CAudFxChain* bus = CAudFxChains::FindLoopChain(*loaded->GetAudDocument(), 3);
        EXPECT_EQ(bus ? bus->GetCount() : 0, buses == 4 ? 1 : 0);
    }
}

TEST_F(AudFxArchiveTest, DamagedEffectRecordsWarnAndLoadTheRest)
{
    SongPtr song = SongWithChains();
    const Bytes first = SaveFile(song.get());
    // The track's amplifier state's size word, found after its record, made to run past the end.
    Bytes record(sizeof(MfxGuid));
    const MfxGuid amp = ClassIdFromUri(kAmpUri);
    std::memcpy(record.data(), &amp, sizeof amp);
    std::vector<size_t> at;
    for (auto it = std::search(first.begin(), first.end(), record.begin(), record.end()); it != first.end();
         it = std::search(it + 1, first.end(), record.begin(), record.end()))
        at.push_back(static_cast<size_t>(it - first.begin()));
    ASSERT_EQ(at.size(), 3u);
    for (size_t which = 0; which < at.size(); ++which) {
        SCOPED_TRACE(which);
        for (uint32_t size : {0xFFFFFFF0u, 0u, 3u}) {
            Bytes bytes = first;
            std::memcpy(bytes.data() + at[which] + sizeof(FxInfo), &size, sizeof size);
            SongPtr loaded = LoadFile(bytes, sfsEffectsCleared);
            EXPECT_NE(Dump(loaded.get()), Dump(song.get()));
        }
    }
}

TEST_F(AudFxArchiveTest, SongdumpListsTheSavedChainsAndRefusesDamagedOnes)
{
    const std::string songdump = hd::test::BuildPath("tools/songdump/songdump");
    const auto run = [&](const Bytes& bytes) {
        EXPECT_TRUE(WriteWholeFileSafely(path, bytes.data(), bytes.size()));
        return RunCommandLine(songdump + " --effects " + path + " 2>&1");
    };
    SongPtr song = SongWithChains();
    const Bytes saved = SaveFile(song.get());
    // Each chain in order, with its place; the chains read without plug-ins, from the bytes alone.
    auto [out, status] = run(saved);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "{\"loops\": [[0, [\"Simple amplifier\"]]],\n"
                   " \"inserts\": [[1, [\"Simple amplifier\", \"MDA Detune\"]]],\n"
                   " \"outputs\": [[1, [\"Simple amplifier\"]]]}\n");
    SongPtr empty(CSeq::Create());
    std::tie(out, status) = run(SaveFile(empty.get()));
    EXPECT_EQ(out, "{\"loops\": [],\n \"inserts\": [],\n \"outputs\": []}\n");
    // The output's amplifier's state size made to run past the chunk's end.
    Bytes damaged = saved;
    Bytes record(sizeof(MfxGuid));
    const MfxGuid amp = ClassIdFromUri(kAmpUri);
    std::memcpy(record.data(), &amp, sizeof amp);
    auto last = std::find_end(damaged.begin(), damaged.end(), record.begin(), record.end());
    ASSERT_NE(last, damaged.end());
    const uint32_t size = 0xFFFFFFF0u;
    std::memcpy(&*last + sizeof(FxInfo), &size, sizeof size);
    std::tie(out, status) = run(damaged);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("the effect chains are damaged"), std::string::npos) << out;
}

}  // namespace audfxarchivetest
