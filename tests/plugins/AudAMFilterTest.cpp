// LV2 plug-ins on the selected audio through the document, in the three ways the Mixing tab offers,
// on sox-made waves: in place against lv2apply's own output (and with a plug-in's latency taken
// out), stereo output tracks with their numbering, names and pans and one undo step back, a send
// submix onto a return track, and the processed range cut out of the sources.
#include "PlugInFixture.h"

#include "../editing/AudioEditFixture.h"

#include "engine/MidiPorts.h"
#include "plugins/CmdAudAMFilter.h"
#include "plugins/Lv2Effect.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInUiHost.h"

#include <map>

namespace {

constexpr const char* kLimiterUri = "http://plugin.org.uk/swh-plugins/lookaheadLimiterConst";

// The dialog as the user answers it: control values by index and the Mixing tab's choice.
class CMixingHost : public IPlugInUiHost {
public:
    bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc*) override
    {
        ++shown;
        for (auto [index, value] : params)
            command.GetObject()->SetParam(index, value);
        command.mixMode = mixMode;
        command.returnTrack = returnTrack;
        command.keepOriginal = keepOriginal;
        return true;
    }
    std::map<int, float> params;
    int mixMode = 0, returnTrack = 0;
    bool keepOriginal = true;
    int shown = 0;
};

class AudAMFilterTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        if (!plugtest::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        lv2 = std::make_unique<plugtest::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        // The command makes its object at the song's rate, whatever was set before.
        CAudioPlugIn::SetSampleRate(44100);
        ASSERT_TRUE(manager.Enumerate());
        IPlugInUiHost::Install(&host);
    }
    void TearDown() override
    {
        IPlugInUiHost::Install(nullptr);
        manager.Destroy();
        lv2.reset();
        AudioEditFixture::TearDown();
    }
    int IdOf(const char* uri)
    {
        const CPlugIn* entry = manager.FindByClsid(ClassIdFromUri(uri));
        for (int id = manager.FirstCommandId(); entry && id <= manager.LastCommandId(); ++id)
            if (manager.GetPlugIn(id) == entry)
                return id;
        ADD_FAILURE() << uri << " not listed";
        return -1;
    }
    // The wave as an audio track's clip (the first audio port; no outputs are set up here).
    CStream* AudioClipOf(const std::string& wave, int track, const char* name = "")
    {
        CStream* clip = ClipOf(wave, track);
        song->GetTrack(track)->SetPort(-1);
        song->GetTrack(track)->SetName(name);
        return clip;
    }
    bool Run(const char* uri)
    {
        const int steps = doc->GetUndoHistory().GetCount();
        manager.RunCommand(IdOf(uri), doc.get());
        return doc->GetUndoHistory().GetCount() == steps + 1;
    }
    std::string Lv2Apply(const std::string& in, const std::string& controls, const char* uri)
    {
        const std::string out = File("lv2apply-" + std::to_string(++m_refs) + ".wav");
        Sh("LV2_PATH='" + lv2->Folder() + "' lv2apply -i '" + in + "' -o '" + out + "' " + controls + " " + uri);
        return out;
    }
    // The first frames of a against b from frame offset on, largest difference.
    static double ShiftedDifference(const std::string& a, const std::string& b, int64_t offset)
    {
        auto [out, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "k = int(sys.argv[3]); n = len(b) - k\n"
            "assert a.shape == b.shape and n > 0, (a.shape, b.shape)\n"
            "print(np.max(np.abs(a[:n] - b[k:])))\" '" + a + "' '" + b + "' " + std::to_string(offset) + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? std::stod(out) : 1e9;
    }
    // Track numbers to names, as one text.
    std::string Tracks()
    {
        std::string out;
        for (int i = 0; i < song->GetTracks().GetCount(); ++i) {
            CTrack* t = song->GetTracks().GetValueAt(i);
            out += std::to_string(t->GetNumber()) + ":" + t->GetName() + " ";
        }
        return out;
    }

    CAudioPlugInManager& manager = CAudioPlugInManager::GetInstance();
    CMixingHost host;
    std::unique_ptr<plugtest::Lv2Path> lv2;

private:
    int m_refs = 0;
};

// In place: "Simple amplifier" at +6 dB gives what lv2apply gives on the same float file; one
// undo step named after the plug-in; undo and redo swap the audio without running it again.
TEST_F(AudAMFilterTest, InPlaceEqualsLv2applyAndIsOneUndoStep)
{
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + File("f32.wav") + "' synth 1.7 whitenoise vol 0.3");
    AudioClipOf(File("f32.wav"), 1);
    host.params = {{0, 6.f}};
    ASSERT_TRUE(Run(plugtest::kAmpUri));
    EXPECT_EQ(UndoName(), manager.GetPlugIn(IdOf(plugtest::kAmpUri))->GetMenuName());
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("out.wav").c_str()));
    EXPECT_LE(Difference(File("out.wav"), Lv2Apply(File("f32.wav"), "-c gain 6", plugtest::kAmpUri), false), 1e-6);

    const size_t files = StoreFiles();
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("undone.wav").c_str()));
    EXPECT_EQ(Difference(File("undone.wav"), File("f32.wav"), false), 0.0);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("redone.wav").c_str()));
    EXPECT_EQ(Difference(File("redone.wav"), File("out.wav"), false), 0.0);
    EXPECT_EQ(StoreFiles(), files);

    // Only the range changes; a MIDI track in the selection is left alone.
    AddClip(3, {0, 480});
    Sel()->SelectTrack(3, true);
    Sel()->SetSampleRange(12000, 24000);
    host.params = {{0, -6.f}};
    ASSERT_TRUE(Run(plugtest::kAmpUri));
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("range.wav").c_str()));
    Sh("sox '" + File("out.wav") + "' '" + File("a.wav") + "' trim 0 12000s");
    Sh("sox '" + File("f32.wav") + "' '" + File("b.wav") + "' trim 12000s 12000s");
    Sh("sox '" + File("out.wav") + "' '" + File("c.wav") + "' trim 24000s");
    Sh("sox '" + File("a.wav") + "' '" + File("b.wav") + "' '" + File("c.wav") + "' '" + File("abc.wav") + "'");
    EXPECT_LE(Difference(File("range.wav"), File("abc.wav"), false), 1e-6) << "-6 dB after +6 dB: the original";
    EXPECT_EQ(song->GetTrack(3)->GetStreams().GetAt(0)->GetEventPtr(1, nullptr)->GetKey(), 61);
}

// A two-input plug-in with latency takes both channels at once; its output lines up with its input,
// as lv2apply's output does once its first latency frames are dropped.
// A one-input plug-in on a stereo clip runs once per channel, every run with the user's settings:
// each side equals lv2apply's output of that side alone.
TEST_F(AudAMFilterTest, AOneInputPlugInRunsOnEachSideOfAStereoClip)
{
    Sh("sox -D -n -r 48000 -c 2 -e floating-point -b 32 '" + File("st.wav") + "' synth 1.2 whitenoise pinknoise vol 0.3");
    AudioClipOf(File("st.wav"), 1);
    host.params = {{0, 6.f}};
    ASSERT_TRUE(Run(plugtest::kAmpUri));
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("out.wav").c_str()));
    for (const char* side : {"1", "2"}) {
        const std::string in = File(std::string("in") + side + ".wav"), out = File(std::string("out") + side + ".wav");
        Sh("sox '" + File("st.wav") + "' '" + in + "' remix " + side);
        Sh("sox '" + File("out.wav") + "' '" + out + "' remix " + side);
        EXPECT_LE(Difference(out, Lv2Apply(in, "-c gain 6", plugtest::kAmpUri), false), 1e-6) << "side " << side;
    }
}

TEST_F(AudAMFilterTest, AStereoPlugInsLatencyIsTakenOut)
{
    const SLv2PlugInInfo* info = CLv2World::Get().Find(ClassIdFromUri(kLimiterUri));
    if (!info)
        GTEST_SKIP() << "no lookahead limiter";
    auto probe = CLv2Effect::Create(*info, 48000);
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->GetAudioInputs(), 2);
    std::vector<float> silence(64, 0.f), out1(64), out2(64);
    const float* ins[] = {silence.data(), silence.data()};
    float* outs[] = {out1.data(), out2.data()};
    ASSERT_TRUE(probe->Run(ins, outs, 64));
    const int64_t latency = probe->GetLatency();
    ASSERT_GT(latency, 0);

    Sh("sox -D -n -r 48000 -c 2 -e floating-point -b 32 '" + File("st.wav") + "' synth 1.5 sine 220 sine 330 vol 0.3");
    AudioClipOf(File("st.wav"), 1);
    int limit = -1;
    for (int i = 0; i < probe->GetParamCount(); ++i)
        if (probe->GetParamInfo(i)->name.find("Limit") != std::string::npos)
            limit = i;
    ASSERT_GE(limit, 0);
    // Below its limit the limiter (nearly) only delays: what the block sizes of two hosts cannot
    // change, and what shows a misalignment at once.
    host.params = {{limit, 0.f}};
    ASSERT_TRUE(Run(kLimiterUri));
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("ours.wav").c_str()));
    EXPECT_LE(Difference(File("ours.wav"), File("st.wav"), false), 1e-4) << "in line with its input";
    const std::string ref = Lv2Apply(File("st.wav"), "-c limit 0", kLimiterUri);
    EXPECT_LE(ShiftedDifference(File("ours.wav"), ref, latency), 1e-6) << "latency " << latency;
    EXPECT_GT(ShiftedDifference(File("ours.wav"), ref, 0), 1e-3) << "unshifted, the two differ";
}

// Stereo output tracks for the audio tracks 2 and 5 of a song with tracks 0 to 7: the outputs of 2
// at 3 and 4, the old 3 and 4 at 5 and 6, the old 5 at 7 with its outputs at 8 and 9, the old 6
// and 7 at 10 and 11; named after their source with " + ", panned left and right; one undo puts
// the numbers and the audio back, redo does it again.
TEST_F(AudAMFilterTest, StereoOutputTracksTakeTheirPlacesAndUndoPutsThemBack)
{
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + File("m.wav") + "' synth 0.5 sine 440 vol 0.4");
    for (int n = 0; n < 8; ++n)
        if (n != 2 && n != 5)
            CTrack::Create(song, n)->SetName(("T" + std::to_string(n)).c_str());
    AudioClipOf(File("m.wav"), 2, "Vocal");
    CStream* other = AudioClipOf(File("m.wav"), 5, "");
    Sel()->SelectTrack(2, true);
    Sel()->SelectEvent(Clip(2), 0);
    Sel()->SelectEvent(other, 0);
    const std::string before = Tracks();
    host.params = {{0, 6.f}};
    host.mixMode = mixInPlaceStereo;
    ASSERT_TRUE(Run(plugtest::kAmpUri));
    const std::string after = "0:T0 1:T1 2:Vocal 3:Vocal +  4:Vocal +  5:T3 6:T4 7: 8: 9: 10:T6 11:T7 ";
    EXPECT_EQ(Tracks(), after);
    for (auto [number, pan] : {std::pair{3, 0}, {4, 127}, {8, 0}, {9, 127}}) {
        EXPECT_EQ(song->GetTrack(number)->GetPan(), pan) << number;
        EXPECT_EQ(song->GetTrack(number)->GetVolume(), 127) << number;
        EXPECT_TRUE(CTrack::IsAudioPort(song->GetTrack(number)->GetPort())) << number;
        ASSERT_TRUE(Audio(number)->ExportRiffWave(48000, File("o" + std::to_string(number) + ".wav").c_str()));
        EXPECT_LE(Difference(File("o" + std::to_string(number) + ".wav"),
                             Lv2Apply(File("m.wav"), "-c gain 6", plugtest::kAmpUri), false), 1e-6) << number;
    }
    ASSERT_TRUE(Audio(2)->ExportRiffWave(48000, File("kept.wav").c_str()));
    EXPECT_EQ(Difference(File("kept.wav"), File("m.wav"), false), 0.0) << "Keep Original Data";

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Tracks(), before);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Tracks(), after);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Tracks(), before);
}

// A send submix onto an existing return track adds one clip per processed clip and keeps the
// track's own settings; the track after it is made, panned right. Without Keep Original Data the
// range is cut out of the sources: a range inside one clip leaves the parts before and after it,
// a clip that lies wholly inside the range goes.
TEST_F(AudAMFilterTest, ASendSubmixAndTheRangeCutOutOfTheSources)
{
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + File("long.wav") + "' synth 1 sine 300 vol 0.4");
    Sh("sox -D -n -r 48000 -c 1 -e floating-point -b 32 '" + File("short.wav") + "' synth 0.1 sine 600 vol 0.4");
    AudioClipOf(File("long.wav"), 1);
    AudioClipOf(File("short.wav"), 2);
    // The short clip (4800 samples) moved wholly inside [12000, 24000).
    Clip(2)->SetStartTime(song->SamplesToTicks(14400));
    int64_t shortStart = 0;
    Clip(2)->GetEventSamples(0, &shortStart, nullptr);
    ASSERT_TRUE(shortStart > 12000 && shortStart + 4800 < 24000) << shortStart;
    CTrack* ret = CTrack::Create(song, 6);
    ret->SetName("Return");
    ret->SetPan(40);
    ret->SetPort(-2);
    Sel()->SelectNone();
    for (int n : {1, 2}) {
        Sel()->SelectTrack(n, true);
        Sel()->SelectEvent(Clip(n), 0);
    }
    Sel()->SetSampleRange(12000, 24000);
    host.params = {{0, 0.f}};
    host.mixMode = mixSendSubmix;
    host.returnTrack = 6;
    host.keepOriginal = false;
    ASSERT_TRUE(Run(plugtest::kAmpUri));

    EXPECT_STREQ(song->GetTrack(6)->GetName(), "Return");
    EXPECT_EQ(song->GetTrack(6)->GetPan(), 40);
    EXPECT_EQ(song->GetTrack(6)->GetPort(), -2);
    ASSERT_NE(song->GetTrack(7), nullptr);
    EXPECT_EQ(song->GetTrack(7)->GetPan(), 127);
    for (int n : {6, 7}) {
        ASSERT_EQ(song->GetTrack(n)->GetStreams().GetCount(), 2) << "a clip per processed clip";
        int64_t starts[2] = {};
        for (int c = 0; c < 2; ++c)
            song->GetTrack(n)->GetStreams().GetAt(c)->GetEventSamples(0, &starts[c], nullptr);
        EXPECT_EQ(std::min(starts[0], starts[1]), 12000);
        EXPECT_EQ(std::max(starts[0], starts[1]), shortStart);
    }
    // The long clip keeps [0, 12000) and [24000, 48000); the short one is gone.
    CStream* longClip = Clip(1);
    ASSERT_EQ(longClip->GetEventCount(), 2);
    int64_t s0 = 0, e0 = 0, s1 = 0, e1 = 0;
    longClip->GetEventSamples(0, &s0, &e0);
    longClip->GetEventSamples(1, &s1, &e1);
    EXPECT_EQ(std::vector<int64_t>({s0, e0, s1, e1}), std::vector<int64_t>({0, 12000, 24000, 48000}));
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 0);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(6)->GetStreams().GetCount(), 0);
    EXPECT_EQ(song->GetTrack(7), nullptr);
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 1);
    EXPECT_EQ(Clip(1)->GetEventCount(), 1);
}

}  // namespace
