// Quantize figures: quantize and groove quantize of every event of the large MIDI file, loaded
// from disk through the real loader into a song document, the commands run through the document
// as scripts run them; the groove comes from a groove file on disk. Each run is undone untimed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "BigSong.h"
#include "document/TunemillDoc.h"
#include "settings/UserPath.h"
#include "editing/CmdGrooveQuantize.h"
#include "editing/CmdQuantize.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SysxBankHost.h"

#include "BenchSkip.h"

namespace {

std::unique_ptr<CTunemillDoc> LoadBigSong()
{
    static const std::string path = [] {
        std::string p = BenchFilePath("quantize-big.mid");
        const std::vector<uint8_t>& bytes = BigSongSmf();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    CSysxBankHost::InstallIfNone();
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    CSeq* song = CSeq::Create();
    LoadSongFromPath(song, path);
    doc->ReplaceSong(song);
    doc->GetSelection()->SelectAll();
    return doc;
}

void RunAndUndo(benchmark::State& state, CTunemillDoc& doc, CCommand* (*make)(), const std::vector<std::string>& args)
{
    for (auto _ : state) {
        std::string error;
        if (!doc.RunCommandFromKsp(make(), args, error))
            state.SkipWithError("the command did not run");
        state.PauseTiming();
        doc.GetUndoHistory().Undo();
        doc.GetUndoHistory().Clear();
        state.ResumeTiming();
    }
    state.counters["events"] = kBigSongNotes + kBigSongControllers;
}

void BM_QuantizeWholeSong(benchmark::State& state)
{
    auto doc = LoadBigSong();
    RunAndUndo(state, *doc, [] () -> CCommand* { return new CCmdQuantize; }, {"37", "100", "1", "1", "60", "100", "0", "0"});
}
BENCHMARK(BM_QuantizeWholeSong)->Unit(benchmark::kMillisecond);

void BM_GrooveQuantizeWholeSong(benchmark::State& state)
{
    auto doc = LoadBigSong();
    // Sixteen uneven sixteenths over one measure, read from disk by every run.
    GroovePatternPtr p = NewGroovePattern(480, 16, 16, 17, "bench", nullptr);
    for (uint32_t i = 0; i < 17; ++i)
        p->steps[i].delta = i == 0 ? 7 : i == 16 ? 113 : 120;
    std::string folder = BenchFilePath("grooves");
    std::string mkdir = "mkdir -p " + folder;
    if (std::system(mkdir.c_str()) != 0 || !GetGrooveFolder().SetPath(folder)
        || !WriteGroovePattern(folder + "/bench.grv", *p, true)) {
        SkipRun(state, "cannot write the groove file");
        return;
    }
    RunAndUndo(state, *doc, [] () -> CCommand* { return new CCmdGrooveQuantize; },
               {"120", "100", "100", "100", "100", "2", "bench", "bench", "1"});
}
BENCHMARK(BM_GrooveQuantizeWholeSong)->Unit(benchmark::kMillisecond);

} // namespace
