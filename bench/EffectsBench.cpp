// Offline effects through the document: a pass-through MIDI effect (the test plug-ins' "Octave Up"
// by 0) over 10 000 and 100 000 selected events (goal: n log n, not n squared), and swh-lv2's
// "Simple amplifier" at +6 dB in place over a 10-minute stereo 48 kHz float clip (goal: at least
// as fast as lv2apply on the same file, measured alongside; the peak memory is reported too).
#include "support/CommandLine.h"
#include "support/TestHome.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiFxRegistry.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"
#include "plugins/ScriptedEffect.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "TenMinuteWave.h"
#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace effectsbench {

// Times offline effects that RunScriptedEffect applies to a document's selection, with an external
// command as the yardstick for the audio one. The two in-process benchmarks build their input in a
// temporary home, point LV2_PATH at a chosen folder and refresh plug-in discovery before the first
// effect runs. That variable, the discovery result and the audio store's folder are process-wide,
// so a completed run resets what it set. Between iterations the undo history is emptied off the
// clock; the audio benchmark also undoes its edit and deletes the files it made.
constexpr const char* kAmpUri = "http://plugin.org.uk/swh-plugins/amp";

double PeakMegabytes()
{
    // Linux gives ru_maxrss in kilobytes. It is the process's high-water mark and does not fall,
    // so a difference of two readings shows just the growth past any earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_MidiEffectPassThrough(benchmark::State& state)
{
#ifdef HD_TEST_MFX
    TestHome home;
    std::filesystem::create_directories(home.File("mfx"));
    // The plug-in must be in the folder before the rescan, and LV2_PATH set before discovery is
    // reset, or the old state would be found.
    std::filesystem::copy_file(HD_TEST_MFX, home.File("mfx/hd_test_mfx.so"));
    setenv("LV2_PATH", home.Path().c_str(), 1);  // no audio plug-ins to read
    CMidiFxRegistry::Rescan();
    ResetPlugInDiscovery(true);
    const int count = static_cast<int>(state.range(0));
    CTunemillDoc doc(1);
    CSeq* song = CSeq::Create();
    doc.ReplaceSong(song);
    CStream* clip = CStream::Create(CTrack::Create(song, 1), 16, true);
    for (int i = 0; i < count; ++i) {
        CEvent e;
        // Events come in pairs on one time: i = 2 is a note at 60 and i = 3 a controller at 60. Of
        // 10000 events, 7500 are notes and 2500 controllers, so the effect's output has many ties
        // to keep in order.
        if (i % 4 == 3) {
            e.Init(CEvent::Control, (i / 2) * 60);  // equal times with the note before
            e.SetData1(7);
            e.SetData2(i % 128);
        } else {
            e.Init(CEvent::Note, (i / 2) * 60);
            e.SetKey(36 + i % 60);
            e.SetVelocity(100);
            e.SetDuration(50);
        }
        clip->AppendEvent(e);
    }
    doc.GetSelection()->SelectTrack(1, true);
    for (auto _ : state) {
        std::string error;
        if (!RunScriptedEffect(doc, false, "Octave Up", {{"Interval", "0"}}, error))
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        // The step is dropped without an undo: an interval of 0 leaves the pitches as they were,
        // so the next iteration meets the same load.
        doc.GetUndoHistory().Clear();
        state.ResumeTiming();
    }
    // Gives the library the n for its n log n fit over the two sizes.
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
    ResetPlugInDiscovery(true);
    unsetenv("LV2_PATH");
#else
    SkipRun(state, "the test MIDI-effect plug-ins are not built");
#endif
}
#ifdef HD_TEST_MFX
BENCHMARK(BM_MidiEffectPassThrough)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
#else
// Every run fails without the plug-ins, and the library crashes fitting a complexity to no runs.
BENCHMARK(BM_MidiEffectPassThrough)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

// A folder of links to swh-lv2's bundles and the LV2 core's; empty when swh-lv2 is missing.
std::string SwhFolder(const TestHome& home)
{
    const std::string folder = home.File("lv2");
    std::filesystem::create_directories(folder);
    int bundles = 0;
    for (const char* package : {"swh-lv2", "lv2-dev"}) {
        // The package's file list has one path a line. A missing package gives no lines, because
        // the error text is discarded, and so ends in an empty result.
        std::istringstream lines(ShellOutput(std::string("dpkg-query -L ") + package + " 2>/dev/null"));
        for (std::string line; std::getline(lines, line);) {
            const std::filesystem::path p(line);
            // Takes the bundle folders themselves: lv2/x.lv2 passes, while a file inside it fails
            // on its extension or its parent's name.
            if (p.extension() == ".lv2" && p.parent_path().filename() == "lv2" && std::filesystem::is_directory(p)) {
                std::error_code ec;
                std::filesystem::create_directory_symlink(p, folder + "/" + p.filename().string(), ec);
                // Just swh-lv2's bundles count, so the core's bundles alone still give an empty
                // result.
                bundles += package == std::string("swh-lv2");
            }
        }
    }
    return bundles ? folder : std::string();
}

struct AmpFiles {
    // Declared first because the constructor builds the other paths from it; it is also destroyed
    // last.
    TestHome home;
    std::string lv2, source, store;
    AmpFiles()
    {
        lv2 = SwhFolder(home);
        source = home.File("ten-minutes.wav");
        store = home.File("store");
        std::filesystem::create_directories(store);
        WriteTenMinuteWave(source, 440, 0.4, 1000, 0.25);
    }
    // Keep must hold paths as a directory_iterator over the store gives them, since they are
    // compared whole.
    void DropStoreFiles(const std::set<std::filesystem::path>& keep)
    {
        for (const auto& e : std::filesystem::directory_iterator(store))
            if (!keep.count(e.path()))
                std::filesystem::remove(e.path());
    }
};

void BM_AmplifierInPlace10Minutes(benchmark::State& state)
{
    AmpFiles f;
    if (f.lv2.empty()) {
        SkipRun(state, "swh-lv2 is not installed");
        return;
    }
    setenv("LV2_PATH", f.lv2.c_str(), 1);
    CLv2World::Reload();
    ResetPlugInDiscovery(true);
    // Set before the import, so that the files the import writes land in the folder that is
    // cleaned between iterations.
    CAudStore::SetFolder(f.store);
    CTunemillDoc doc(1);
    CSeq* song = CSeq::Create();
    song->GetAudDocument()->SetSampleRate(kTenMinuteRate);
    doc.ReplaceSong(song);
    CAudEvent* audio = CAudEvent::Create();
    if (!audio->ImportRiffWave(song->GetAudDocument(), f.source.c_str())) {
        SkipRun(state, "import failed");
        return;
    }
    CStream* clip = CStream::Create(CTrack::Create(song, 0), 4, true);
    song->GetTrack(0)->SetPort(-1);
    CEvent e;
    e.InitAudio(audio);
    clip->AppendEvent(e);
    CTrkEvtSelection* sel = doc.GetSelection();
    sel->SelectTrack(0, true);
    sel->SelectEvent(clip, 0);
    // Covers the whole clip, so all ten minutes are processed.
    sel->SetSampleRange(0, audio->GetDuration());
    // What the store holds after the import is the source audio and must survive; later files come
    // from the effect.
    std::set<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(f.store))
        kept.insert(entry.path());
    // Read after the import, so that the import's own peak is part of the baseline.
    const double before = PeakMegabytes();
    for (auto _ : state) {
        std::string error;
        if (!RunScriptedEffect(doc, true, kAmpUri, {{"gain", "6"}}, error))
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        // The order matters: undo needs the step that Clear drops, and the effect's files go last,
        // when neither song nor history should need them. Without the undo the gain would add up,
        // to +18 dB in the third iteration.
        doc.GetUndoHistory().Undo();
        doc.GetUndoHistory().Clear();
        f.DropStoreFiles(kept);
        state.ResumeTiming();
    }
    state.counters["peak_MB_growth"] = PeakMegabytes() - before;
    CAudStore::SetFolder("");
    ResetPlugInDiscovery(true);
    unsetenv("LV2_PATH");
}
// Wall-clock time, as for lv2apply below, whose work is done in child processes that this
// process's CPU time does not include.
BENCHMARK(BM_AmplifierInPlace10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The goal's measure: lilv's lv2apply on the same audio. It maps a file's channels onto the
// plug-in's inputs, so the mono amplifier runs on each side's file (split once, beforehand).
void BM_Lv2applyAmplifier10Minutes(benchmark::State& state)
{
    AmpFiles f;
    if (f.lv2.empty()) {
        SkipRun(state, "swh-lv2 is not installed");
        return;
    }
    std::string command;
    for (const char* side : {"1", "2"}) {
        const std::string in = f.home.File(std::string("side") + side + ".wav");
        if (std::system(("sox '" + f.source + "' '" + in + "' remix " + side).c_str()) != 0) {
            SkipRun(state, "sox failed");
            return;
        }
        // The two sides run one after the other, and && makes a failure of either one the
        // command's exit status. LV2_PATH is set for the child alone. The output goes to separate
        // files, so repeated iterations read unchanged input.
        command += (command.empty() ? "" : " && ") + std::string("LV2_PATH='") + f.lv2 + "' lv2apply -i '" + in +
                   "' -o '" + f.home.File(std::string("out") + side + ".wav") + "' -c gain 6 " + kAmpUri + " >/dev/null 2>&1";
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("lv2apply failed");
}
BENCHMARK(BM_Lv2applyAmplifier10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace effectsbench
