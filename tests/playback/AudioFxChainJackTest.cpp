// LV2 effect chains in the mixer, heard on a private JACK server: swh-lv2's "Simple amplifier" in
// a track's insert, on an aux bus and on the output changes the captured level by its gain, a
// gain moved while the song plays is heard from one cycle on, and chains edited all the while
// the song plays (inserted, moved between chains, removed) never drop a sample, allocate in the
// cycle or fall behind. Captures are lined up on the frame the engine reports playback began at.
#include "AudioJackFixture.h"
#include "plugins/PlugInFixture.h"
#include "support/CycleAllocations.h"

#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"

#include "audio/AudTrack.h"

#include <cmath>
#include <fstream>
#include <functional>

namespace audiofxjack {

class AudioFxJack : public AudioJack {
protected:
    void SetUp() override
    {
        AudioJack::SetUp();
        if (!plugtest::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        lv2 = std::make_unique<plugtest::Lv2Path>(home + "/lv2", std::vector<std::string>{"swh-lv2"});
        engine->GetAudioTransport().SetInsertSource(&CAudFxChains::InsertSource());
    }
    void TearDown() override
    {
        AudioJack::TearDown();  // the song and its chains go first
        lv2.reset();
    }
    // The engine, a stereo file of sox's on track 1 at pan 64 (unity on both sides) and the
    // output patched to the peer's captures.
    const CAudEvent* OpenWithStereoFile(jacktest::PeerClient& peer, const std::string& length)
    {
        EXPECT_TRUE(peer.OpenAudio(2, 0, jacktest::Rate * 12));
        OpenWith(peer);
        const std::string path = (std::filesystem::path(home) / "s.wav").string();
        const std::string cmd = "sox -n -r " + std::to_string(jacktest::Rate) + " -b 16 -c 2 '" + path + "' synth " + length +
                                " sine 300 sine 700 gain -8 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::vector<std::string> outs = Ports(false);
        EXPECT_EQ(outs.size(), 2u);
        if (outs.size() == 2) {
            Connect(outs[0], peer.AudioCaptureName(0));
            Connect(outs[1], peer.AudioCaptureName(1));
        }
        return AddWave(1, path, 0, 64);
    }
    static FxInfo Amp()
    {
        FxInfo info{};
        info.clsid = ClassIdFromUri(plugtest::kAmpUri);
        return info;
    }
    // Plays the song through; while it plays, during(frame) runs on this thread with the frames
    // played so far. The capture from the start frame on, both sides.
    std::array<std::vector<float>, 2> Play(jacktest::PeerClient& peer, int64_t frames,
                                           const std::function<void(int64_t)>& during = nullptr)
    {
        song->SetNow(0);
        EXPECT_TRUE(engine->SetPlaySong(song));
        const int64_t before = engine->GetAudioTransport().GetStartFrame();
        EXPECT_TRUE(engine->Play(nullptr, nullptr, nullptr));
        const int64_t start = WaitForStart(before);
        EXPECT_NE(start, before);
        EXPECT_GE(start, peer.AudioCaptureStart());
        // A loaded machine runs the server's cycles late: wait by the clock, not by a count of naps.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until &&
               (peer.FrameNow() < start + frames + 1024 || peer.FrameDone() < start + frames + 1024)) {
            engine->PumpAudio(nullptr);
            if (during)
                during(peer.FrameDone() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(during ? 1 : 5));
        }
        engine->Stop(nullptr, false);  // the song may have ended by itself
        std::array<std::vector<float>, 2> got;
        const auto at = static_cast<size_t>(start - peer.AudioCaptureStart());
        for (int side = 0; side < 2; ++side) {
            const std::vector<float> all = peer.AudioCaptured(side);
            EXPECT_GE(all.size(), at + static_cast<size_t>(frames));
            if (all.size() >= at + static_cast<size_t>(frames))
                got[static_cast<size_t>(side)].assign(all.begin() + static_cast<std::ptrdiff_t>(at),
                                                      all.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(frames)));
        }
        return got;
    }

    std::unique_ptr<plugtest::Lv2Path> lv2;
};

// The frames of the capture (both sides) that differ from the clip's samples times gain(frame) by
// more than 1e-6.
int64_t Differing(const std::array<std::vector<float>, 2>& got, const std::vector<double>& clip,
                  const std::function<double(int64_t)>& gain)
{
    int64_t wrong = 0;
    for (size_t i = 0; i < got[0].size(); ++i)
        for (size_t side = 0; side < 2; ++side)
            wrong += std::fabs(got[side][i] - clip[2 * i + side] * gain(static_cast<int64_t>(i))) > 1e-6;
    return wrong;
}

TEST_F(AudioFxJack, TheAmplifierOnATrackOrOnTheOutputIsHeardAtItsGain)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdfx_gain"));
    ASSERT_TRUE(peer.IsOpen());
    const CAudEvent* clip = OpenWithStereoFile(peer, "1");
    ASSERT_EQ(clip->GetChannels(), 2);
    const std::vector<double> samples = Samples(clip);
    const int64_t frames = clip->GetDuration();
    const double plus6 = std::pow(10.0, 6.0 / 20.0);
    CAudDocument& doc = *song->GetAudDocument();

    // On the bus the track sends to at unity and whose return is at unity, the output hears the
    // track itself plus the bus.
    CAudTrack* audio = doc.GetTrack(1);
    ASSERT_NE(audio, nullptr);
    struct Case {
        const char* name;
        CAudFxChain* chain;
        bool bus;
        double gain;
    } cases[] = {{"the track's insert", CAudFxChains::GetTrackChain(doc, 1), false, plus6},
                 {"the output's", CAudFxChains::GetMasterChain(doc, 0), false, plus6},
                 {"the aux bus's", CAudFxChains::GetLoopChain(doc, 0), true, 1.0 + plus6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.chain, nullptr);
        ASSERT_TRUE(k.chain->Insert(0, Amp()));
        ASSERT_TRUE(k.chain->SetParam(0, 0, 6.0f));
        audio->SetUseAuxBus(0, k.bus);
        ASSERT_TRUE(audio->SetCurrentCtrlValue(0, 91, k.bus ? 127 : 0));
        ASSERT_TRUE(doc.SetCurrentCtrlValue(0, 92, k.bus ? 127 : 0));
        const auto got = Play(peer, frames);
        EXPECT_EQ(Differing(got, samples, [&](int64_t) { return k.gain; }), 0);
        k.chain->RemoveAll();
        audio->SetUseAuxBus(0, false);
    }

    // Without effects the clip plays as it is.
    EXPECT_EQ(Differing(Play(peer, frames), samples, [](int64_t) { return 1.0; }), 0);

    // The gain moved back to 0 dB while the song plays: the capture is at +6 dB up to one frame
    // and at unity from there on, and that frame begins a cycle.
    CAudFxChain& chain = *CAudFxChains::GetTrackChain(doc, 1);
    ASSERT_TRUE(chain.Insert(0, Amp()));
    ASSERT_TRUE(chain.SetParam(0, 0, 6.0f));
    bool moved = false;
    const auto got = Play(peer, frames, [&](int64_t played) {
        if (!moved && played > frames / 3) {
            moved = chain.SetParam(0, 0, 0.0f);
            EXPECT_EQ(chain.GetParam(0, 0), 0.0f);
        }
    });
    ASSERT_TRUE(moved);
    ASSERT_EQ(got[0].size(), static_cast<size_t>(frames));
    int64_t from = 0;
    while (from < frames && std::fabs(got[0][static_cast<size_t>(from)] - samples[static_cast<size_t>(2 * from)] * plus6) <= 1e-6)
        ++from;
    while (from > 0 && samples[static_cast<size_t>(2 * from - 2)] == 0)
        --from;  // silent frames fit either gain
    EXPECT_GT(from, frames / 3);
    EXPECT_LT(from, frames);
    EXPECT_EQ(from % jacktest::Period, 0);
    EXPECT_EQ(Differing(got, samples, [&](int64_t i) { return i < from ? plus6 : 1.0; }), 0);
    EXPECT_EQ(engine->GetAudioTransport().GetUnderrunCount(), 0);
}

// A plug-in with latency on a track plays as lilv's lv2apply runs it over the same file: swh's
// look-ahead limiter below its limit only delays, by the latency the chain reports; the capture
// equals lv2apply's output, and moved back by that latency, the clip.
TEST_F(AudioFxJack, AnEffectWithLatencyPlaysAsLv2applyRunsIt)
{
    REQUIRE_JACK();
    if (std::system("command -v lv2apply >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lv2apply is not installed (lilv-utils, scripts/deps)";
    constexpr const char* kLimiterUri = "http://plugin.org.uk/swh-plugins/lookaheadLimiterConst";
    jacktest::PeerClient peer(jacktest::UniqueName("hdfx_latency"));
    ASSERT_TRUE(peer.IsOpen());
    const CAudEvent* clip = OpenWithStereoFile(peer, "1");
    const std::vector<double> samples = Samples(clip);
    const int64_t frames = clip->GetDuration();
    CAudFxChain& chain = *CAudFxChains::GetTrackChain(*song->GetAudDocument(), 1);
    FxInfo limiter{};
    limiter.clsid = ClassIdFromUri(kLimiterUri);
    ASSERT_TRUE(chain.Insert(0, limiter));
    int limit = -1;
    for (int i = 0; i < chain.GetParamCount(0); ++i)
        if (chain.GetParamInfo(0, i)->symbol == "limit")
            limit = i;
    ASSERT_GE(limit, 0);
    ASSERT_TRUE(chain.SetParam(0, limit, 0.0f));
    const auto got = Play(peer, frames);
    const int64_t latency = chain.GetLatency();
    ASSERT_GT(latency, 0);
    ASSERT_LT(latency, frames / 2);

    // lv2apply over the clip's samples as a float file (sox's 16-bit file converted exactly).
    const std::string in = home + "/f.wav", out = home + "/lv2apply.wav", raw = home + "/lv2apply.f32";
    ASSERT_EQ(std::system(("sox '" + home + "/s.wav' -e floating-point -b 32 '" + in + "'").c_str()), 0);
    ASSERT_EQ(std::system(("LV2_PATH='" + lv2->Folder() + "' lv2apply -i '" + in + "' -o '" + out + "' -c limit 0 " +
                           kLimiterUri + " >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("sox '" + out + "' -t f32 '" + raw + "'").c_str()), 0);
    std::vector<float> ref(static_cast<size_t>(2 * frames));
    {
        std::ifstream file(raw, std::ios::binary);
        file.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size() * sizeof(float)));
        ASSERT_EQ(file.gcount(), static_cast<std::streamsize>(ref.size() * sizeof(float)));
    }
    ASSERT_EQ(got[0].size(), static_cast<size_t>(frames));
    double worst = 0, worstAligned = 0, unaligned = 0;
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
        for (size_t side = 0; side < 2; ++side) {
            worst = std::max(worst, std::fabs(got[side][i] - static_cast<double>(ref[2 * i + side])));
            unaligned = std::max(unaligned, std::fabs(got[side][i] - samples[2 * i + side]));
            if (i >= static_cast<size_t>(latency))
                worstAligned = std::max(worstAligned, std::fabs(got[side][i] - samples[2 * (i - static_cast<size_t>(latency)) + side]));
        }
    EXPECT_LE(worst, 1e-6) << "against lv2apply";
    EXPECT_LE(worstAligned, 1e-4) << "against the clip, latency " << latency;
    EXPECT_GT(unaligned, 1e-2) << "without the latency the two differ";
}

// Unity amplifiers (0 dB multiplies by exactly 1) inserted, moved between the track's chain and
// the output's, and removed as fast as the test can while a 3 s file plays: every captured
// sample is the clip's.
TEST_F(AudioFxJack, ChainsEditedWhileTheSongPlaysNeverDropASample)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdfx_swap"));
    ASSERT_TRUE(peer.IsOpen());
    const CAudEvent* clip = OpenWithStereoFile(peer, "3");
    const std::vector<double> samples = Samples(clip);
    CAudDocument& doc = *song->GetAudDocument();
    CAudFxChain& track = *CAudFxChains::GetTrackChain(doc, 1);
    CAudFxChain& output = *CAudFxChains::GetMasterChain(doc, 0);
    int edits = 0, refused = 0;
    auto edit = [&](bool ok) {
        ++edits;
        refused += !ok;
    };
    hd::test::CycleAllocationCount allocations(engine->GetCore());
    const auto got = Play(peer, clip->GetDuration(), [&](int64_t) {
        switch (edits % 6) {
        case 0: edit(track.Insert(track.GetCount(), Amp())); break;
        case 1: edit(track.Insert(0, Amp())); break;
        case 2: edit(track.Move(0, output, output.GetCount())); break;
        case 3: edit(track.SetParam(0, 0, 0.0f) && track.Move(0, track, 1)); break;
        case 4: edit(output.Move(0, track, 0)); break;
        default:
            edit(track.Remove(0));
            if (output.GetCount() > 2)
                output.RemoveAll();
            if (track.GetCount() > 4)
                track.RemoveAll();
        }
    });
    EXPECT_GT(edits, 100);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Differing(got, samples, [](int64_t) { return 1.0; }), 0);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(engine->GetAudioTransport().GetUnderrunCount(), 0);
}

}  // namespace audiofxjack
