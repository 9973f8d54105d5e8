// Reading and writing Standard MIDI Files of a large song: 16 tracks, 200 000 notes and 25 000
// controllers. Goals: reading at most 150 ms of processor time and 8 MB of memory growth,
// writing format 1 or format 0 at most 100 ms each.
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SmfReader.h"
#include "song/SmfWriter.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cstdint>
#include <vector>

namespace {

constexpr int kTracks = 16;
constexpr int kNotes = 200000;
constexpr int kControllers = 25000;

void VarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7)
        buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

// A format-1 file as another program would write it: a conductor chunk, then per track a name,
// a program change and notes with overlapping note-offs and controllers, in running status.
const std::vector<uint8_t>& BigFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks + 1, 0x01, 0xE0};
        auto chunk = [&](const std::vector<uint8_t>& body) {
            f.insert(f.end(), {'M', 'T', 'r', 'k'});
            uint32_t n = static_cast<uint32_t>(body.size());
            f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
            f.insert(f.end(), body.begin(), body.end());
        };
        chunk({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x2F, 0});
        for (int t = 0; t < kTracks; ++t) {
            std::vector<uint8_t> b = {0, 0xFF, 0x03, 1, static_cast<uint8_t>('A' + t), 0,
                                      static_cast<uint8_t>(0xC0 | t), static_cast<uint8_t>(t)};
            const int notes = kNotes / kTracks;
            const int controllers = kControllers / kTracks;
            // Each step: a note-on, then the note-off of the note two steps back.
            for (int i = 0; i < notes; ++i) {
                VarLen(b, i == 0 ? 0 : 120);
                b.push_back(static_cast<uint8_t>(0x90 | t));
                b.push_back(static_cast<uint8_t>(36 + i % 48));
                b.push_back(static_cast<uint8_t>(40 + i % 80));
                if (i >= 2) {
                    VarLen(b, 0);
                    b.push_back(static_cast<uint8_t>(36 + (i - 2) % 48));
                    b.push_back(0);
                }
                if (i % (notes / controllers) == 0) {
                    VarLen(b, 10);
                    b.push_back(static_cast<uint8_t>(0xB0 | t));
                    b.push_back(1);
                    b.push_back(static_cast<uint8_t>(i % 128));
                }
            }
            VarLen(b, 240);
            b.insert(b.end(), {static_cast<uint8_t>(0x80 | t), static_cast<uint8_t>(36 + (notes - 2) % 48), 0});
            b.insert(b.end(), {0, static_cast<uint8_t>(36 + (notes - 1) % 48), 0});
            b.insert(b.end(), {0, 0xFF, 0x2F, 0});
            chunk(b);
        }
        return f;
    }();
    return file;
}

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

} // namespace
