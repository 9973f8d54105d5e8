// Song-model figures: memory per event, appending, merging random events, sorting with an observer,
// and walking many clips with the song iterator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqHeap.h"
#include "song/SongIterator.h"
#include "song/Stream.h"
#include "song/StreamImp.h"
#include "song/Track.h"

namespace {

// The parity of i picks the kind, so a run of consecutive i gives half notes and half controllers.
// The mask keeps the key or the controller's value within 0 to 127: i = 300 gives a Control event
// with data 7 and 44, i = 301 a note with key 45.
CEvent PlainEvent(int32_t time, int i)
{
    CEvent e;
    if (i % 2) {
        e.Init(CEvent::Note, time);
        e.SetKey(i & 0x7F);
    } else {
        e.InitWithData(CEvent::Control, 7, i & 0x7F);
        e.SetTime(time);
    }
    return e;
}

// Counts callbacks, not events: one notification about a range of events adds one, however long
// the range is.
struct NullSink : IStreamEventsAdviseSink {
    int64_t calls = 0;
    void OnEventsInserted(CStream*, int, int) override { ++calls; }
    void OnEventsDeleted(CStream*, int, int) override { ++calls; }
    void OnEventsSwapped(CStream*, int, int) override { ++calls; }
};

// The members are initialised in the order they are declared, and track is created from song, so
// song must stay first. Don't copy a Song: both copies would destroy the same CSeq.
struct Song {
    CSeq* song = CSeq::Create();
    CTrack* track = CTrack::Create(song, 1);
    ~Song() { CSeq::Destroy(song); }
};

} // namespace

// A clip of 1 000 000 notes and controllers: bytes of event storage per event.
static void BM_ClipMemoryPerEvent(benchmark::State& state)
{
    for (auto _ : state) {
        Song s;
        // The baseline is read once the song and track exist but before the clip does, so the
        // difference also holds whatever the clip's creation takes from the Events heap.
        size_t before = SeqHeapBytesInUse(ESeqHeap::Events);
        CStream* clip = CStream::Create(s.track, 0, true);
        for (int i = 0; i < 1000000; ++i)
            clip->AppendEvent(PlainEvent(i, i));
        size_t bytes = SeqHeapBytesInUse(ESeqHeap::Events) - before;
        state.counters["bytes_per_event"] = static_cast<double>(bytes) / clip->GetEventCount();
        // Spare slots at the end of the appends; they are part of bytes_per_event, so read the two
        // figures together.
        state.counters["slots_over_count"] = clip->GetImp()->GetCapacity() - clip->GetEventCount();
    }
}
BENCHMARK(BM_ClipMemoryPerEvent)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_Append1M(benchmark::State& state)
{
    // Lives outside the loop so that no pass ends by freeing a million events on the clock; the
    // last song goes when the function returns.
    std::unique_ptr<Song> s;
    for (auto _ : state) {
        state.PauseTiming();
        s = std::make_unique<Song>(); // the previous song is freed outside the timing
        CStream* clip = CStream::Create(s->track, 0, true);
        state.ResumeTiming();
        for (int i = 0; i < 1000000; ++i)
            clip->AppendEvent(PlainEvent(i, i));
        benchmark::DoNotOptimize(clip->GetEventCount());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Append1M)->Unit(benchmark::kMillisecond);

// 100 000 events at random times merged into a clip of 100 000, each after the events of its time.
static void BM_Insert100kRandomInto100k(benchmark::State& state)
{
    // The fixed seed gives the same times in every run, which keeps results comparable.
    std::mt19937 rng(1);
    std::vector<int32_t> times(100000);
    for (int32_t& t : times)
        t = static_cast<int32_t>(rng() % 1000000);
    // Sorted so that source is filled in ascending time like clip, whose times run from 0 to 999
    // 990 in steps of 10; the two ranges overlap throughout.
    std::sort(times.begin(), times.end());
    std::unique_ptr<Song> s;
    NullSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        s = std::make_unique<Song>();
        CStream* clip = CStream::Create(s->track, 0, true);
        for (int i = 0; i < 100000; ++i)
            clip->AppendEvent(PlainEvent(i * 10, i));
        CStream* source = CStream::Create(s->track, 0, true);
        for (int i = 0; i < 100000; ++i)
            source->AppendEvent(PlainEvent(times[i], i));
        // Advised only after both clips are filled, so the sink hears the merge and not the
        // set-up.
        clip->AdviseEvents(&sink);
        state.ResumeTiming();
        clip->MergeEvents(source, source->GetEventCount(), 0);
        benchmark::DoNotOptimize(clip->GetEventCount());
    }
    // The clip still has the sink advised. Left to the end of the scope, the sink, declared later,
    // would be destroyed before the song.
    s.reset();
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Insert100kRandomInto100k)->Unit(benchmark::kMillisecond);

static void BM_Sort1MShuffledWithObserver(benchmark::State& state)
{
    // Seeded once and not per pass: each pass sorts a different shuffle, but the series of
    // shuffles repeats from run to run.
    std::mt19937 rng(2);
    std::unique_ptr<Song> s;
    NullSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        s = std::make_unique<Song>();
        CStream* clip = CStream::Create(s->track, 0, true);
        clip->AppendEvent(PlainEvent(0, 0));
        for (int i = 1; i < 1000000; ++i)
            clip->AppendEvent(PlainEvent(static_cast<int32_t>(rng() % 4000000), i));
        clip->AdviseEvents(&sink);
        sink.calls = 0;
        state.ResumeTiming();
        clip->Sort();
    }
    // calls is zeroed in each pass, so this is the last pass's figure. It includes insert and
    // delete callbacks as well as swaps.
    state.counters["exchanges"] = static_cast<double>(sink.calls);
    s.reset();
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Sort1MShuffledWithObserver)->Unit(benchmark::kMillisecond);

// 200 000 events in 500 clips over 50 tracks, walked forward by merged index.
static void BM_IterateSong200kIn500Clips(benchmark::State& state)
{
    CSeq* song = CSeq::Create();
    std::mt19937 rng(3);
    for (int t = 0; t < 50; ++t) {
        CTrack* track = CTrack::Create(song, t);
        for (int c = 0; c < 10; ++c) {
            CStream* clip = CStream::Create(track, 0, true);
            // Clips start within the first 1000 ticks and step by 0 to 239, so times never fall
            // within a clip. 400 events span about 47 700 ticks on average, so the clips overlap
            // heavily and the merged order keeps switching between them.
            int32_t time = static_cast<int32_t>(rng() % 1000);
            for (int i = 0; i < 400; ++i) {
                clip->AppendEvent(PlainEvent(time, i));
                time += static_cast<int32_t>(rng() % 240);
            }
        }
    }
    for (auto _ : state) {
        // Built anew in each pass, so the iterator's set-up is part of the time measured.
        CSongIterator it(song->GetTracks());
        it.SeekTime(0);
        int64_t sum = 0;
        for (int i = 0; i < it.GetCount(); ++i) {
            // A null event is passed over. Both the event's data and its time go into the sum, so
            // neither result of the look-up can be optimised away.
            int32_t at = 0;
            if (const CEvent* e = it.PeekEventAt(i, &at))
                sum += e->GetData1() + at;
        }
        benchmark::DoNotOptimize(sum);
    }
    // 50 tracks x 10 clips x 400 events; change this figure together with the loops above.
    state.SetItemsProcessed(state.iterations() * 200000);
    CSeq::Destroy(song);
}
BENCHMARK(BM_IterateSong200kIn500Clips)->Unit(benchmark::kMillisecond);
