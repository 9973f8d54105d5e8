// Timing of the sequencer core on JACK: 10 000 notes at known ticks under a tempo map with
// changes, played on a private dummy server to a capture port. Reports the frame error (must be
// 0) and the process callback's worst time against the period.
#include "JackBenchServer.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "tests/engine/SeqTestKit.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Checks the sequencer core in two ways: against a real JACK server, where a capture client
// records the frame of each note for comparison with the tempo map's arithmetic, and on a virtual
// core that is advanced by hand to time the bare process cycle. In both, a feeder supplies the
// song in blocks while the core consumes them, so it must be pumped for as long as the song plays.
// The JACK run pumps from its own thread, the virtual one between cycles. Timebase, tempo and
// feeder position are set before the start.
extern char** environ;

namespace {

using benchjack::kRate;
using benchjack::kPeriod;
using benchjack::PrivateServer;

// Captures note-ons with their absolute frames.
struct Capture {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    // Sized up front, because the process callback runs on JACK's real-time thread and must not
    // allocate.
    std::vector<int64_t> frames = std::vector<int64_t>(40000);
    std::atomic<size_t> count{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdbenchcap", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<Capture*>(arg);
            // The frame at which this cycle began; an event's time is its offset within the cycle,
            // so a start of 10240 and a time of 17 give 10257.
            int64_t start = jack_last_frame_time(self->client);
            void* buf = jack_port_get_buffer(self->port, n);
            for (uint32_t i = 0, k = jack_midi_get_event_count(buf); i < k; ++i) {
                jack_midi_event_t ev;
                // The callback is the sole writer of count, so a relaxed load is enough here. The
                // release store below publishes the frame before the new count becomes visible to
                // the waiting thread.
                size_t c = self->count.load(std::memory_order_relaxed);
                if (jack_midi_event_get(&ev, buf, i) == 0 && ev.size == 3 && (ev.buffer[0] & 0xF0) == 0x90
                    && c < self->frames.size()) {
                    self->frames[c] = start + ev.time;
                    self->count.store(c + 1, std::memory_order_release);
                }
            }
            return 0;
        }, this);
        // Activation comes last, since the callback may run at once and uses the port.
        return port && jack_activate(client) == 0;
    }
    ~Capture()
    {
        // Deactivating first stops the callback before the members it uses are destroyed.
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

void BM_JackCoreTiming10000Notes(benchmark::State& state)
{
    PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    seqtest::TempoRef ref;
    ref.ppq = 480;
    // Pairs of tick and tempo in hundredths of a BPM, so 27731 is 277.31 BPM. Uneven tempos make
    // rounding errors show up as wrong frames.
    ref.changes = {{0, 24000}, {700, 27731}, {1500, 30000}, {2200, 21012}, {3100, 26666}, {4000, 29999}};
    for (auto _ : state) {
        Capture cap;
        // Declared before the core, which is given their addresses, so they outlive it on the
        // early returns too.
        CSysEvent playData, input;
        CJackSeqCore core("hdbenchcore");
        if (!cap.Open() || core.Seq16Open(nullptr, nullptr, &playData, &input) == 0) {
            state.SkipWithError("JACK clients could not be opened");
            return;
        }
        int32_t dev = -1;
        // The core's device list is searched for the port's full JACK name, as its position in the
        // list is not known beforehand.
        std::string want = jack_port_name(cap.port);
        for (int32_t i = 0; i < core.GetMidiOutDevCount(); ++i)
            if (core.GetMidiOutDevName(i) == want)
                dev = i;
        uint32_t out = 0;
        if (dev < 0 || core.Seq16MidiOutOpen(&out, dev) != 0) {
            state.SkipWithError("capture port not found");
            return;
        }
        // Two notes on every tick of 5000: 10 000 notes.
        std::vector<SeqBlockEntry> entries = ref.TempoEntries();
        std::vector<int32_t> ticks;
        for (int32_t t = 0; t < 5000; ++t)
            for (int k = 0; k < 2; ++k) {
                entries.push_back(seqtest::Note(t, out, static_cast<uint8_t>(k), static_cast<uint8_t>(36 + t % 48),
                                                100, 1));
                // The expected tick of the i-th captured note, which is i / 2; the comparison
                // below relies on arrival in this order.
                ticks.push_back(t);
            }
        seqtest::BlockFeeder feeder(core, entries, 5000, 240);
        core.Seq16SetTimebase(ref.ppq);
        core.Seq16SetTempo(ref.TempoAt(0));
        core.Seq16SetSeekTime(0);
        feeder.Seek(0);
        // Keeps cycles from before the start out of the worst time.
        core.ResetCycleStats();
        core.Seq16Start(0);
        std::atomic<bool> run{true};
        std::thread pump([&] {
            while (run) {
                feeder.Pump();
                // The wait is bounded, so a cleared run flag is noticed even when the core no
                // longer signals.
                playData.Wait(20);
            }
        });
        // Gives up after 3000 * 10 ms = 30 s. At 240 BPM and 480 ticks a beat, 5000 ticks take
        // about 2.6 s.
        for (int i = 0; i < 3000 && cap.count.load() < ticks.size(); ++i)
            SleepMsec(10);
        run = false;
        pump.join();
        size_t n = cap.count.load();
        // Lost notes count as errors: 9998 captured notes start the count at 2. A loss also shifts
        // the later notes against their ticks, so one lost note can add many mismatches.
        int64_t errors = static_cast<int64_t>(ticks.size()) - static_cast<int64_t>(n);
        for (size_t i = 0; i < n && i < ticks.size(); ++i) {
            // Both sides are taken relative to the first note, because the absolute frame of the
            // start is not known; a constant delay therefore cancels out.
            int64_t want = ref.Samples(ticks[i]) - ref.Samples(0);
            if (cap.frames[i] - cap.frames[0] != want)
                ++errors;
        }
        state.counters["notes"] = static_cast<double>(n);
        state.counters["frame_errors"] = static_cast<double>(errors);
        state.counters["worst_callback_us"] = static_cast<double>(core.GetWorstCycleNanos()) / 1000.0;
        state.counters["period_us"] = 1e6 * kPeriod / kRate;
        core.Seq16Close();
    }
}
BENCHMARK(BM_JackCoreTiming10000Notes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The process cycle alone, on the virtual core: 256-frame cycles of a dense song (a note on
// every tick at 240 BPM, about 10 notes and releases a cycle) with a tempo change every beat.
void BM_CoreCycleDenseSong(benchmark::State& state)
{
    CSysEvent playData, input;
    CVirtualSeqCore core({"bench:out"}, {"bench:in"}, kRate, kPeriod);
    core.Seq16Open(nullptr, nullptr, &playData, &input);
    uint32_t out = 0;
    core.Seq16MidiOutOpen(&out, 0);
    seqtest::TempoRef ref;
    // Tempos climb from 24000 to 24600 in steps of 100 and start over: tick 960 gets 24200, tick
    // 3360 is back at 24000.
    for (int32_t t = 480; t < 1000000; t += 480)
        ref.changes.push_back({t, 24000 + (t / 480 % 7) * 100});
    ref.changes[0].second = 24000;
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    const int32_t endTick = 200000;
    for (int32_t t = 0; t < endTick; ++t)
        entries.push_back(seqtest::Note(t, out, 0, static_cast<uint8_t>(40 + t % 40), 90, 2));
    seqtest::BlockFeeder feeder(core, entries, endTick, 480);
    core.Seq16SetTimebase(480);
    core.Seq16SetTempo(24000);
    feeder.Seek(0);
    core.Seq16Start(0);
    int64_t cycles = 0;
    for (auto _ : state) {
        // Pumped before the cycle so that the core has its blocks, and on the same thread, so the
        // feeding is part of the measured time.
        feeder.Pump();
        core.Advance(kPeriod);
        // True at cycles 256, 512 and so on; draining that seldom spreads its cost thinly over the
        // timed cycles.
        if ((++cycles & 255) == 0)
            core.TakeCaptured(0);  // keep the capture small
    }
    state.SetItemsProcessed(cycles);
}
// A fixed count makes each run cover the same stretch of the song.
BENCHMARK(BM_CoreCycleDenseSong)->Iterations(20000);

}  // namespace
