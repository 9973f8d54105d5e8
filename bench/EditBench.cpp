// Editing figures: duplicate-and-swap of a 16-track, 200 000-event song for a command that touches
// one clip, its undo and redo, and the memory a full history of such steps holds. The song is
// saved to disk and loaded through the real loader into a song document; the command runs
// through the document.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "document/TunemillDoc.h"
#include "editing/Command.h"
#include "editing/TrkEvtSelection.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SeqHeap.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

namespace {

// Times one velocity edit through the document, its undo and redo, and the filling of the undo
// history, and counts the bytes these steps leave allocated. The benchmarks share one song file,
// built on first use and removed at process exit, but load their own documents from it, so an edit
// does not carry over. A clip is selected before the first command, and the commands work on that
// selection. Loading, clearing and tearing down stay outside the timed stretches.
constexpr int kTracks = 16;
constexpr int kClipsPerTrack = 10;
constexpr int kEvents = 200000;

// Raises the velocity of every selected event by one.
class CVelocityCommand : public CCommand, IForEachEvent {
public:
    int GetCommandId() override { return ID_EDIT_SCALE_VELOCITY; }
    bool Apply(CSelection* working) override { return working->ForEachEvent(this, false); }
    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        CEvent e;
        clip->GetEvent(e, index);
        // Wraps within 1 to 127, so repeated runs keep changing the event: 64 becomes 65, and 127
        // becomes 127 % 127 + 1 = 1, not 0.
        e.SetVelocity(e.GetVelocity() % 127 + 1);
        clip->SetEvent(index, e);
        return walkNext;
    }
};

struct TempSong {
    std::string path;
    // The one instance is a function static, so this runs at process exit; an empty path means no
    // song was built.
    ~TempSong()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

const std::string& SongPath()
{
    static TempSong temp;
    std::string& path = temp.path;
    if (!path.empty())
        return path;
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    const int perClip = kEvents / (kTracks * kClipsPerTrack);
    for (int t = 0; t < kTracks; ++t) {
        CTrack* track = CTrack::Create(song, t);
        for (int c = 0; c < kClipsPerTrack; ++c) {
            CStream* clip = CStream::Create(track, perClip, true);
            for (int i = 0; i < perClip; ++i) {
                CEvent e;
                // A clip holds 200000 / (16 * 10) = 1250 events and times run on across a track's
                // clips, so clip 5 starts at 5 * 1250 * 30 = 187500. The duration of 20 is shorter
                // than the step of 30, so notes do not overlap.
                e.Init(CEvent::Note, (c * perClip + i) * 30);
                e.SetKey(36 + i % 48);
                e.SetVelocity(64);
                e.SetDuration(20);
                clip->AppendEvent(e);
            }
        }
    }
    song->SetFileKind(CSeq::ProjectFile);
    path = "/tmp/hd-editbench-" + std::to_string(getpid()) + ".sqp";
    if (SaveSongToPath(song, path) != sfsSuccess)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    CSeq::Destroy(song);
    return path;
}

std::unique_ptr<CTunemillDoc> LoadDocument()
{
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    CSeq* song = CSeq::Create();
    LoadSongFromPath(song, SongPath());
    doc->ReplaceSong(song);
    return doc;
}

// The clip the edit touches: the middle clip of track 7.
CStream* SelectOneClip(CTunemillDoc& doc)
{
    CStream* clip = doc.GetSong()->GetTrack(7)->GetStreams().GetAt(kClipsPerTrack / 2);
    doc.GetSelection()->SelectNone();
    doc.GetSelection()->SelectStream(clip);
    return clip;
}

int64_t HeapBytes()
{
    // Large blocks that malloc takes straight from mmap are not in uordblks, so hblkhd is added.
    struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int64_t EventBytes()
{
    return static_cast<int64_t>(SeqHeapBytesInUse(ESeqHeap::Events));
}

void BM_DupeAndSwapOneClip(benchmark::State& state)
{
    auto doc = LoadDocument();
    SelectOneClip(*doc);
    // One step is measured before the loop. Clearing the history afterwards lets the timed
    // commands start from an empty one.
    int64_t heapBefore = HeapBytes(), eventsBefore = EventBytes();
    doc->RunCommand(new CVelocityCommand);
    state.counters["step_heap_bytes"] = static_cast<double>(HeapBytes() - heapBefore);
    state.counters["step_event_bytes"] = static_cast<double>(EventBytes() - eventsBefore);
    doc->GetUndoHistory().Clear();
    for (auto _ : state) {
        doc->RunCommand(new CVelocityCommand);
        state.PauseTiming();
        doc->GetUndoHistory().Clear();
        state.ResumeTiming();
    }
    state.counters["song_event_bytes"] = static_cast<double>(EventBytes());
}
BENCHMARK(BM_DupeAndSwapOneClip)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoOneClip(benchmark::State& state)
{
    auto doc = LoadDocument();
    SelectOneClip(*doc);
    doc->RunCommand(new CVelocityCommand);
    CUndoHistory& history = doc->GetUndoHistory();
    for (auto _ : state) {
        // The pair ends in the state it began in, so one command serves any number of iterations.
        history.Undo();
        history.Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedoOneClip)->Unit(benchmark::kMicrosecond);

void BM_History128Steps(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = LoadDocument();
        SelectOneClip(*doc);
        int64_t heapBefore = HeapBytes(), eventsBefore = EventBytes();
        state.ResumeTiming();
        for (int i = 0; i < CUndoHistory::kDefaultMaximum; ++i)
            doc->RunCommand(new CVelocityCommand);
        state.PauseTiming();
        // Each iteration overwrites the counters, so the last one's figures are reported. They are
        // read while the document still holds its history.
        state.counters["history_steps"] = doc->GetUndoHistory().GetCount();
        state.counters["history_heap_bytes"] = static_cast<double>(HeapBytes() - heapBefore);
        state.counters["history_event_bytes"] = static_cast<double>(EventBytes() - eventsBefore);
        doc.reset();
        // The library expects a running timer when an iteration ends.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_History128Steps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
