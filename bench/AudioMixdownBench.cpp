// Mixdown Audio offline, as a script runs it through the song document: eight tracks of
// 10-minute stereo 48 kHz float clips on one output of the virtual core, mixed onto two new
// tracks (goal: at least as fast as sox -m of the same eight files, measured alongside).
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudMixdown.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/edits/EngineEditTransport.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "ChildCost.h"
#include "TenMinuteWave.h"
#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kMixTracks = 8;

// The eight files, each a pair of sines of its own, and a store folder; made once for the run.
struct MixFiles {
    std::string root, store, home;
    std::vector<std::string> sources;
    MixFiles()
    {
        root = (std::filesystem::temp_directory_path() / "hd-audio-mixdown-bench").string();
        std::filesystem::remove_all(root);
        store = root + "/store";
        home = root + "/home";
        std::filesystem::create_directories(store);
        std::filesystem::create_directories(home);
        for (int i = 0; i < kMixTracks; ++i) {
            sources.push_back(root + "/track" + std::to_string(i) + ".wav");
            WriteTenMinuteWave(sources.back(), 220 + 55 * i, 0.1, 330 + 40 * i, 0.1);
        }
    }
    ~MixFiles() { std::filesystem::remove_all(root); }
};

MixFiles& MixFilesOnce()
{
    static MixFiles f;
    return f;
}

// The virtual core with two audio outputs, its edit transport, and the eight files as the clips
// of tracks 1..8 on output 0.
struct MixSession {
    std::unique_ptr<CEngine> engine;
    std::unique_ptr<CEngineEditTransport> transport;
    std::unique_ptr<CTunemillDoc> doc;
    std::set<std::filesystem::path> kept;
    bool ok = false;
    MixSession()
    {
        MixFiles& f = MixFilesOnce();
        setenv("HEARTHDESK_HOME", f.home.c_str(), 1);
        std::ofstream(f.home + "/RODOVI.INI")
            << "[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=2\nAudioInputs=0\n";
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        engine = std::make_unique<CEngine>();
        if (engine->Open("virtual") != CEngine::openOk)
            return;
        CAudStore::SetFolder(f.store);
        transport = std::make_unique<CEngineEditTransport>(*engine);
        IEditTransport::Install(transport.get());
        doc = std::make_unique<CTunemillDoc>();
        CSeq* song = doc->GetSong();
        song->GetAudDocument()->SetSampleRate(kTenMinuteRate);
        for (int i = 0; i < kMixTracks; ++i) {
            CTrack* track = CTrack::Create(song, i);
            track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
            CStream* clip = CStream::Create(track, 4, true);
            CAudEvent* a = CAudEvent::Create();
            if (!a->ImportRiffWave(song->GetAudDocument(), f.sources[static_cast<size_t>(i)].c_str()))
                return;
            CEvent e;
            e.InitAudio(a);
            e.SetTime(0);
            clip->InsertEvents(0, e, 1);
        }
        for (const auto& e : std::filesystem::directory_iterator(f.store))
            kept.insert(e.path());
        ok = true;
    }
    ~MixSession()
    {
        if (engine)
            engine->SetPlaySong(nullptr);
        doc.reset();
        if (transport)
            IEditTransport::Install(nullptr);
        transport.reset();
        if (engine)
            engine->Close();
    }
    void DropNew()
    {
        for (const auto& e : std::filesystem::directory_iterator(MixFilesOnce().store))
            if (!kept.count(e.path()))
                std::filesystem::remove(e.path());
    }
};

void BM_OfflineMixdown8Tracks10Minutes(benchmark::State& state)
{
    MixSession session;
    if (!session.ok) {
        SkipRun(state, "the session did not open");
        return;
    }
    CUndoHistory& history = session.doc->GetUndoHistory();
    for (auto _ : state) {
        auto* command = new CCmdAudMixdown;
        std::string error;
        if (!command->SetOption("track", "9", error) || !command->Do(session.doc->GetSelection()) ||
            !history.Push(command)) {
            delete command;
            state.SkipWithError("the mixdown failed");
            break;
        }
        state.PauseTiming();
        history.Undo();
        history.Clear();
        session.DropNew();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OfflineMixdown8Tracks10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The goal's measure: sox mixing the same eight files into one.
void BM_SoxMix8Files10Minutes(benchmark::State& state)
{
    MixFiles& f = MixFilesOnce();
    std::string command = "sox -m";
    for (const std::string& s : f.sources)
        command += " '" + s + "'";
    command += " '" + f.root + "/sox-mix.wav'";
    RunChildBenchmark(state, command, "sox failed");
}
BENCHMARK(BM_SoxMix8Files10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
