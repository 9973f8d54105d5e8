// The audio command benchmarks' document and runner: a wave file as the one clip of track 1, its
// event selected over its whole length, and a command run on it as a script runs it, each run
// undone outside the timing.
#pragma once

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/Command.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "BenchSkip.h"
#include "ChildCost.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Null when the file does not import.
inline std::unique_ptr<CTunemillDoc> AudioClipDocument(const std::string& wave, int rate)
{
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    CSeq* song = CSeq::Create();
    song->GetAudDocument()->SetSampleRate(rate);
    doc->ReplaceSong(song);
    CAudEvent* audio = CAudEvent::Create();
    if (!audio->ImportRiffWave(song->GetAudDocument(), wave.c_str()))
        return nullptr;
    CStream* clip = CStream::Create(CTrack::Create(song, 0), 4, true);
    CEvent e;
    e.InitAudio(audio);
    e.SetTime(0);
    clip->AppendEvent(e);
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectNone();
    sel->SelectTrack(0, true);
    sel->SelectEvent(clip, 0);
    sel->SetSampleRange(0, audio->GetDuration());
    return doc;
}

// Each iteration runs a new command from make with the arguments; its Undo, and then, outside
// the timing, whatever cleans up after one run. The command's CPU (the process's, every thread's)
// is "cpu_s" per iteration, as the outside programs measured beside it report theirs.
inline void RunAudioCommandUndone(benchmark::State& state, CTunemillDoc* doc, const std::function<CCommand*()>& make,
                                  const std::vector<std::string>& args, const std::function<void()>& after = {})
{
    if (!doc) {
        SkipRun(state, "import failed");
        return;
    }
    CUndoHistory& history = doc->GetUndoHistory();
    double cpu = 0;
    for (auto _ : state) {
        std::string error;
        const double before = SelfCpuSeconds();
        if (!doc->RunCommandFromKsp(make(), args, error)) {
            state.SkipWithError(("the command failed: " + error).c_str());
            break;
        }
        cpu += SelfCpuSeconds() - before;
        state.PauseTiming();
        history.Undo();
        history.Clear();
        if (after)
            after();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        state.counters["cpu_s"] = cpu / double(state.iterations());
}
