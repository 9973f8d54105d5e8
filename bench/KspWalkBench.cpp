// The forEachEvent walk on large songs: a transposition of every note of the big song (copies,
// body and swap) beside python3-mido doing the same to the same file; deleting every other event
// of a clip of a million; and ten thousand inserts outside a body, each its own undo step.
#include "BigSong.h"

#include "ksp/KspRun.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Times whole KspRun calls and leaves a label or counter beside each time to show what the program
// did. The two walking cases call SelectAll before every run, while the inserting case makes no
// selection and loops inside the program itself. The big song goes through a file on disk, so the
// document and the mido script start from the same bytes. The transposing case keeps one document
// and undoes each pass; the other two build a new document for each pass.
std::unique_ptr<CTunemillDoc> BigSongDocument(const std::string& path)
{
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    CSeq* song = CSeq::Create();
    LoadSongFromPath(song, path);
    doc->ReplaceSong(song);
    return doc;
}

// Seconds python3-mido takes to read the file, raise every note by 12 and write it back.
double MidoTransposeSeconds(const std::string& in)
{
    const std::string script = BenchFilePath("transpose.py"), out = BenchFilePath("transposed.mid");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before python3 opens it. The script caps keys at 127, the highest MIDI key: 110
    // becomes 122, but 120 becomes 127 and not 132.
    std::ofstream(script) << "import sys, mido\n"
                             "m = mido.MidiFile(sys.argv[1])\n"
                             "for t in m.tracks:\n"
                             "    for e in t:\n"
                             "        if e.type in ('note_on', 'note_off'):\n"
                             "            e.note = min(127, e.note + 12)\n"
                             "m.save(sys.argv[2])\n";
    auto start = std::chrono::steady_clock::now();
    // The time includes starting the interpreter and importing mido. A non-zero exit status gives
    // -1, which then shows up as the counter's value.
    if (std::system(("/usr/bin/python3 " + script + " " + in + " " + out).c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_KspWalkTransposeBigSong(benchmark::State& state)
{
    UseBenchHome();
    const std::string path = WriteBenchFile("ksp-big.mid", BigSongSmf());
    auto doc = BigSongDocument(path);
    char out[64];
    const std::string program = "(beep)\n(if (== Event.Kind NOTE) (+= Note.Key 12))\n(beep)\n";
    for (auto _ : state) {
        doc->GetSelection()->SelectAll();
        KspRun(doc.get(), program.c_str(), out, sizeof out, nullptr, nullptr);
        state.PauseTiming();
        // A single Undo has to take back the whole run. If part of it stayed, a key of 60 would
        // start the next pass at 72.
        doc->GetUndoHistory().Undo();  // the next pass transposes the same keys
        state.ResumeTiming();
    }
    state.SetLabel(out);
    // Runs once, after the timed loop. The transpositions above changed only the document in
    // memory, so mido still reads the file as first written.
    state.counters["mido s"] = MidoTransposeSeconds(path);
}
BENCHMARK(BM_KspWalkTransposeBigSong)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KspWalkDeleteEveryOtherEvent(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CTunemillDoc doc(4);
        CStream* clip = CStream::Create(CTrack::Create(doc.GetSong(), 0), count, true);
        for (int i = 0; i < count; ++i) {
            CEvent note;
            // One note per tick, in rising order, so the parity of the time alternates from each
            // event to the next.
            note.Init(CEvent::Note, i);
            clip->AppendEvent(note);
        }
        doc.GetSelection()->SelectAll();
        char out[64];
        state.ResumeTiming();
        // Even ticks go and odd ones stay: of ticks 0 to 999999, 500000 notes should be left.
        KspRun(&doc, "(beep)\n(if (== (% Event.Time 2) 0) (delete))\n(beep)\n", out, sizeof out, nullptr, nullptr);
        state.PauseTiming();
        left = doc.GetSong()->GetTrack(0)->GetStreams()[0]->GetEventCount();
        state.ResumeTiming();
    }
    state.counters["events left"] = left;
}
BENCHMARK(BM_KspWalkDeleteEveryOtherEvent)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_KspInsertOutsideBody(benchmark::State& state)
{
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new document each pass keeps the steps of earlier passes out of the count read below.
        CTunemillDoc doc(CUndoHistory::kDefaultMaximum);
        char out[64];
        state.ResumeTiming();
        // The notes land at ticks 0, 10, 20 and so on up to 99990, in time order.
        KspRun(&doc, "(do (long i 0) (while (< i 10000) (do (insert (* i 10) 0 NOTE 60 100 10) (++ i))) i)", out,
               sizeof out, nullptr, nullptr);
        state.PauseTiming();
        steps = doc.GetUndoHistory().GetCount();
        state.ResumeTiming();
    }
    state.counters["history steps"] = steps;
}
BENCHMARK(BM_KspInsertOutsideBody)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
