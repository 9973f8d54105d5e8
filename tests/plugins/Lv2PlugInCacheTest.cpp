// The LV2 plug-in list kept in the program-data folder: a reading with the same bundles takes the
// list from the file alone (a plug-in's data changed behind an unchanged manifest is not read), a
// changed manifest or a bundle added reads the bundles again, an effect is made without a scan,
// and a damaged or foreign file is read past and written anew.
#include "PlugInFixture.h"

#include "plugins/Lv2Effect.h"
#include "plugins/Lv2PlugInCache.h"
#include "plugins/PlugInClassId.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using plugtest::PlugInFixture;

constexpr const char* kAmpName = "Simple amplifier";

class Lv2PlugInCache : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        if (!std::filesystem::exists("/usr/lib/lv2/amp-swh.lv2/plugin.ttl"))
            GTEST_SKIP() << "swh-lv2 is not installed";
        // The LV2 core bundles as links, the amplifier as a copy whose files the test changes.
        folder = home->File("lv2");
        std::filesystem::create_directories(folder);
        std::filesystem::copy("/usr/lib/lv2/amp-swh.lv2", Amp());
        lv2 = std::make_unique<plugtest::Lv2Path>(folder, std::vector<std::string>{});
    }
    void TearDown() override
    {
        ResetPlugInDiscovery(true);
        PlugInFixture::TearDown();
    }
    std::string Amp() const { return folder + "/amp-swh.lv2"; }
    // The amplifier's name in its data file, written in place: the bundle's folder and manifest
    // keep their times.
    void RenameAmp(const std::string& name)
    {
        const std::string ttl = Amp() + "/plugin.ttl";
        std::string text = plugtest::FileBytes(ttl);
        const size_t at = text.find("doap:name \"");
        ASSERT_NE(at, std::string::npos);
        const size_t from = at + 11, to = text.find('"', from);
        text.replace(from, to - from, name);
        std::ofstream(ttl, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    static std::string AmpName()
    {
        const SLv2PlugInInfo* amp = CLv2World::Get().Find(ClassIdFromUri(plugtest::kAmpUri));
        return amp ? amp->name : "(none)";
    }
    static void ReadAgain()
    {
        ResetPlugInDiscovery(true);
        CLv2World::Get();
    }
    std::string folder;
};

TEST_F(Lv2PlugInCache, TheSameBundlesAreReadFromTheKeptListAndChangedOnesAgain)
{
    // Lv2Path's first reading scanned the bundles and kept the list.
    ASSERT_EQ(AmpName(), kAmpName);
    const std::string cache = Lv2PlugInCachePath();
    ASSERT_TRUE(std::filesystem::exists(cache));

    // The data behind an unchanged manifest is not read again: the list is the file's.
    RenameAmp("Renamed amplifier");
    ResetPlugInDiscovery(true);
    CLv2World::StartLoading();
    EXPECT_TRUE(CLv2World::IsLoaded()) << "the kept list is read at once, without a scanning thread";
    EXPECT_EQ(AmpName(), kAmpName);

    // An effect is made from the kept list, in a world that reads only what it needs.
    {
        const SLv2PlugInInfo* amp = CLv2World::Get().Find(ClassIdFromUri(plugtest::kAmpUri));
        ASSERT_NE(amp, nullptr);
        auto effect = CLv2Effect::Create(*amp, 48000);
        ASSERT_NE(effect, nullptr);
        ASSERT_GT(effect->GetParamCount(), 0);
        effect->SetParam(0, 0.0f);  // 0 dB
        float in[64], out[64];
        std::fill(in, in + 64, 0.25f);
        const float* ins[1] = {in};
        float* outs[1] = {out};
        ASSERT_TRUE(effect->Run(ins, outs, 64));
        EXPECT_NEAR(out[63], 0.25f, 1e-3f);
    }

    // A newer manifest reads the bundles again, and the new list is kept.
    const std::string manifest = Amp() + "/manifest.ttl";
    ASSERT_EQ(utimensat(AT_FDCWD, manifest.c_str(), nullptr, 0), 0);
    ReadAgain();
    EXPECT_EQ(AmpName(), "Renamed amplifier");
    RenameAmp("Simple amplifierXXX");
    ReadAgain();
    EXPECT_EQ(AmpName(), "Renamed amplifier") << "kept again after the second reading";

    // So does a bundle taken away.
    std::filesystem::rename(Amp(), home->File("amp-swh.lv2"));
    ReadAgain();
    EXPECT_EQ(AmpName(), "(none)");
}

TEST_F(Lv2PlugInCache, ADamagedOrForeignFileIsReadPastAndWrittenAnew)
{
    ASSERT_EQ(AmpName(), kAmpName);
    const std::string cache = Lv2PlugInCachePath();
    const std::string good = plugtest::FileBytes(cache);
    std::string key;
    std::vector<SLv2PlugInInfo> kept;
    ASSERT_TRUE(ParseLv2PlugInCache(good.data(), good.size(), key, kept));
    ASSERT_FALSE(kept.empty());

    // Each the kept list of a renamed amplifier, damaged: read, it would show that name.
    RenameAmp("Renamed amplifier");
    std::vector<SLv2PlugInInfo> renamed = kept;
    for (SLv2PlugInInfo& p : renamed)
        if (p.uri == plugtest::kAmpUri)
            p.name = "Damaged list";
    const std::string whole = FormatLv2PlugInCache(key, renamed);
    const std::string otherKey = FormatLv2PlugInCache(key + "bundle 1 1 /elsewhere.lv2\n", renamed);
    std::string badCount = whole;
    badCount.replace(badCount.rfind("end\t"), std::string::npos, "end\t999\n");
    std::string noPorts = whole;
    const size_t tab = noPorts.find("\t1\t1\t");
    ASSERT_NE(tab, std::string::npos);
    noPorts.replace(tab, 5, "\t0\t1\t");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"without its last line end", whole.substr(0, whole.size() - 1)},
        {"made from other bundles", otherKey},
        {"another format", "hearthdesk-lv2-list 2" + whole.substr(whole.find('\n'))},
        {"a count that does not match", badCount},
        {"a plug-in without audio inputs", noPorts},
        {"a bad escape", whole.substr(0, whole.find("\nplugin\t") + 8) + "\\q" + whole.substr(whole.find("\nplugin\t") + 8)},
        {"bytes after its end", whole + "plugin\tx\n"},
        {"empty", ""},
        {"not text", std::string("\0\xff\xfe\n\t\\", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(cache, std::ios::binary | std::ios::trunc).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        ReadAgain();
        EXPECT_EQ(AmpName(), "Renamed amplifier") << "the bundles were read";
        const std::string rewritten = plugtest::FileBytes(cache);
        std::vector<SLv2PlugInInfo> again;
        EXPECT_TRUE(ParseLv2PlugInCache(rewritten.data(), rewritten.size(), key, again));
        EXPECT_EQ(again.size(), kept.size());
    }
}

}  // namespace
