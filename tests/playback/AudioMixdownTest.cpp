// Mixdown Audio on the virtual core's audio outputs, through the document: an offline mix of two
// centre-panned mono sox files equals sox -m of them at the track volume's gain; the real-time
// mix captured while the song plays equals the offline one; a mix of each output gives two
// tracks an output panned left and right; a mix of nothing makes no track; Cancel leaves mixing
// disabled on every output; a crossfade of two clips and then an offline mix equal sox -m of the
// inputs faded by sox.
#include "EngineFixture.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudGain.h"
#include "audio/AudTransport.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudMixdown.h"
#include "editing/CommandDialogs.h"
#include "editing/FadeEnvelope.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiPorts.h"
#include "engine/edits/EngineEditTransport.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class AudioMixdown : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=500\nAudioOutputs=2\nAudioInputs=0\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        ASSERT_EQ(engine->GetAudioChannels().GetOutputCount(), 2);
        CAudStore::SetFolder(home + "/audio");
        std::filesystem::create_directories(home + "/scratch");
        transport = std::make_unique<CEngineEditTransport>(*engine);
        IEditTransport::Install(transport.get());
        doc = std::make_unique<CTunemillDoc>();
        song = doc->GetSong();
        ASSERT_EQ(song->GetAudDocument()->GetSampleRate(), 48000);
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("a.wav") + "' synth 30000s sine 440 vol 0.5");
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("b.wav") + "' synth 20000s sine 660 vol 0.5");
    }
    void TearDown() override
    {
        InstallCommandDialog(CCmdAudMixdown::kCommandId, nullptr);
        InstallCommandDialog(CCmdAudXFade::kCommandId, nullptr);
        engine->SetPlaySong(nullptr);
        doc.reset();
        IEditTransport::Install(nullptr);
        transport.reset();
        engine->Close();
        CAudStore::SetFolder("");
        EngineFixture::TearDown();
    }
    std::string File(const std::string& name) { return home + "/scratch/" + name; }
    static void Sh(const std::string& command)
    {
        auto [out, status] = RunCommandLine(command + " 2>&1");
        ASSERT_EQ(status, 0) << command << "\n" << out;
    }
    // The wave on its own audio track at sample 0, on the output, at the pan and volume.
    void Track(int number, const std::string& wave, int output, int pan, int volume)
    {
        CTrack* track = CTrack::Create(song, number);
        track->SetPort(engine->GetMidiPorts().AudioChannelToPort(output));
        track->SetPan(pan);
        track->SetVolume(volume);
        CStream* clip = CStream::Create(track, 4, true);
        CAudEvent* a = CAudEvent::Create();
        ASSERT_TRUE(a->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
        CEvent e;
        e.InitAudio(a);
        e.SetTime(0);
        ASSERT_TRUE(clip->InsertEvents(0, e, 1));
    }
    // The offline mix as a script runs it, pushed on the document's history when it changed the
    // song.
    bool Offline(const std::vector<std::pair<std::string, std::string>>& options)
    {
        auto* command = new CCmdAudMixdown;
        std::string error;
        for (const auto& [name, value] : options)
            EXPECT_TRUE(command->SetOption(name, value, error)) << error;
        if (command->Do(doc->GetSelection()) && (!command->CanUndo() || doc->GetUndoHistory().Push(command))) {
            if (!command->CanUndo())
                delete command;
            return true;
        }
        delete command;
        return false;
    }
    const CAudEvent* Mixed(int track)
    {
        const CTrack* t = song->GetTrack(track);
        if (!t || t->GetStreams().GetCount() != 1)
            return nullptr;
        const CEvent* e = t->GetStreams().GetAt(0)->GetEventPtr(0, nullptr);
        return e ? e->GetAudEvent() : nullptr;
    }
    // Largest difference of the clip from the reference wave, in 16-bit steps.
    double Steps(const CAudEvent* audio, const std::string& reference)
    {
        const std::string out = File("mixed.wav");
        EXPECT_TRUE(audio->ExportRiffWave(48000, out.c_str()));
        auto [text, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "assert a.shape == b.shape, (a.shape, b.shape)\n"
            "print(np.max(np.abs(a - b)) * 32768)\" '" + out + "' '" + reference + "' 2>&1");
        EXPECT_EQ(status, 0) << text;
        return status == 0 ? std::stod(text) : 1e9;
    }
    static std::vector<double> Samples(const CAudEvent* audio)
    {
        std::vector<double> s(static_cast<size_t>(audio->GetDuration()));
        EXPECT_TRUE(audio->GetWaveData(0, audio->GetDuration(), s.data()));
        return s;
    }
    // The mix of two centre-panned files at the volume's gain, by sox.
    std::string SoxMix(const std::string& a, const std::string& b, int volume, const std::string& name)
    {
        const std::string g = std::to_string(AudMidiVolToGain(volume));
        Sh("sox -D -m -v " + g + " '" + a + "' -v " + g + " '" + b + "' -e float -b 32 '" + File(name) + "'");
        return File(name);
    }

    std::unique_ptr<CEngineEditTransport> transport;
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
};

} // namespace

TEST_F(AudioMixdown, AnOfflineMixOfTwoCentredFilesEqualsSoxAndIsOneUndoStep)
{
    Track(0, File("a.wav"), 0, 64, 100);
    Track(1, File("b.wav"), 0, 64, 100);
    const std::string reference = SoxMix(File("a.wav"), File("b.wav"), 100, "ab.wav");
    EXPECT_EQ(CCmdAudMixdown::ProposeDestination(song), 2);
    ASSERT_TRUE(Offline({{"track", "5"}}));
    // Left on track 5 panned 0, right on track 6 panned 127, both on output 0's port at full volume.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const CTrack* t = song->GetTrack(4 + j);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetPan(), j == 0 ? 0 : 127);
        EXPECT_EQ(t->GetVolume(), 127);
        EXPECT_EQ(t->GetPort(), engine->GetMidiPorts().AudioChannelToPort(0));
        const CAudEvent* mixed = Mixed(4 + j);
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(mixed->GetDuration(), 30000);
        EXPECT_LE(Steps(mixed, reference), 1.0);
    }
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(4), nullptr);
    EXPECT_EQ(song->GetTrack(5), nullptr);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_NE(Mixed(5), nullptr);
}

TEST_F(AudioMixdown, TheRealTimeMixEqualsTheOfflineOne)
{
    Track(0, File("a.wav"), 0, 40, 110);
    Track(1, File("b.wav"), 0, 100, 90);
    ASSERT_TRUE(Offline({{"track", "11"}}));
    const std::vector<double> offline[2] = {Samples(Mixed(10)), Samples(Mixed(11))};
    ASSERT_TRUE(doc->GetUndoHistory().Undo()); // the mix's own tracks would play too

    // Captured while the song plays on the virtual core's outputs.
    ASSERT_TRUE(engine->GetAudioChannels().EnableMixdown(0, true));
    ASSERT_TRUE(engine->SetPlaySong(song));
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    for (int64_t done = 0; done < 48000; done += Virtual().GetPeriod()) {
        engine->GetAudioTransport().FillNow();
        Virtual().Advance(Virtual().GetPeriod());
        engine->PumpPlayback();
        engine->PumpAudio(nullptr);
    }
    engine->Stop(nullptr, false);
    CAudEvent* live[2] = {nullptr, nullptr};
    ASSERT_TRUE(engine->GetAudioChannels().GetMixdownEvents(0, &live[0], &live[1]));
    ASSERT_TRUE(live[0] && live[1]);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        ASSERT_GE(live[j]->GetDuration(), 30000);
        const std::vector<double> captured = Samples(live[j]);
        double worst = 0;
        for (size_t i = 0; i < captured.size(); ++i)
            worst = std::max(worst, std::fabs(captured[i] - (i < offline[j].size() ? offline[j][i] : 0.0)));
        EXPECT_LE(worst * 32768, 1.0);
        CAudEvent::Destroy(live[j]);
    }
}

TEST_F(AudioMixdown, EachOutputGivesTwoTracksAndNothingToMixGivesNone)
{
    // Nothing plays: no track is made, and no undo step.
    const int before = song->GetTracks().GetCount(), steps = doc->GetUndoHistory().GetCursor();
    ASSERT_TRUE(Offline({{"track", "3"}}));
    EXPECT_EQ(song->GetTracks().GetCount(), before);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);

    // One file on each output, a mix of each: four tracks from the first destination.
    Track(0, File("a.wav"), 0, 64, 127);
    Track(1, File("b.wav"), 1, 64, 127);
    ASSERT_TRUE(Offline({{"track", "21"}, {"each", "1"}}));
    // Every output's mix runs to the end of the song's audio (a's 30000 samples).
    struct Want {
        int track, output, pan;
        const char* wave;
        int pad;
    } wants[] = {{20, 0, 0, "a.wav", 0}, {21, 0, 127, "a.wav", 0}, {22, 1, 0, "b.wav", 10000}, {23, 1, 127, "b.wav", 10000}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.track);
        const CTrack* t = song->GetTrack(w.track);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetPort(), engine->GetMidiPorts().AudioChannelToPort(w.output));
        EXPECT_EQ(t->GetPan(), w.pan);
        ASSERT_NE(Mixed(w.track), nullptr);
        Sh("sox -D '" + File(w.wave) + "' -e float -b 32 '" + File("one.wav") + "' pad 0 " + std::to_string(w.pad) + "s");
        EXPECT_LE(Steps(Mixed(w.track), File("one.wav")), 1.0);
    }
    EXPECT_EQ(song->GetTrack(24), nullptr);
    std::string error;
    CCmdAudMixdown refused;
    EXPECT_FALSE(refused.SetOption("track", "0", error));
    EXPECT_EQ(error, "track: 1 to 256");
}

TEST_F(AudioMixdown, CancelLeavesMixingDisabledOnEveryOutput)
{
    Track(0, File("a.wav"), 0, 64, 127);
    Track(1, File("b.wav"), 1, 64, 127);
    // The dialog's Start enabled every output, then the user cancelled.
    InstallCommandDialog(CCmdAudMixdown::kCommandId, [](CCommand& c, CSelection* selection) {
        auto& mixdown = static_cast<CCmdAudMixdown&>(c);
        EXPECT_FALSE(mixdown.IsOffline()); // the virtual core's outputs mix in real time
        mixdown.m_eachOutput.m_value = 1;
        EXPECT_TRUE(mixdown.EnableMixing(selection->GetSong()));
        return false;
    });
    const int steps = doc->GetUndoHistory().GetCursor();
    doc->RunCommand(new CCmdAudMixdown);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
    for (int output : {0, 1}) {
        CAudEvent* sides[2] = {nullptr, nullptr};
        EXPECT_TRUE(engine->GetAudioChannels().GetMixdownEvents(output, &sides[0], &sides[1]));
        EXPECT_TRUE(!sides[0] && !sides[1]) << "output " << output << " still mixing";
    }
}

TEST_F(AudioMixdown, ACrossfadeThenAnOfflineMixEqualsSoxMixOfTheInputsFadedBySox)
{
    // a (30000 samples) at 0 and b (20000) from 24000 on one centred track: they overlap over
    // [24000, 30000), where the crossfade fades a out and b in, straight.
    constexpr int64_t kStart = 24000, kOverlap = 30000 - kStart;
    const int64_t perTick = song->TicksToSamples(1);
    ASSERT_EQ(kStart % perTick, 0) << "b must start on a tick";
    Track(0, File("a.wav"), 0, 64, 100);
    CStream* clip = song->GetTrack(0)->GetStreams().GetAt(0);
    CAudEvent* b = CAudEvent::Create();
    ASSERT_TRUE(b->ImportRiffWave(song->GetAudDocument(), File("b.wav").c_str()));
    CEvent e;
    e.InitAudio(b);
    e.SetTime(int32_t(kStart / perTick));
    ASSERT_TRUE(clip->InsertEvents(1, e, 1));
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectTrack(0, true);
    sel->SelectEvent(clip, 0);
    sel->SelectEvent(clip, 1);
    sel->SetSampleRange(0, 100000);
    RememberedFadeType(true) = 3; // the straight crossfade
    InstallCommandDialog(CCmdAudXFade::kCommandId, [](CCommand&, CSelection*) { return true; });
    const int steps = doc->GetUndoHistory().GetCursor();
    doc->RunCommand(new CCmdAudXFade);
    ASSERT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1) << "no crossfade";

    sel->SelectNone();
    ASSERT_TRUE(Offline({{"track", "5"}}));
    Sh("sox -D '" + File("a.wav") + "' '" + File("a-out.wav") + "' fade t 0 30000s " + std::to_string(kOverlap) + "s");
    Sh("sox -D '" + File("b.wav") + "' '" + File("b-in.wav") + "' fade t " + std::to_string(kOverlap) + "s pad " +
       std::to_string(kStart) + "s");
    const std::string reference = SoxMix(File("a-out.wav"), File("b-in.wav"), 100, "faded.wav");
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const CAudEvent* mixed = Mixed(4 + j);
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(mixed->GetDuration(), kStart + 20000);
        EXPECT_LE(Steps(mixed, reference), 2.0);
    }
}
