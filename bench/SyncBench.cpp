// Following an outside master through JACK: a master client on a private dummy server sends MIDI
// clock at 120 BPM (or MIDI time code after a full frame) to the engine and captures the notes it
// plays. Reports the largest distance between a note's frame and the frame its tick falls on by
// the incoming clock (after the graph's constant latency), the clock playback began on, and for
// time code the time from the full frame to the first note played in lock.
#include "JackBenchServer.h"
#include "engine/Engine.h"
#include "engine/MidiFxHost.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "tests/support/DeadlineAdvise.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using benchjack::kRate;

// Sends a scripted list of messages at absolute frames and captures note-ons.
struct Master {
    // A message and the absolute JACK frame it is due on. Ten bytes is exactly the length of the
    // MIDI time code full frame, the longest message sent here, so nothing longer may be added.
    struct Msg {
        int64_t frame;
        uint8_t bytes[10];
        uint32_t size;
    };
    jack_client_t* client = nullptr;
    jack_port_t *out = nullptr, *in = nullptr;
    // Must be in ascending frame order, as the callback stops at the first message that is not yet
    // due. It is filled before armed is set; after that the callback reads it without a lock.
    std::vector<Msg> script;
    size_t next = 0;
    std::atomic<bool> armed{false};
    // Allocated up front so that the real-time callback need not allocate. Notes beyond the last
    // slot are dropped.
    std::vector<int64_t> notes = std::vector<int64_t>(20000);
    std::atomic<size_t> noteCount{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdsyncmaster", JackNoStartServer, &st);
        if (!client)
            return false;
        out = jack_port_register(client, "clock", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        // The lambda captures nothing, so it converts to the C callback type, and the object comes
        // in through arg. The callback has to be set before the client is activated.
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<Master*>(arg);
            // The frame this cycle starts on, on the same time line as Now(), so scripted and
            // captured frames can be compared directly.
            int64_t start = jack_last_frame_time(self->client);
            void* ob = jack_port_get_buffer(self->out, n);
            // JACK wants the output buffer cleared in every cycle before events are written, so
            // this is done even while unarmed.
            jack_midi_clear_buffer(ob);
            // Pairs with the release store in Play(): once armed reads true, the finished script
            // is visible to this thread.
            if (self->armed.load(std::memory_order_acquire)) {
                while (self->next < self->script.size() && self->script[self->next].frame < start + n) {
                    const Msg& m = self->script[self->next++];
                    // Turns the absolute frame into an offset in this cycle: frame 10200 in a
                    // cycle starting at 10000 goes out at 200. A message already overdue goes out
                    // at 0.
                    int64_t off = std::max<int64_t>(m.frame - start, 0);
                    jack_midi_event_write(ob, static_cast<jack_nframes_t>(off), m.bytes, m.size);
                }
            }
            void* ib = jack_port_get_buffer(self->in, n);
            for (uint32_t i = 0, k = jack_midi_get_event_count(ib); i < k; ++i) {
                jack_midi_event_t ev;
                size_t c = self->noteCount.load(std::memory_order_relaxed);
                // Takes note-ons on any channel; one with velocity 0 is a note-off by MIDI
                // convention and is left out.
                if (jack_midi_event_get(&ev, ib, i) == 0 && ev.size == 3 && (ev.buffer[0] & 0xF0) == 0x90
                    && ev.buffer[2] > 0 && c < self->notes.size()) {
                    self->notes[c] = start + ev.time;
                    // Stored after the slot is written, so a reader that sees the new count also
                    // sees the note's frame.
                    self->noteCount.store(c + 1, std::memory_order_release);
                }
            }
            return 0;
        }, this);
        // The ports are tested first, so the client is not activated, and the callback does not
        // run, with a null port.
        return out && in && jack_activate(client) == 0;
    }
    void Add(int64_t frame, std::initializer_list<uint8_t> bytes)
    {
        Msg m{frame, {}, static_cast<uint32_t>(bytes.size())};
        std::copy(bytes.begin(), bytes.end(), m.bytes);
        script.push_back(m);
    }
    int64_t Now() const { return jack_frame_time(client); }
    ~Master()
    {
        // Open() may have failed after the client was made, so the client alone decides whether
        // there is something to close.
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

// A private home, the master client, the engine and a one-track song wired together. The
// constructor returns early on failure, so ok must be checked before song or clip is used. Each
// run needs a new rig, because the script position and note count are not reset.
struct SyncRig {
    std::string home;
    Master master;
    CEngine engine;
    CSeq* song = nullptr;
    CStream* clip = nullptr;
    bool ok = false;

    SyncRig()
    {
        char tmpl[] = "/tmp/hdsyncbenchXXXXXX";
        home = mkdtemp(tmpl);
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        if (!master.Open())
            return;
        // JACK may alter a requested client name to make it unique, so the settings below use the
        // name really given. This is why the master opens before the engine.
        std::string name = jack_get_client_name(master.client);
        std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\nPumpDataMsec=200\n[MIDI Output Devices]\n0="
                                            << name << ":capture\n[MIDI Input Devices]\n0=" << name << ":clock\n";
        // By the Win32 convention four nulls flush the cached profile, so that the engine reads
        // the file just written.
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        if (engine.Open("") != CEngine::openOk)
            return;
        CMidiFxHost::Install();
        song = CSeq::Create();
        song->SetTimebase(480);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.zeroControllers = 0;
        song->SetMidiOutSettings(out);
        CTrack* track = CTrack::Create(song, 0);
        track->SetPort(0);
        clip = CStream::Create(track, 4096, true);
        ok = true;
    }
    // Callers add ticks in ascending order. Five ticks is shorter than the closest spacing used,
    // 10 ticks, so notes on this one key do not overlap.
    void Note(int32_t tick)
    {
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetKey(60);
        e.SetVelocity(100);
        e.SetDuration(5);
        clip->AppendEvent(e);
    }
    // Plays until the master's script is done and the engine stopped.
    bool Play()
    {
        if (!engine.SetPlaySong(song))
            return false;
        // Armed before Play() so that messages leave on their scripted frames however long
        // starting takes. The half second of lead in the scripts leaves room for that.
        master.armed.store(true, std::memory_order_release);
        DeadlineAdvise patient(std::chrono::microseconds(200));
        if (!engine.Play(nullptr, &patient, nullptr))
            return false;
        // Ends when PumpAudio returns nonzero, or after 4000 rounds of 5 ms, at least 20 seconds.
        // True therefore means only that playback began, and callers check the note count
        // themselves.
        for (int i = 0; i < 4000 && engine.PumpAudio(nullptr) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (engine.IsPlaying())
            engine.Stop(nullptr, false);
        return true;
    }
    ~SyncRig()
    {
        // The engine lets go of the song and closes before the song is destroyed; the home
        // directory goes last.
        if (engine.IsOpen()) {
            engine.SetPlaySong(nullptr);
            engine.Close();
        }
        if (song)
            CSeq::Destroy(song);
        std::filesystem::remove_all(home);
    }
};

// Notes on every clock and halfway between, 120 BPM clock (1000 frames, 20 ticks a clock).
void BM_JackFollowMidiClock120(benchmark::State& state)
{
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    int64_t worst = 0, lockClock = 0;
    for (auto _ : state) {
        SyncRig rig;
        if (!rig.ok) {
            state.SkipWithError("engine or master client could not be opened");
            return;
        }
        rig.song->SetClock(CSeq::MidiClock);
        std::vector<int32_t> ticks;
        // 600 notes, filling the 300 clocks of 20 ticks sent below.
        for (int32_t t = 0; t < 20 * 300; t += 10) {
            rig.Note(t);
            ticks.push_back(t);
        }
        // The first clock after the start message marks tick 0; it follows half a clock later.
        int64_t startAt = rig.master.Now() + kRate / 2, first = startAt + 500;
        rig.master.Add(startAt, {0xFA});
        for (int i = 0; i < 300; ++i)
            rig.master.Add(first + i * 1000, {0xF8});
        rig.master.Add(first + 300 * 1000, {0xFC});
        if (!rig.Play()) {
            state.SkipWithError("playback did not start");
            return;
        }
        size_t n = std::min(rig.master.noteCount.load(), ticks.size());
        if (n == 0) {
            state.SkipWithError("no note came back");
            return;
        }
        // The first note played is tick 0: the clock it came on, and the graph's constant latency.
        int64_t latency = (rig.master.notes[0] - first) % 1000;
        // Splits the delay into whole clocks and a rest: 2256 frames give clock 3 and a latency of
        // 256. This holds only while the latency is under 1000 frames.
        lockClock = (rig.master.notes[0] - first) / 1000 + 1;
        for (size_t i = 0; i < n; ++i)
            worst = std::max<int64_t>(worst, std::llabs(rig.master.notes[i] - latency - (first + ticks[i] * 50)));
        state.counters["notes"] = static_cast<double>(n);
        state.counters["latency_frames"] = static_cast<double>(latency);
    }
    state.counters["worst_frame_error"] = static_cast<double>(worst);
    state.counters["started_on_clock"] = static_cast<double>(lockClock);
}
BENCHMARK(BM_JackFollowMidiClock120)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A full frame at 00:00:10:00, then running quarter frames; the song has a note every sixteenth.
void BM_JackMtcChase(benchmark::State& state)
{
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    const bool drop = state.range(0) == 2997;
    // The argument is frames per second times 100. Drop frame runs at 29.97 but its labels count
    // 30 to the second.
    const int fps100 = static_cast<int>(state.range(0)), nominal = drop ? 30 : fps100 / 100;
    double chaseMs = 0;
    int64_t worst = 0;
    for (auto _ : state) {
        SyncRig rig;
        if (!rig.ok) {
            state.SkipWithError("engine or master client could not be opened");
            return;
        }
        rig.song->SetClock(CSeq::Smpte);
        CTempoMap* map = rig.song->GetTempoMap();
        map->SetSmpteFormat(drop ? smpte30Drop : nominal == 25 ? smpte25 : nominal == 24 ? smpte24 : smpte30);
        map->InsertEntry(TempoEntry{0, 12000, 0});
        std::vector<int32_t> ticks;
        for (int32_t t = 0; t < 960 * 20; t += 120) {
            rig.Note(t);
            ticks.push_back(t);
        }
        const int startFrame = map->HMSFToFrames(0, 0, 10, 0, false);
        int64_t at = rig.master.Now() + kRate / 2;
        // Drop-frame labels skip numbers, so the running count is converted before it is cut into
        // hours, minutes, seconds and frames.
        int labels = drop ? FramesToDropLabels(startFrame) : startFrame;
        uint8_t rateBits = drop ? 0x40 : nominal == 25 ? 0x20 : nominal == 24 ? 0x00 : 0x60;
        rig.master.Add(at, {0xF0, 0x7F, 0x7F, 0x01, 0x01, static_cast<uint8_t>(rateBits | labels / nominal / 3600),
                            static_cast<uint8_t>(labels / nominal / 60 % 60), static_cast<uint8_t>(labels / nominal % 60),
                            static_cast<uint8_t>(labels % nominal), 0xF7});
        for (int q = 0; q < fps100 * 4 * 4 / 100; ++q) {   // four seconds
            // Eight quarter frames carry one time and last two frames, so the time sent moves on
            // by 2 every eighth message: q = 17 sends startFrame + 4.
            int set = startFrame + q / 8 * 2;
            int l = drop ? FramesToDropLabels(set) : set;
            int f = l % nominal, s = l / nominal % 60, m = l / nominal / 60 % 60, h = l / nominal / 3600;
            int rate = drop ? 2 : nominal == 25 ? 1 : nominal == 24 ? 0 : 3;
            // The time in nibbles, low one first; the last piece also holds the rate code above
            // the hour's top bit.
            int v[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, (h >> 4) | rate << 1};
            // Worked out from q each time, so rounding does not add up. At 25 fps the step is 480
            // frames. The 64-bit cast matters: at 29.97 the product passes the 32-bit range before
            // the division.
            rig.master.Add(at + static_cast<int64_t>(q) * kRate * 100 / (fps100 * 4),
                           {0xF1, static_cast<uint8_t>((q % 8) << 4 | v[q % 8])});
        }
        if (!rig.Play()) {
            state.SkipWithError("playback did not start");
            return;
        }
        size_t n = rig.master.noteCount.load();
        if (n == 0) {
            state.SkipWithError("no note came back");
            return;
        }
        chaseMs = 1000.0 * static_cast<double>(rig.master.notes[0] - at) / kRate;
        // Each note against the frame where the time code passes its SMPTE time.
        int64_t startUs = static_cast<int64_t>(startFrame) * 100000000 / fps100;
        std::vector<int64_t> expected;
        for (int32_t t : ticks)
            expected.push_back(at + (map->TicksToTime(t) / 480 - startUs) * kRate / 1000000);
        // Signed distance to the nearest expected frame; the smallest is the graph's latency.
        std::vector<int64_t> diffs;
        // Playback joins the song partway, so a note's index does not tell its tick and the
        // nearest expected frame is taken. That is unambiguous only while latency stays below half
        // the note spacing.
        for (size_t i = 0; i < n; ++i) {
            auto it = std::min_element(expected.begin(), expected.end(), [&](int64_t a, int64_t b) {
                return std::llabs(a - rig.master.notes[i]) < std::llabs(b - rig.master.notes[i]);
            });
            diffs.push_back(rig.master.notes[i] - *it);
        }
        auto [lo, hi] = std::minmax_element(diffs.begin(), diffs.end());
        // A constant latency shifts every difference alike and cancels out here, leaving the
        // jitter. The list is not empty, as n is at least 1.
        worst = *hi - *lo;
        state.counters["latency_frames"] = static_cast<double>(*lo);
        state.counters["notes"] = static_cast<double>(n);
    }
    state.counters["full_frame_to_first_note_ms"] = chaseMs;
    state.counters["frame_error_spread"] = static_cast<double>(worst);
}
BENCHMARK(BM_JackMtcChase)->Arg(2500)->Arg(2997)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
