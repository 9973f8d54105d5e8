// The LV2 host on installed plug-ins: a block run through swh-lv2's "Simple amplifier", its
// parameter as the generic page shows it, its state as bytes and back, MDA Detune's presets, a
// plug-in binary kept loaded after its last instance; and a plug-in command made from a menu entry
// and run on a document.
#include "PlugInFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/UndoHistory.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/Lv2Effect.h"
#include "plugins/MfxPlugInObject.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInUiHost.h"

#include <link.h>

#include <cmath>
#include <cstring>

namespace {

using plugtest::PlugInFixture;

using plugtest::kAmpUri;
using plugtest::kDetuneUri;

const SLv2PlugInInfo* Find(const char* uri)
{
    return CLv2World::Get().Find(ClassIdFromUri(uri));
}

class Lv2Host : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        if (!UsePackages({"swh-lv2", "mda-lv2"}))
            GTEST_SKIP() << "swh-lv2 and mda-lv2 are not installed (scripts/deps)";
        ASSERT_NE(Find(kAmpUri), nullptr);
    }
};

TEST_F(Lv2Host, TheAmplifierRunsABlockAtItsGain)
{
    auto amp = CLv2Effect::Create(*Find(kAmpUri), 48000);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->GetSampleRate(), 48000);
    ASSERT_EQ(amp->GetAudioInputs(), 1);
    ASSERT_EQ(amp->GetAudioOutputs(), 1);
    ASSERT_EQ(amp->GetParamCount(), 1);
    const SPlugInParam& gain = *amp->GetParamInfo(0);
    EXPECT_EQ(gain.name, "Amps gain (dB)");
    EXPECT_EQ(gain.minimum, -70.f);
    EXPECT_EQ(gain.maximum, 70.f);
    EXPECT_EQ(amp->GetParam(0), 0.f) << "the default";

    std::vector<float> in(256, 0.25f), out(256, 0.f);
    const float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    ASSERT_TRUE(amp->SetParam(0, 20 * std::log10(2.f)));
    ASSERT_TRUE(amp->Run(ins, outs, 256));
    EXPECT_NEAR(out[0], 0.5f, 1e-3);
    EXPECT_NEAR(out[255], 0.5f, 1e-3);
    // Values are held to the range; blocks beyond the largest are refused.
    amp->SetParam(0, 500);
    EXPECT_EQ(amp->GetParam(0), 70.f);
    EXPECT_FALSE(amp->Run(ins, outs, CLv2Effect::kMaxBlock + 1));
    EXPECT_FALSE(amp->SetParam(1, 0));
}

TEST_F(Lv2Host, StateGoesToBytesAndBackIntoAnotherInstance)
{
    auto a = CLv2Effect::Create(*Find(kAmpUri), 44100);
    auto b = CLv2Effect::Create(*Find(kAmpUri), 44100);
    ASSERT_TRUE(a && b);
    a->SetParam(0, 12.5f);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(a->SaveState(bytes));
    EXPECT_GT(bytes.size(), 10u);
    ASSERT_TRUE(b->LoadState(bytes.data(), bytes.size()));
    EXPECT_FLOAT_EQ(b->GetParam(0), 12.5f);

    // Damaged bytes and another plug-in's state change nothing.
    const std::string junk = "not turtle at all {";
    EXPECT_FALSE(b->LoadState(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
    auto detune = CLv2Effect::Create(*Find(kDetuneUri), 44100);
    ASSERT_NE(detune, nullptr);
    std::vector<uint8_t> other;
    ASSERT_TRUE(detune->SaveState(other));
    EXPECT_FALSE(b->LoadState(other.data(), other.size()));
    EXPECT_FLOAT_EQ(b->GetParam(0), 12.5f);
    EXPECT_FALSE(b->LoadState(nullptr, 0));
}

TEST_F(Lv2Host, DetunesPresetsAreItsFactoryPresets)
{
    auto detune = CLv2Effect::Create(*Find(kDetuneUri), 44100);
    ASSERT_NE(detune, nullptr);
    std::vector<std::string> names;
    std::string name;
    for (int i = 0; detune->GetFactoryPresetName(i, name); ++i)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Out Of Tune", "Stereo Detune", "Symphonic"}));
    // Loading each gives the plug-in that preset's values: the presets differ, so some value moves.
    std::vector<std::vector<float>> values;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(detune->LoadFactoryPreset(i));
        std::vector<float> v;
        for (int p = 0; p < detune->GetParamCount(); ++p)
            v.push_back(detune->GetParam(p));
        values.push_back(v);
    }
    EXPECT_TRUE(values[0] != values[1] || values[1] != values[2]);
    EXPECT_FALSE(detune->LoadFactoryPreset(3));
}

// Whether an object whose path holds the text is loaded in the process.
bool BinaryLoaded(const char* part)
{
    struct SLookFor {
        const char* part;
        bool found;
    } look{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* l = static_cast<SLookFor*>(data);
            l->found = l->found || (info->dlpi_name && std::strstr(info->dlpi_name, l->part));
            return 0;
        },
        &look);
    return look.found;
}

// LSP's binary, and the cairo and pixman it brings in, allocate at load and free nothing at
// unload: once it has made an instance it stays loaded, so a later instance finds it as it was and
// the leak checker at exit finds that memory still held.
TEST_F(PlugInFixture, APlugInsBinaryStaysLoadedAfterItsLastInstance)
{
    if (!UsePackages({"lsp-plugins-lv2"}))
        GTEST_SKIP() << "lsp-plugins-lv2 is not installed (scripts/deps)";
    const auto& all = CLv2World::Get().GetAudioPlugIns();
    const auto lsp = std::find_if(all.begin(), all.end(), [](const SLv2PlugInInfo& p) { return p.Usable(); });
    ASSERT_NE(lsp, all.end());
    for (int round = 0; round < 2; ++round) {
        auto effect = CLv2Effect::Create(*lsp, 48000);
        ASSERT_NE(effect, nullptr) << lsp->uri;
        effect.reset();
        EXPECT_TRUE(BinaryLoaded("/lsp-plugins-lv2-")) << "round " << round;
    }
}

// Records the dialog's call instead of showing it.
class CRecordingHost : public IPlugInUiHost {
public:
    bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc* doc) override
    {
        names.push_back(command.GetName());
        docs.push_back(doc);
        hadObject = command.GetObject() != nullptr;
        return true;
    }
    std::vector<std::string> names;
    std::vector<CTunemillDoc*> docs;
    bool hadObject = false;
};

TEST_F(Lv2Host, AMenuCommandOpensTheDialogWithANewObjectAndItsOkIsOneUndoStep)
{
    CAudioPlugInManager& m = CAudioPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    const CPlugIn* amp = m.FindByClsid(ClassIdFromUri(kAmpUri));
    ASSERT_NE(amp, nullptr);
    int id = m.FirstCommandId();
    while (m.GetPlugIn(id) != amp)
        ++id;
    CTunemillDoc doc(10);
    ASSERT_TRUE(OnNewDocument(doc));
    CRecordingHost host;
    IPlugInUiHost::Install(&host);
    EXPECT_TRUE(m.RunCommand(id, &doc));
    IPlugInUiHost::Install(nullptr);
    ASSERT_EQ(host.names.size(), 1u);
    EXPECT_EQ(host.names[0], amp->GetMenuName()) << "the undo name comes from the entry, no menu needed";
    EXPECT_EQ(host.docs[0], &doc);
    EXPECT_TRUE(host.hadObject);
    // OK performs the edit (here on nothing): one undo step under the entry's name.
    int index = -1;
    ASSERT_TRUE(doc.GetUndoHistory().GetUndoIndex(index));
    EXPECT_EQ(std::string(doc.GetUndoHistory().GetAt(index)->GetName()), amp->GetMenuName());
    m.Destroy();
}

TEST_F(PlugInFixture, MidiEffectsShowTheirParametersStateAndPresets)
{
    CMidiPlugInManager& m = CMidiPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    ASSERT_EQ(m.GetEntry(0)->GetGroupName(), "Octave Up");
    std::unique_ptr<CPlugInObject> octave = m.GetEntry(0)->CreateObject();
    ASSERT_NE(octave, nullptr);
    ASSERT_EQ(octave->GetParamCount(), 1);
    EXPECT_EQ(octave->GetParamInfo(0)->name, "Interval");
    EXPECT_TRUE(octave->GetParamInfo(0)->integer);
    EXPECT_EQ(octave->GetParam(0), 12.f);
    std::string name;
    ASSERT_TRUE(octave->GetFactoryPresetName(1, name));
    EXPECT_EQ(name, "Fifth");
    EXPECT_FALSE(octave->GetFactoryPresetName(2, name));
    ASSERT_TRUE(octave->LoadFactoryPreset(1));
    EXPECT_EQ(octave->GetParam(0), 7.f);
    ASSERT_TRUE(octave->SetParam(0, 30.f)) << "held to 24";
    EXPECT_EQ(octave->GetParam(0), 24.f);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(octave->SaveState(bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{24});
    const uint8_t three = 3;
    ASSERT_TRUE(octave->LoadState(&three, 1));
    EXPECT_EQ(octave->GetParam(0), 3.f);

    // A plug-in without the parameter and preset interfaces has neither, and still a state.
    std::unique_ptr<CPlugInObject> stretch = m.GetEntry(3)->CreateObject();
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->GetParamCount(), 0);
    EXPECT_FALSE(stretch->HasFactoryPresets());
    EXPECT_TRUE(stretch->HasState());
    m.Destroy();
}

}  // namespace
