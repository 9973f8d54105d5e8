// The mixer's LV2 effect chain on its own: edits keep the chain's order and refuse what the
// engine cannot do (with the error the program words as "Allowed number of audio effects
// exceeded" past the limit), a mono plug-in runs on each side alone, parameter changes reach the
// next block even after the queue overflowed, state round-trips, latency adds up; and the chains a
// document keeps for its tracks, buses and outputs.
#include "PlugInFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "editing/AudEngineError.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "engine/MidiFxChain.h"
#include "plugins/MidiFxChainLink.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInObject.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace audfxchaintest {

using plugtest::kAmpUri;
using plugtest::kDetuneUri;
constexpr const char* kLatencyUri = "http://plugin.org.uk/swh-plugins/artificialLatency";

FxInfo Info(const char* uri, const char* name = "")
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(uri);
    std::strncpy(info.name, name, sizeof info.name - 1);
    return info;
}

std::string Names(const IFxChain& chain)
{
    std::string names;
    FxInfo info;
    for (int i = 0; i < chain.GetCount(); ++i)
        if (chain.GetInfo(i, info))
            names += info.name;
    return names;
}

// One block through the chain: the left side ramps up, the right side is another ramp.
std::array<std::vector<float>, 2> RunBlock(CAudFxChain& chain, uint32_t frames = 256)
{
    std::array<std::vector<float>, 2> io{std::vector<float>(frames), std::vector<float>(frames)};
    for (uint32_t i = 0; i < frames; ++i) {
        io[0][i] = 0.001f * static_cast<float>(i);
        io[1][i] = -0.5f + 0.002f * static_cast<float>(i % 97);
    }
    chain.Process(io[0].data(), io[1].data(), frames);
    return io;
}

class AudFxChainTest : public plugtest::PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        if (!UsePackages({"swh-lv2", "mda-lv2"}))
            GTEST_SKIP() << "swh-lv2 and mda-lv2 are not installed (scripts/deps)";
    }
};

TEST_F(AudFxChainTest, EditsKeepTheOrderAndRefusalsChangeNothing)
{
    CAudFxChain chain(48000), other(48000);
    EXPECT_EQ(chain.GetKind(), 0);
    ASSERT_TRUE(chain.Insert(0, Info(kAmpUri, "A")));
    ASSERT_TRUE(chain.Insert(1, Info(kDetuneUri, "B")));
    ASSERT_TRUE(chain.Insert(0, Info(kAmpUri, "C")));
    EXPECT_EQ(Names(chain), "CAB");
    FxInfo info;
    ASSERT_TRUE(chain.GetInfo(2, info));
    EXPECT_EQ(info.clsid, ClassIdFromUri(kDetuneUri));
    ASSERT_TRUE(chain.GetInfo(1, info));
    EXPECT_EQ(info.audioInputs, 1);
    EXPECT_EQ(info.audioOutputs, 1);

    // Moves within the chain go before the effect that had the index.
    struct MoveCase {
        int from, to;
        const char* after;
    } moves[] = {{0, 3, "ABC"}, {2, 0, "CAB"}, {1, 1, "CAB"}, {1, 2, "CAB"}, {0, 2, "ACB"}, {2, 1, "ABC"}};
    for (const MoveCase& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
        EXPECT_TRUE(chain.Move(m.from, chain, m.to));
        EXPECT_EQ(Names(chain), m.after);
    }
    ASSERT_TRUE(chain.Move(1, other, 0));
    EXPECT_EQ(Names(chain), "AC");
    EXPECT_EQ(Names(other), "B");
    ASSERT_TRUE(other.Move(0, chain, 2));
    EXPECT_EQ(Names(chain), "ACB");
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_TRUE(chain.Remove(1));
    EXPECT_EQ(Names(chain), "AB");

    // Refusals, each with the engine's error and nothing changed.
    CMidiFxChain midiChain(nullptr);
    CMidiFxChainLink midi(midiChain);
    CAudFxChain slower(44100), full(48000);
    for (int i = 0; i < CAudFxChain::MaxEffects; ++i)
        ASSERT_TRUE(full.Insert(i, Info(kAmpUri, "F")));
    const uint32_t tooMany = 0x80070005u, cannot = 0x80004005u, invalid = 0x80070057u;
    struct Refusal {
        const char* name;
        std::function<bool()> edit;
        uint32_t result;
    } refusals[] = {
        {"an index before the chain", [&] { return chain.Insert(-1, Info(kAmpUri, "X")); }, invalid},
        {"an index past the end", [&] { return chain.Insert(3, Info(kAmpUri, "X")); }, invalid},
        {"a class no plug-in here has", [&] { return chain.Insert(0, Info("urn:nowhere:plugin", "X")); }, cannot},
        {"one effect more than the limit", [&] { return full.Insert(0, Info(kAmpUri, "X")); }, tooMany},
        {"a move into a full chain", [&] { return chain.Move(0, full, 0); }, tooMany},
        {"a move to a chain at another rate", [&] { return chain.Move(0, slower, 0); }, cannot},
        {"removing what is not there", [&] { return chain.Remove(2); }, invalid},
        {"a move from past the end", [&] { return chain.Move(2, other, 0); }, invalid},
        {"a move into a chain of MIDI effects", [&] { return chain.Move(0, midi, 0); }, invalid},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        AudSetLastError(AUD_ERR_NONE);
        EXPECT_FALSE(r.edit());
        uint32_t code = 0;
        int32_t result = 0;
        EXPECT_NE(AudGetLastError(&code, &result), AUD_ERR_NONE);
        EXPECT_EQ(static_cast<uint32_t>(result), r.result);
        EXPECT_EQ(Names(chain), "AB");
        EXPECT_EQ(full.GetCount(), CAudFxChain::MaxEffects);
        EXPECT_EQ(slower.GetCount(), 0);
    }
    uint32_t code = 0;
    int32_t result = 0;
    full.Insert(0, Info(kAmpUri, "X"));
    const int status = AudGetLastError(&code, &result);
    EXPECT_EQ(AudioEngineErrorText(status, code, result), "Allowed number of audio effects exceeded.\n\nPlease remove one first.");

    EXPECT_EQ(midi.GetCount(), 0);
    chain.RemoveAll();
    EXPECT_EQ(chain.GetCount(), 0);
    EXPECT_EQ(Names(chain), "");
}

TEST_F(AudFxChainTest, AMonoPlugInRunsOnEachSideAndAParameterReachesTheNextBlock)
{
    CAudFxChain chain(48000);
    const auto dry = RunBlock(chain);  // an empty chain leaves the audio alone
    ASSERT_TRUE(chain.Insert(0, Info(kAmpUri)));
    ASSERT_TRUE(chain.SetParam(0, 0, 6.0f));
    const double gain = std::pow(10.0, 6.0 / 20.0);
    auto wet = RunBlock(chain);
    for (size_t side = 0; side < 2; ++side)
        for (size_t i = 0; i < dry[side].size(); ++i)
            ASSERT_NEAR(wet[side][i], dry[side][i] * gain, 1e-6) << side << " " << i;

    // Many more changes than the queue holds before a block runs: the last one is heard.
    for (int i = 0; i < 1000; ++i)
        chain.SetParam(0, 0, static_cast<float>(i % 40) - 20.0f);
    ASSERT_TRUE(chain.SetParam(0, 0, -6.0f));
    wet = RunBlock(chain);
    for (size_t side = 0; side < 2; ++side)
        EXPECT_NEAR(wet[side][200], dry[side][200] / gain, 1e-6);
    // The value is held to the range, as the user-interface side sees it.
    EXPECT_TRUE(chain.SetParam(0, 0, 500.0f));
    EXPECT_EQ(chain.GetParam(0, 0), 70.0f);
    EXPECT_FALSE(chain.SetParam(0, 1, 0.0f));
    EXPECT_FALSE(chain.SetParam(1, 0, 0.0f));
    EXPECT_EQ(chain.GetParamInfo(0, 0)->symbol, "gain");

    // A block longer than the mixer's is run in pieces.
    chain.SetParam(0, 0, 0.0f);
    CAudFxChain empty(48000);
    const auto longDry = RunBlock(empty, 1500);
    EXPECT_EQ(RunBlock(chain, 1500), longDry);
}

TEST_F(AudFxChainTest, StateRoundTripsIntoFreshInstancesAndLatencyAddsUp)
{
    CAudFxChain chain(48000);
    ASSERT_TRUE(chain.Insert(0, Info(kAmpUri, "Amp")));
    ASSERT_TRUE(chain.SetParam(0, 0, 12.5f));
    RunBlock(chain);  // the process thread now holds the value too
    std::vector<uint8_t> state;
    ASSERT_TRUE(chain.SaveState(0, state));
    ASSERT_TRUE(chain.SetParam(0, 0, -3.0f));

    CAudFxChain copy(48000);
    ASSERT_TRUE(copy.Insert(0, Info(kAmpUri, "Copy")));
    ASSERT_TRUE(copy.LoadState(0, state.data(), state.size()));
    EXPECT_EQ(copy.GetParam(0, 0), 12.5f);
    std::vector<uint8_t> again;
    ASSERT_TRUE(copy.SaveState(0, again));
    EXPECT_EQ(again, state);
    chain.SetParam(0, 0, 12.5f);
    EXPECT_EQ(RunBlock(copy), RunBlock(chain));
    FxInfo info;
    ASSERT_TRUE(copy.GetInfo(0, info));
    EXPECT_STREQ(info.name, "Copy");

    // Another plug-in's state, or bytes that are none, leave the effect as it was.
    CAudFxChain detune(48000);
    ASSERT_TRUE(detune.Insert(0, Info(kDetuneUri)));
    std::vector<uint8_t> other;
    ASSERT_TRUE(detune.SaveState(0, other));
    EXPECT_FALSE(copy.LoadState(0, other.data(), other.size()));
    const std::string junk = "not turtle {";
    EXPECT_FALSE(copy.LoadState(0, reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
    EXPECT_EQ(copy.GetParam(0, 0), 12.5f);
    EXPECT_FALSE(copy.LoadState(1, state.data(), state.size()));

    // swh's "Artificial latency" reports its delay; the chain reports the sum once it has run.
    CAudFxChain late(48000);
    ASSERT_TRUE(late.Insert(0, Info(kLatencyUri)));
    ASSERT_TRUE(late.Insert(1, Info(kLatencyUri)));
    ASSERT_TRUE(late.SetParam(0, 0, 10.0f));
    ASSERT_TRUE(late.SetParam(1, 0, 5.0f));
    EXPECT_EQ(late.GetLatency(), 0);
    RunBlock(late);
    EXPECT_EQ(late.GetLatency(), 480 + 240);
}

TEST_F(AudFxChainTest, ADocumentKeepsAChainPerTrackBusAndOutput)
{
    CAudDocument* doc = CAudDocument::Create();
    ASSERT_NE(doc, nullptr);
    doc->SetSampleRate(44100);
    EXPECT_EQ(CAudFxChains::FindTrackChain(*doc, 3), nullptr);
    CAudFxChain* track = CAudFxChains::GetTrackChain(*doc, 3);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(CAudFxChains::FindTrackChain(*doc, 3), track);
    EXPECT_EQ(CAudFxChains::GetTrackChain(*doc, 3), track);
    EXPECT_NE(CAudFxChains::GetTrackChain(*doc, 4), track);
    EXPECT_EQ(track->GetSampleRate(), 44100) << "no device: the document's rate";
    EXPECT_NE(CAudFxChains::GetLoopChain(*doc, 15), nullptr);
    EXPECT_NE(CAudFxChains::GetMasterChain(*doc, 31), nullptr);
    EXPECT_NE(CAudFxChains::GetLoopChain(*doc, 0), CAudFxChains::GetMasterChain(*doc, 0));
    for (int bad : {-1, 16})
        EXPECT_EQ(CAudFxChains::GetLoopChain(*doc, bad), nullptr);
    for (int bad : {-1, 32})
        EXPECT_EQ(CAudFxChains::GetMasterChain(*doc, bad), nullptr);
    ASSERT_TRUE(track->Insert(0, Info(kAmpUri)));
    // Another document has chains of its own.
    CAudDocument* second = CAudDocument::Create();
    EXPECT_EQ(CAudFxChains::FindTrackChain(*second, 3), nullptr);
    CAudDocument::Destroy(second);
    CAudDocument::Destroy(doc);  // with its chains and their instances
}

}  // namespace audfxchaintest
