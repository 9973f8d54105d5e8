// Recording: (1) the largest time from a message's arrival in the core's process callback to its
// place in the take, while a peer client on a private JACK dummy server plays 16 channels of dense
// input (1000 events a second) for a minute into the engine; (2) the time Stop takes to put a
// take of 100 000 events into the song.
#include "JackBenchServer.h"
#include "engine/Engine.h"
#include "engine/MidiRecorder.h"
#include "engine/PlayStreamList.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/SysClock.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using benchjack::kPeriod;
using benchjack::kRate;

// Plays a note-on every 96 frames on channels in turn from a start frame, with the note-off of
// the one before: 1000 events a second. Keeps the frame of every note-on.
struct DenseSource {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    // Negative means not started: the process callback sends empty buffers until another thread
    // stores a start frame here.
    std::atomic<int64_t> start{-1};
    // Sized up front so the process callback never allocates. At 500 note-ons a second 40000 slots
    // last 80 seconds, more than the longest run of 60; the source falls silent when they are used
    // up.
    std::vector<int64_t> onFrames = std::vector<int64_t>(40000);
    // Count of note-ons sent. It is stored with release after the matching onFrames slot is
    // written, so a reader that loads it with acquire may read every slot below it.
    std::atomic<size_t> sent{0};
    int64_t next = 0;
    size_t index = 0;

    // Returns false on failure and leaves what was opened to the destructor. The callback is set
    // before jack_activate because JACK does not accept it on an active client.
    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdrecbenchsrc", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<DenseSource*>(arg);
            void* buf = jack_port_get_buffer(self->port, n);
            // An output MIDI buffer has to be cleared in every period, also before the start
            // frame, or old contents could be sent again.
            jack_midi_clear_buffer(buf);
            int64_t from = jack_last_frame_time(self->client);
            int64_t s = self->start.load(std::memory_order_acquire);
            if (s < 0)
                return 0;
            // Takes effect at the first period after the start is set; from then on next is
            // already past it.
            if (self->next < s)
                self->next = s;
            // Sends the notes that fall in this period and carries next over to the following one.
            // With 256 frames a period and a start on the period's first frame, notes go out at
            // offsets 0, 96 and 192, and the fourth at offset 32 of the next period.
            while (self->next < from + n && self->index < self->onFrames.size()) {
                size_t i = self->index;
                // Adding 15 and 47 below steps back one note without going under zero. For i = 50
                // the note-on is channel 2, key 38, and the note-off is channel 1, key 37, which
                // is what note 49 played.
                uint8_t ch = static_cast<uint8_t>(i % 16), key = static_cast<uint8_t>(36 + i % 48);
                // The previous note ends where this one starts.
                uint8_t off[3] = {static_cast<uint8_t>(0x80 | ((i + 15) % 16)), static_cast<uint8_t>(36 + (i + 47) % 48), 0};
                uint8_t on[3] = {static_cast<uint8_t>(0x90 | ch), key, 100};
                // A note whose frame is already past goes out at offset 0; without the clamp the
                // negative difference would wrap to a huge unsigned offset.
                auto at = static_cast<jack_nframes_t>(std::max<int64_t>(self->next - from, 0));
                if (i > 0)
                    jack_midi_event_write(buf, at, off, 3);
                jack_midi_event_write(buf, at, on, 3);
                // Keeps the frame really used, not the planned one, so a note sent late by the
                // source is not charged to the engine.
                self->onFrames[i] = from + at;
                self->index = i + 1;
                self->sent.store(i + 1, std::memory_order_release);
                self->next += 96;
            }
            return 0;
        }, this);
        return port && jack_activate(client) == 0;
    }
    ~DenseSource()
    {
        // The client is null when Open failed at its first step. Deactivating first ends the
        // callbacks, which use this object.
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

void BM_RecordDenseInputToTake(benchmark::State& state)
{
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    CSysxBankHost::InstallIfNone();
    // Length of the input in seconds, from the Arg values at the registration below.
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DenseSource source;
        if (!source.Open()) {
            state.SkipWithError("the source client could not be opened");
            return;
        }
        char tmpl[] = "/tmp/hdrecbenchXXXXXX";
        std::string home = mkdtemp(tmpl);
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        // Names the source's port as input device 0, so the source must be open before this is
        // written, and the file must be there before the engine opens.
        std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\n[MIDI Input Devices]\n0="
                                            << jack_port_name(source.port) << "\n";
        // In the Win32 profile API a call with all nulls drops cached profile data; it comes after
        // the direct write to the file and before the engine opens.
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        CEngine engine;
        engine.Open("");
        CSeq* song = CSeq::Create();
        CSeq::RecordFilter all;
        all.kindMask = 0xFFFFFFFFu;
        song->SetRecordFilter(all);
        engine.SetPlaySong(song);
        engine.Record(nullptr, nullptr, nullptr);
        // Starts a tenth of a second ahead, after Record has returned, so the first notes do not
        // fall before recording is on.
        source.start.store(jack_frame_time(source.client) + kRate / 10, std::memory_order_release);

        // The user-interface thread: runs the idle step and watches the take grow; each new note
        // is timed from the frame it was played on.
        int64_t worstUs = 0, sumUs = 0;
        size_t worstAt = 0;
        size_t seen = 0;
        // For 60 seconds this is 30000 note-ons, within the 40000 slots of onFrames.
        const size_t total = static_cast<size_t>(seconds) * 500;   // note-ons; as many note-offs
        // Five seconds of grace; if notes are lost the loop still ends, and the run is marked as
        // failed below.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 5);
        while (seen < total && std::chrono::steady_clock::now() < deadline) {
            // The count is read before the clock, so each note it covers was in the take by that
            // time and its delay is never understated.
            int count = engine.GetRecorder().GetCurrentTakeEventCount();
            jack_time_t now = jack_get_time();
            size_t sent = source.sent.load(std::memory_order_acquire);
            // Take event number seen is matched to note-on number seen by position alone. The
            // second bound keeps the loop from reading a frame the source has not yet published.
            while (seen < static_cast<size_t>(count) && seen < sent) {
                // Turns the note's frame into microseconds on the clock of jack_get_time. The
                // difference also holds the wait for the next look, which is the idle step plus a
                // sleep of at least 200 microseconds.
                int64_t us = static_cast<int64_t>(now) -
                             static_cast<int64_t>(jack_frames_to_time(source.client, static_cast<jack_nframes_t>(source.onFrames[seen])));
                if (us > worstUs) {
                    worstUs = us;
                    worstAt = seen;
                }
                sumUs += us;
                ++seen;
            }
            engine.PumpAudio(nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        engine.Stop(nullptr, false);
        state.counters["events"] = static_cast<double>(seen);
        state.counters["worst_us"] = static_cast<double>(worstUs);
        state.counters["worst_at"] = static_cast<double>(worstAt);
        state.counters["mean_us"] = seen ? static_cast<double>(sumUs) / static_cast<double>(seen) : 0.0;
        if (seen < total)
            state.SkipWithError("not every event reached the take");
        // The engine lets go of the song and closes before the song is destroyed and its folder
        // removed.
        engine.SetPlaySong(nullptr);
        engine.Close();
        CSeq::Destroy(song);
        std::filesystem::remove_all(home);
    }
}
// One long run for each length. Real time is used because this thread mostly sleeps, which
// processor time would not show.
BENCHMARK(BM_RecordDenseInputToTake)->Arg(60)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StopWith100000Events(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    for (auto _ : state) {
        state.PauseTiming();
        CSeq* song = CSeq::Create();
        CPlayStreamList streams;
        CMidiRecorder recorder(streams);
        // No engine or JACK server here: the messages are handed straight to the recorder with
        // made-up times.
        recorder.StartRecording(song);
        for (int i = 0; i < 100000; ++i) {
            int ch = i % 16, key = 36 + i % 48;
            // Status is in the low byte, then key, then velocity 0x64. For i = 1 the message is
            // 0x642591: note-on, channel 1, key 37, velocity 100. Times go up by two, so the last
            // note is at 199998, just before the stop time of 200000.
            recorder.RecordShortMsg(i * 2, 0x640090u | static_cast<uint32_t>(ch) | static_cast<uint32_t>(key) << 8);
            if (i % 3 == 0)   // a third of the keys are still held at stop
                recorder.RecordShortMsg(i * 2 + 1, 0x80u | static_cast<uint32_t>(ch) | static_cast<uint32_t>(key) << 8);
        }
        state.ResumeTiming();
        recorder.StopRecording(song, 200000, false);
        state.PauseTiming();
        // Checked with the clock paused. A note counts as one event and its note-off adds none, so
        // 100000 note-ons must give exactly 100000 events in a single take.
        if (recorder.GetFinishedTakes().size() != 1 || recorder.GetFinishedTakes()[0]->GetEventCount() != 100000)
            state.SkipWithError("the take is not whole");
        CSeq::Destroy(song);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopWith100000Events)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
