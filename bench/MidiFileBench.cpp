// Reading and writing Standard MIDI Files of a large song: 16 tracks, 200 000 notes and 25 000
// controllers. Goals: reading at most 150 ms of processor time and 8 MB of memory growth,
// writing format 1 or format 0 at most 100 ms each. The disk cases open and save the file as a
// document does; the native project file of the same song is measured against them.
#include "BigSong.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SmfReader.h"
#include "song/SmfWriter.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kTracks = kBigSongTracks;
constexpr int kNotes = kBigSongNotes;
constexpr int kControllers = kBigSongControllers;

const std::vector<uint8_t>& BigFile() { return BigSongSmf(); }

// Resident memory of the process in MB: event storage is mapped directly, outside malloc's
// counts, so the benchmark watches the process instead. Peak from the kernel's high-water mark.
double StatusFieldMB(const char* field)
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0)
                kb = std::atof(line + n + 1);
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Gives freed memory back and restarts the high-water mark, so the next reading starts clean.
void ResetMemoryWatch()
{
    malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void BM_ReadSmf(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    const std::vector<uint8_t>& file = BigFile();
    double retained = 0, peak = 0;
    for (auto _ : state) {
        // Through the file interface, as a document opens it (the reader's copy of the file counts).
        state.PauseTiming();
        CMemFile in(file);
        ResetMemoryWatch();
        const double before = StatusFieldMB("VmRSS:");
        state.ResumeTiming();
        CSeq* song = CSeq::Create();
        int status = sfsSuccess;
        ReadSmf(in, song, status);
        state.PauseTiming();
        retained = std::max(retained, StatusFieldMB("VmRSS:") - before);
        peak = std::max(peak, StatusFieldMB("VmHWM:") - before);
        if (status != sfsSuccess)
            state.SkipWithError("read failed");
        CSeq::Destroy(song);
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = retained;
    state.counters["rss_peak_growth_MB"] = peak;
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * (kNotes + kControllers));
}
BENCHMARK(BM_ReadSmf)->Unit(benchmark::kMillisecond);

void BM_WriteSmf(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    const std::vector<uint8_t>& file = BigFile();
    CSeq* song = CSeq::Create();
    int status = sfsSuccess;
    ReadSmfBytes(file.data(), file.size(), song, status);
    const int format = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        WriteSmfBytes(song, format, false, out, status);
        if (status != sfsSuccess)
            state.SkipWithError("write failed");
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * (kNotes + kControllers));
    CSeq::Destroy(song);
}
BENCHMARK(BM_WriteSmf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The file on disk through the loader a document uses.
void BM_LoadSmfFromDisk(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    const std::string path = BenchFilePath("big.mid");
    const std::vector<uint8_t>& file = BigFile();
    if (!WriteWholeFileSafely(path, file.data(), file.size())) {
        SkipRun(state, "cannot write the file");
        return;
    }
    for (auto _ : state) {
        CSeq* song = CSeq::Create();
        if (LoadSongFromPath(song, path) != sfsSuccess)
            state.SkipWithError("load failed");
        CSeq::Destroy(song);
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * (kNotes + kControllers));
}
BENCHMARK(BM_LoadSmfFromDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Format 1 through the safe save (temporary file, sync, rename) a document uses.
void BM_SaveSmfToDisk(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    const std::vector<uint8_t>& file = BigFile();
    CSeq* song = CSeq::Create();
    int status = sfsSuccess;
    ReadSmfBytes(file.data(), file.size(), song, status);
    song->SetFileKind(CSeq::Smf1);
    const std::string path = BenchFilePath("saved.mid");
    for (auto _ : state) {
        if (SaveSongToPath(song, path) != sfsSuccess)
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * (kNotes + kControllers));
    CSeq::Destroy(song);
}
BENCHMARK(BM_SaveSmfToDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
