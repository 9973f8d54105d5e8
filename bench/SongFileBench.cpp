// Loading and saving native project files of a large song: one allocation and one sort per clip.
// The disk cases take the song of the MIDI file benchmarks (16 tracks, 200 000 notes) through the
// loader and the safe save a document uses; goal: each at most the MIDI file's figures.
#include "BigSong.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SmfReader.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Tracks of notes, controllers and RPNs; events per track as given.
CSeq* MakeSong(int tracks, int eventsPerTrack)
{
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    for (int t = 1; t <= tracks; ++t) {
        CTrack* track = CTrack::Create(song, t);
        CStream* clip = CStream::Create(track, eventsPerTrack, true);
        for (int i = 0; i < eventsPerTrack; ++i) {
            CEvent e;
            // The test for 9 must come first, because 9 % 5 is 4 too. Of every ten events the one
            // at 9 is an RPN, the one at 4 a controller and the other eight are notes.
            int kind = i % 10 == 9 ? CEvent::Rpn : i % 5 == 4 ? CEvent::Control : CEvent::Note;
            e.Init(kind, i * 30);
            // Tracks count from 1, so with 16 tracks the channels run 1 to 15 and the last track
            // gets 0.
            e.SetChannel(t % 16);
            if (kind == CEvent::Note) {
                // Keys stay within 36 to 95 and velocities within 64 to 126, so no note has
                // velocity 0. For i = 100 the key is 76 and the velocity 101.
                e.SetKey(36 + i % 60);
                e.SetVelocity(64 + i % 63);
            } else {
                e.SetParamNumber(kind == CEvent::Rpn ? 0 : 7);
                e.SetParamValue(kind == CEvent::Rpn ? 256 : i % 128, 0);
            }
            // Inserting at the current count puts each event last, which keeps time order since
            // times rise by 30.
            clip->InsertEvents(clip->GetEventCount(), e, 1);
        }
    }
    // The caller owns the song and must pass it to CSeq::Destroy.
    return song;
}

// The kind is set on the caller's song and stays there after the call. The bytes come back as a
// vector of their own, so they outlive the memory file.
std::vector<uint8_t> Saved(CSeq* song, int kind)
{
    song->SetFileKind(kind);
    CMemFile file;
    SaveSong(song, file);
    return file.Data();
}

void BM_SaveNative(benchmark::State& state)
{
    CSeq* song = MakeSong(16, static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out = Saved(song, CSeq::ProjectFile);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // bytes is the size of the last save and stands for every pass, as each one saves the same
    // song.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * 16 * state.range(0));
    CSeq::Destroy(song);
}
// The argument is events per track: 16 000 and 320 000 events in all.
BENCHMARK(BM_SaveNative)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadNative(benchmark::State& state)
{
    CSeq* song = MakeSong(16, static_cast<int>(state.range(0)));
    std::vector<uint8_t> image = Saved(song, CSeq::ProjectFile);
    // Only the saved image is needed from here on, so the source song is gone before the timing
    // starts.
    CSeq::Destroy(song);
    for (auto _ : state) {
        CSeq* loaded = CSeq::Create();
        CMemFile file(image);
        // SkipWithError does not leave the loop body, so the song of a failed load still reaches
        // the Destroy below. Creating and destroying the song count towards the time.
        if (LoadSong(loaded, file, nullptr) != sfsSuccess)
            state.SkipWithError("load failed");
        CSeq::Destroy(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
    state.SetItemsProcessed(state.iterations() * 16 * state.range(0));
}
BENCHMARK(BM_LoadNative)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SaveOlderVersion(benchmark::State& state)
{
    CSeq* song = MakeSong(16, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> out = Saved(song, CSeq::OldProjectFile);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 16 * state.range(0));
    CSeq::Destroy(song);
}
// Same song as BM_SaveNative with 20000, so the two times compare the file kinds directly.
BENCHMARK(BM_SaveOlderVersion)->Arg(20000)->Unit(benchmark::kMillisecond);

// The MIDI benchmarks' song as the reader gives it, to be saved as a project.
CSeq* BigSong()
{
    CSysxBankHost::InstallIfNone();
    const std::vector<uint8_t>& smf = BigSongSmf();
    CSeq* song = CSeq::Create();
    int status = sfsSuccess;
    ReadSmfBytes(smf.data(), smf.size(), song, status);
    // SaveSongToPath is given no kind, so the song must carry it before it is saved. The caller
    // destroys the song.
    song->SetFileKind(CSeq::ProjectFile);
    return song;
}

void BM_LoadNativeFromDisk(benchmark::State& state)
{
    const std::string path = BenchFilePath("big.sqp");
    CSeq* song = BigSong();
    const bool saved = SaveSongToPath(song, path) == sfsSuccess;
    // Destroyed before the result is looked at, so the early return leaks nothing.
    CSeq::Destroy(song);
    if (!saved) {
        SkipRun(state, "cannot write the file");
        return;
    }
    for (auto _ : state) {
        CSeq* loaded = CSeq::Create();
        if (LoadSongFromPath(loaded, path) != sfsSuccess)
            state.SkipWithError("load failed");
        CSeq::Destroy(loaded);
    }
    // Read back only to report the file's size, after the loop and so outside the timing.
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * (kBigSongNotes + kBigSongControllers));
}
// CPU time is summed over all threads of the process, while wall-clock time sets the number of
// iterations and the item rate.
BENCHMARK(BM_LoadNativeFromDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SaveNativeToDisk(benchmark::State& state)
{
    // Not the file BM_LoadNativeFromDisk uses. From the second pass on, each save meets the file
    // left by the one before.
    const std::string path = BenchFilePath("saved.sqp");
    CSeq* song = BigSong();
    for (auto _ : state) {
        if (SaveSongToPath(song, path) != sfsSuccess)
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * (kBigSongNotes + kBigSongControllers));
    CSeq::Destroy(song);
}
BENCHMARK(BM_SaveNativeToDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
