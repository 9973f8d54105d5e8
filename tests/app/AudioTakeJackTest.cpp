// Audio recorded through the program's own Record and Stop commands (offscreen, on the private
// JACK server): a client sends a signal whose every sample is a function of its frame (a sine,
// clicks and seeded noise, support/FrameSignal.h) into input 1, armed on an audio track. At Stop, however it is stopped,
// each take is a clip of that track in one "Recording" step, every sample of it the one that was
// sent, without gaps or repeats, and its clip starts on the song sample where it was heard: the
// song's own MIDI note at tick 0, caught by a capture client, tells the frame the song began on.
#include "JackAppFixture.h"
#include "JackTestServer.h"

#include "app/TunemillApp.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudStoreFile.h"
#include "audio/AudWaveFile.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "resources/CommandIds.h"
#include "support/CycleAllocations.h"
#include "support/FrameSignal.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t kRate = jacktest::Rate;

using hd::test::FrameSignalAt;

// A client of its own that plays FrameSignalAt on one output port and notes every cycle's first
// frame; optionally a second client that stalls the graph for a while every so often.
class SignalClient {
public:
    explicit SignalClient(const std::string& name, int stallMsec = 0, int64_t stallEvery = 0)
        : m_stallMsec(stallMsec), m_stallEvery(stallEvery)
    {
        jack_status_t st;
        m_client = jack_client_open(name.c_str(), JackNoStartServer, &st);
        if (!m_client)
            return;
        if (!stallMsec)
            m_port = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        m_cycles.resize(1 << 16);
        m_after.resize(m_cycles.size());
        jack_set_process_callback(m_client, &SignalClient::OnProcess, this);
        if (jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~SignalClient()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool IsOpen() const { return m_client != nullptr && (m_stallMsec || m_port); }
    std::string PortName() const { return m_port ? jack_port_name(m_port) : std::string(); }
    // The first frames of the cycles this client ran, in order.
    std::vector<int64_t> Cycles() const
    {
        const size_t n = m_count.load(std::memory_order_acquire);
        return std::vector<int64_t>(m_cycles.begin(), m_cycles.begin() + static_cast<long>(n));
    }
    int Stalls() const { return m_stalls.load(); }
    // The first frame of the last cycle run (what the server has sent so far begins before it).
    int64_t LastCycle() const
    {
        const size_t n = m_count.load(std::memory_order_acquire);
        return n ? m_cycles[n - 1] : 0;
    }
    // The frames of the cycles this client itself ran late, as (first, end): it began more than a
    // period after the last, or the server began the next cycle while it wrote. What went out
    // there need not be the signal of those frames.
    std::vector<std::pair<int64_t, int64_t>> LateSpans() const
    {
        const size_t n = m_count.load(std::memory_order_acquire);
        std::vector<std::pair<int64_t, int64_t>> out;
        for (size_t i = 1; i < n; ++i)
            if (m_cycles[i] - m_cycles[i - 1] != jacktest::Period || m_after[i] != m_cycles[i])
                out.emplace_back(m_cycles[i - 1], m_cycles[i] + jacktest::Period);
        return out;
    }

private:
    static int OnProcess(jack_nframes_t n, void* arg)
    {
        auto* self = static_cast<SignalClient*>(arg);
        const int64_t frame = jack_last_frame_time(self->m_client);
        if (self->m_port) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->m_port, n));
            for (jack_nframes_t i = 0; i < n; ++i)
                out[i] = FrameSignalAt(frame + i);
        }
        const size_t c = self->m_count.load(std::memory_order_relaxed);
        if (c < self->m_cycles.size()) {
            self->m_cycles[c] = frame;
            self->m_after[c] = jack_last_frame_time(self->m_client);
            self->m_count.store(c + 1, std::memory_order_release);
        }
        if (self->m_stallMsec && frame / self->m_stallEvery != (frame + n) / self->m_stallEvery) {
            usleep(static_cast<useconds_t>(self->m_stallMsec) * 1000);
            self->m_stalls.fetch_add(1);
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    int m_stallMsec;
    int64_t m_stallEvery;
    std::vector<int64_t> m_cycles;
    std::vector<int64_t> m_after;  // the server's frame when the cycle had been written
    std::atomic<size_t> m_count{0};
    std::atomic<int> m_stalls{0};
};

// What a take holds, laid against the signal: the frame its first sample was sent on, and every
// place where it leaves the signal's run: silence for frames that never came, after which the run
// goes on on its own frames (a gap kept in place), or a jump of frames (> 0 frames missing, the
// rest early; < 0 a repeat), or samples that are nowhere in the signal.
struct Alignment {
    int64_t first = -1;
    struct Break {
        int64_t at;      // sample of the take
        int64_t jump;    // frames (INT64_MIN: not found at all)
        int64_t frame;   // the frame the run was at
        bool silent;     // silence of jump frames, the run going on after it in place
        int64_t zeros;   // silent samples at the break
    };
    std::vector<Break> breaks;
};

bool MatchesAt(const std::vector<double>& got, int64_t at, int64_t frame, int64_t len)
{
    for (int64_t i = 0; i < len; ++i)
        if (static_cast<float>(got[static_cast<size_t>(at + i)]) != FrameSignalAt(frame + i))
            return false;
    return true;
}

int64_t FindFrame(const std::vector<double>& got, int64_t at, int64_t lo, int64_t hi)
{
    const int64_t len = std::min<int64_t>(48, static_cast<int64_t>(got.size()) - at);
    for (int64_t f = lo; f <= hi; ++f)
        if (MatchesAt(got, at, f, len))
            return f;
    return -1;
}

Alignment Align(const std::vector<double>& got, int64_t lo, int64_t hi)
{
    Alignment a;
    if (got.empty())
        return a;
    a.first = FindFrame(got, 0, lo, hi);
    if (a.first < 0)
        return a;
    const int64_t size = static_cast<int64_t>(got.size());
    int64_t base = a.first;   // frame of sample 0 along the current run
    for (int64_t k = 0; k < size && a.breaks.size() <= 20; ++k) {
        if (static_cast<float>(got[static_cast<size_t>(k)]) == FrameSignalAt(base + k))
            continue;
        int64_t zeros = 0;
        while (k + zeros < size && got[static_cast<size_t>(k + zeros)] == 0.0)
            ++zeros;
        if (zeros > 0 && (k + zeros == size || MatchesAt(got, k + zeros, base + k + zeros, std::min<int64_t>(48, size - k - zeros)))) {
            a.breaks.push_back({k, zeros, base + k, true, zeros});
            k += zeros - 1;
            continue;
        }
        const int64_t at = k + zeros;   // silence that does not keep the run in place counts with the jump
        const int64_t f = at < size ? FindFrame(got, at, base + at - kRate, base + at + kRate) : -1;
        a.breaks.push_back({k, f < 0 ? INT64_MIN : f - (base + at), base + k, false, zeros});
        if (f < 0)
            break;
        base = f - at;
        k = at;
    }
    return a;
}

std::string Describe(const std::vector<Alignment::Break>& breaks)
{
    std::ostringstream s;
    for (const auto& b : breaks) {
        s << " at sample " << b.at << " (frame " << b.frame << "): ";
        if (b.jump == INT64_MIN)
            s << "not the signal;";
        else if (b.silent)
            s << "silence of " << b.jump << " frames, kept in place;";
        else
            s << (b.zeros ? std::to_string(b.zeros) + " silent samples, then " : std::string()) << (b.jump > 0 ? "gap of " : "repeat of ")
              << std::llabs(b.jump) << " frames;";
    }
    return s.str();
}
std::string Describe(const Alignment& a) { return Describe(a.breaks); }

// A take laid against the signal block by block of the server's cycles, from the frame its first
// sample was heard at: each block must be the signal of its own frames, or silence (a late cycle
// may lose its input, the take keeping its place). Any other block is described in wrong, unless
// the sender itself ran late there (then only counted).
struct BlockTally {
    int blocks = 0;
    int silent = 0;
    int silentStretches = 0;   // runs of silent blocks outside the sender's late cycles
    int bySender = 0;
    std::vector<std::string> wrong;

    void Add(const std::vector<double>& got, int64_t from, const std::vector<std::pair<int64_t, int64_t>>& senderLate,
             const std::string& take)
    {
        const int64_t size = static_cast<int64_t>(got.size());
        bool inSilence = false;
        for (int64_t b0 = 0; b0 < size;) {
            const int64_t frame = from + b0;
            const int64_t b1 = std::min(size, b0 + jacktest::Period - (frame % jacktest::Period + jacktest::Period) % jacktest::Period);
            ++blocks;
            int64_t other = -1;   // the first sample neither the signal nor silence
            bool right = true;
            for (int64_t k = b0; k < b1; ++k) {
                const float v = static_cast<float>(got[static_cast<size_t>(k)]);
                if (v == FrameSignalAt(from + k))
                    continue;
                right = false;
                if (v != 0.0f && other < 0)
                    other = k;
            }
            const bool late = std::any_of(senderLate.begin(), senderLate.end(),
                                          [&](const auto& s) { return s.first <= frame && frame <= s.second; });
            if (!right && other < 0) {
                ++silent;
                if (!inSilence && !late)
                    ++silentStretches;
                inSilence = true;
            } else if (!right) {
                inSilence = false;
                if (late) {
                    ++bySender;
                } else {
                    const int64_t source = Source(got, other, b1, frame);
                    wrong.push_back(take + ": the block at frame " + std::to_string(frame) + " holds " +
                                    (source == INT64_MIN ? std::string("audio the signal does not hold")
                                                         : "the input of frame " + std::to_string(source) + ", " +
                                                               std::to_string(source - (from + other)) + " frames away"));
                }
            } else {
                inSilence = false;
            }
            b0 = b1;
        }
    }
    // The frame within two seconds of near whose signal samples [at, end) are; INT64_MIN for none.
    static int64_t Source(const std::vector<double>& got, int64_t at, int64_t end, int64_t near)
    {
        for (int64_t f = near - 2 * kRate; f <= near + 2 * kRate; ++f) {
            int64_t k = at;
            while (k < end && static_cast<float>(got[static_cast<size_t>(k)]) == FrameSignalAt(f + k - at))
                ++k;
            if (k == end)
                return f;
        }
        return INT64_MIN;
    }
};

// The machine kept busy while it lives: busy threads at normal priority (twelve, or one and a
// half for each processor where there are more) and a writer that syncs every file it writes, as
// a download or a backup beside the program would.
class BusyMachine {
public:
    explicit BusyMachine(const std::string& file)
    {
        const unsigned loops = std::max(12u, std::thread::hardware_concurrency() * 3 / 2);
        for (unsigned i = 0; i < loops; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        m_threads.emplace_back([this, file] {
            const std::vector<char> block(size_t(1) << 20);
            while (!m_stop.load()) {
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0)
                    return;
                for (int i = 0; i < 32 && !m_stop.load(); ++i)
                    if (write(fd, block.data(), block.size()) < 0)
                        break;
                fsync(fd);
                close(fd);
            }
            unlink(file.c_str());
        });
    }
    ~BusyMachine()
    {
        m_stop.store(true);
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

class AudioTakeJack : public JackAppFixture {
protected:
    struct Take {
        CStream* clip;
        int64_t startSample;   // where its audio begins in the song
        std::vector<double> samples;
        int64_t fileFrames;
        std::string name;
    };

    void StartWithInput(jacktest::PeerClient& capture)
    {
        Start(capture, nullptr, "AudioOutputs=1\nAudioInputs=1\nAudioConnectSystem=0\n");
        auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
        ASSERT_NE(core, nullptr);
        const std::vector<std::string> ins = core->GetAudioPortNames(true);
        ASSERT_EQ(ins.size(), 1u);
        input = ins[0];
    }
    // The sender's port into the program's input 1.
    void PatchIn(const SignalClient& sender)
    {
        jack_status_t st;
        jack_client_t* patch = jack_client_open(jacktest::UniqueName("hdtakepatch").c_str(), JackNoStartServer, &st);
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(jack_connect(patch, sender.PortName().c_str(), input.c_str()), 0);
        jack_client_close(patch);
    }
    // A song with the MIDI note at tick 0 (on the capture port) and track 2 armed on input 1,
    // playing on the first audio output.
    CTunemillDoc* NewSong()
    {
        CTunemillDoc* doc = app->OpenDocumentFile(std::string());
        if (!doc)
            return nullptr;
        CSeq* song = doc->GetSong();
        CTrack* marker = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        marker->SetPort(0);
        CStream* clip = CStream::Create(marker, 1, true);
        CEvent note;
        note.Init(CEvent::Note | 15, 0);
        note.SetKey(1);
        note.SetVelocity(1);
        note.SetDuration(1);
        clip->AppendEvent(note);
        // A note much later keeps the song playing on after recording is turned off.
        note.SetTime(song->GetTempoMap()->SamplesToTicks(60 * kRate, kRate));
        clip->AppendEvent(note);
        CTrack* track = song->GetTrack(2) ? song->GetTrack(2) : CTrack::Create(song, 2);
        track->SetPort(app->GetMidiPorts()->AudioChannelToPort(0));
        track->SetAudioInput(0);
        track->SetRecordArmed(true);
        doc->SetCurrentTrack(2);
        return doc;
    }
    // The frame the song's note at tick 0 was heard on: where the song began.
    static int64_t SongStartFrame(const jacktest::PeerClient& capture, size_t from)
    {
        const auto events = capture.Captured();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].size == 3 && events[i].bytes[0] == 0x9F && events[i].bytes[1] == 1)
                return events[i].frame;
        return -1;
    }
    // Runs the program's event loop and idle work while the sender's cycles cover that many frames.
    void RunFrames(const SignalClient& sender, int64_t frames)
    {
        const int64_t until = sender.LastCycle() + frames;
        while (sender.LastCycle() < until) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::vector<Take> TakesOf(CSeq* song, int number)
    {
        std::vector<Take> out;
        for (const auto& [clip, index, e, tick] : EventsOnTrack(song->GetTrack(number))) {
            const CAudEvent* aud = e ? e->GetAudEvent() : nullptr;
            if (!aud)
                continue;
            CEvent placed(*e);
            placed.SetTime(tick);
            Take t{clip, placed.GetStartSample(song), {}, -1, clip->GetName() ? clip->GetName() : ""};
            t.samples.resize(static_cast<size_t>(aud->GetDuration()));
            EXPECT_TRUE(aud->GetWaveData(0, aud->GetDuration(), t.samples.data()));
            if (aud->GetMaterial() && !aud->GetMaterial()->GetSegments().empty()) {
                CAudWaveReader reader;
                if (reader.Open(aud->GetMaterial()->GetSegments()[0].file->GetPath()))
                    t.fileFrames = reader.GetInfo().frames;
            }
            out.push_back(std::move(t));
        }
        std::sort(out.begin(), out.end(), [](const Take& a, const Take& b) { return a.name < b.name; });
        return out;
    }
    // The frames the sender's own cycles passed by (the server never ran it for them), as
    // (first frame, count).
    static std::vector<std::pair<int64_t, int64_t>> SenderSkips(const std::vector<int64_t>& cycles)
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (size_t i = 1; i < cycles.size(); ++i)
            if (cycles[i] - cycles[i - 1] > jacktest::Period)
                out.emplace_back(cycles[i - 1] + jacktest::Period, cycles[i] - cycles[i - 1] - jacktest::Period);
        return out;
    }

    std::string input;
};

TEST_F(AudioTakeJack, EachWayOfStoppingMakesTheTakeAClipOfOneRecordingStep)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdtakecap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    SignalClient sender(jacktest::UniqueName("hdtakesend"));
    ASSERT_TRUE(sender.IsOpen());
    ASSERT_NO_FATAL_FAILURE(PatchIn(sender));

    // Stop: the Stop command; Play again (what Space runs); Record toggled off while the song
    // plays on, then Stop.
    struct Case {
        const char* name;
        int stop;
        bool recordOffFirst;
    } cases[] = {
        {"Stop", ID_TRANSPORT_STOP, false},
        {"Play again", ID_TRANSPORT_PLAY, false},
        {"Record off while playing", ID_TRANSPORT_STOP, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CTunemillDoc* doc = NewSong();
        ASSERT_NE(doc, nullptr);
        CSeq* song = doc->GetSong();
        const size_t heard = capture.CapturedCount();
        const int64_t sentFrom = sender.LastCycle();
        hd::test::CycleAllocationCount allocations(app->GetEngine()->GetCore());
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
        ASSERT_TRUE(app->IsTransportRunning());
        RunFrames(sender, 4 * kRate);
        if (k.recordOffFirst) {
            ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
            EXPECT_TRUE(app->IsTransportRunning());
            RunFrames(sender, kRate / 2);
        }
        ASSERT_TRUE(app->RunCommand(k.stop));
        ASSERT_FALSE(app->IsTransportRunning());
        EXPECT_EQ(allocations.Count(), 0) << "the process cycle allocated while recording or stopping";
        const int64_t began = SongStartFrame(capture, heard);
        ASSERT_GE(began, sentFrom);

        const std::vector<Take> takes = TakesOf(song, 2);
        ASSERT_EQ(takes.size(), 1u) << "the take did not become a clip" << (boxes.empty() ? "" : ": " + boxes.front());
        const Take& t = takes[0];
        EXPECT_EQ(t.name, "Record 1");
        EXPECT_EQ(t.fileFrames, static_cast<int64_t>(t.samples.size()));
        EXPECT_NEAR(static_cast<double>(t.samples.size()), 4.0 * kRate, 0.2 * kRate);
        const Alignment a = Align(t.samples, sentFrom, sender.LastCycle());
        ASSERT_GE(a.first, 0) << "the take is not the signal";
        EXPECT_TRUE(a.breaks.empty()) << Describe(a);
        // It begins with the input of the cycle the song began in, at the song's start.
        EXPECT_EQ(a.first, began);
        EXPECT_EQ(t.startSample, a.first - began);
        ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
        std::string step;
        doc->GetUndoHistory().GetUndoMenuText(step);
        EXPECT_NE(step.find("Recording"), std::string::npos) << step;
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_TRUE(TakesOf(song, 2).empty());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        app->CloseDocumentWithoutAsking(doc);
    }
}

TEST_F(AudioTakeJack, LoopRecordingMakesATakeOfEachPassAndPunchKeepsItsWindow)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdloopcap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    SignalClient sender(jacktest::UniqueName("hdloopsend"));
    ASSERT_TRUE(sender.IsOpen());
    ASSERT_NO_FATAL_FAILURE(PatchIn(sender));

    {
        SCOPED_TRACE("loop");
        CTunemillDoc* doc = NewSong();
        ASSERT_NE(doc, nullptr);
        CSeq* song = doc->GetSong();
        CSeq::Loop loop;
        loop.stopAtEnd = loop.loopContinuously = 1;
        loop.end = song->GetTempoMap()->SamplesToTicks(3 * kRate / 2, kRate);   // a second and a half
        song->SetLoop(loop);
        const int64_t pass = song->TicksToSamples(loop.end);
        const size_t heard = capture.CapturedCount();
        const int64_t sentFrom = sender.LastCycle();
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
        RunFrames(sender, 4 * kRate);
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
        const int64_t began = SongStartFrame(capture, heard);
        ASSERT_GE(began, sentFrom);
        const std::vector<Take> takes = TakesOf(song, 2);
        ASSERT_EQ(takes.size(), 3u);
        int64_t next = began;
        for (size_t i = 0; i < takes.size(); ++i) {
            SCOPED_TRACE(i);
            const Take& t = takes[i];
            EXPECT_EQ(t.name, "Record 1, Take " + std::to_string(i + 1));
            EXPECT_EQ(t.startSample, 0);
            if (i < 2)
                EXPECT_EQ(static_cast<int64_t>(t.samples.size()), pass);
            const Alignment a = Align(t.samples, sentFrom, sender.LastCycle());
            EXPECT_EQ(a.first, next) << "each pass goes on from where the last ended";
            EXPECT_TRUE(a.breaks.empty()) << Describe(a);
            next = a.first + static_cast<int64_t>(t.samples.size());
        }
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_TRUE(TakesOf(song, 2).empty());
        app->CloseDocumentWithoutAsking(doc);
    }
    {
        SCOPED_TRACE("punch");
        CTunemillDoc* doc = NewSong();
        ASSERT_NE(doc, nullptr);
        CSeq* song = doc->GetSong();
        CTempoMap* map = song->GetTempoMap();
        STransportState& state = app->GetTransportState();
        state.autoPunch = 1;
        state.punchIn = map->SamplesToTicks(kRate, kRate);
        state.punchOut = map->SamplesToTicks(5 * kRate / 2, kRate) - 1;
        const size_t heard = capture.CapturedCount();
        const int64_t sentFrom = sender.LastCycle();
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
        RunFrames(sender, 3 * kRate);
        // Record again in Auto Punch ends the pass.
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
        ASSERT_FALSE(app->IsTransportRunning());
        state.autoPunch = 0;
        const int64_t began = SongStartFrame(capture, heard);
        ASSERT_GE(began, sentFrom);
        const std::vector<Take> takes = TakesOf(song, 2);
        ASSERT_EQ(takes.size(), 1u);
        const Take& t = takes[0];
        const int64_t in = song->TicksToSamples(state.punchIn);
        EXPECT_EQ(t.startSample, in);
        EXPECT_EQ(static_cast<int64_t>(t.samples.size()), song->TicksToSamples(state.punchOut + 1) - in);
        const Alignment a = Align(t.samples, sentFrom, sender.LastCycle());
        EXPECT_EQ(a.first, began + in);
        EXPECT_TRUE(a.breaks.empty()) << Describe(a);
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);   // "Auto Punch", then "Recording"
        std::string step;
        doc->GetUndoHistory().GetUndoMenuText(step);
        EXPECT_NE(step.find("Recording"), std::string::npos) << step;
        app->CloseDocumentWithoutAsking(doc);
    }
}

// The take is placed earlier by the latency of what its input is connected to when recording
// starts: nothing for another program, the card's latency when the card's capture is connected
// too, and then what was heard before the song began is left out.
TEST_F(AudioTakeJack, ATakeIsPlacedEarlierByItsInputsCaptureLatencyOnly)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdlatcap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    SignalClient sender(jacktest::UniqueName("hdlatsend"));
    ASSERT_TRUE(sender.IsOpen());
    jack_status_t st;
    jack_client_t* patch = jack_client_open(jacktest::UniqueName("hdlatpatch").c_str(), JackNoStartServer, &st);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(jack_connect(patch, sender.PortName().c_str(), input.c_str()), 0);
    auto latency = [&] {
        jack_latency_range_t range{};
        jack_port_get_latency_range(jack_port_by_name(patch, input.c_str()), JackCaptureLatency, &range);
        return static_cast<int64_t>(range.max);
    };
    for (bool card : {false, true}) {
        SCOPED_TRACE(card ? "another program and the card" : "another program");
        if (card) {
            // The dummy card's capture is silent: the sum is still the signal.
            ASSERT_EQ(jack_connect(patch, "system:capture_1", input.c_str()), 0);
            for (int i = 0; i < 200 && latency() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int64_t late = latency();
        EXPECT_EQ(late > 0, card);
        CTunemillDoc* doc = NewSong();
        ASSERT_NE(doc, nullptr);
        CSeq* song = doc->GetSong();
        const size_t heard = capture.CapturedCount();
        const int64_t sentFrom = sender.LastCycle();
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
        RunFrames(sender, kRate);
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
        const int64_t began = SongStartFrame(capture, heard);
        const std::vector<Take> takes = TakesOf(song, 2);
        ASSERT_EQ(takes.size(), 1u);
        const Alignment a = Align(takes[0].samples, sentFrom, sender.LastCycle());
        EXPECT_TRUE(a.breaks.empty()) << Describe(a);
        EXPECT_EQ(takes[0].startSample, 0);
        EXPECT_EQ(a.first, began + late);
        app->CloseDocumentWithoutAsking(doc);
    }
    jack_client_close(patch);
}

// A new user's settings connect the outputs to the card's playback ports and leave the inputs
// alone (the card's input would sound in every take); Audio Options' inputs choice connects them.
TEST_F(AudioTakeJack, TheInputsAreConnectedToTheCardOnlyWhenAudioOptionsSaysSo)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdconncap"));
    ASSERT_TRUE(capture.IsOpen());
    jack_status_t st;
    jack_client_t* patch = jack_client_open(jacktest::UniqueName("hdconnpatch").c_str(), JackNoStartServer, &st);
    ASSERT_NE(patch, nullptr);
    auto links = [&](const std::string& port) {
        std::vector<std::string> out;
        if (const char** names = jack_port_get_all_connections(patch, jack_port_by_name(patch, port.c_str()))) {
            for (size_t i = 0; names[i]; ++i)
                out.emplace_back(names[i]);
            jack_free(names);
        }
        return out;
    };
    for (bool inputsAsked : {false, true}) {
        SCOPED_TRACE(inputsAsked ? "inputs asked for" : "a new user's settings");
        Start(capture, nullptr, inputsAsked ? "AudioConnectCapture=1\n" : "");
        auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
        ASSERT_NE(core, nullptr);
        const std::vector<std::string> ins = core->GetAudioPortNames(true), outs = core->GetAudioPortNames(false);
        ASSERT_EQ(ins.size(), 2u);
        ASSERT_EQ(outs.size(), 2u);
        EXPECT_EQ(links(outs[0]), std::vector<std::string>{"system:playback_1"});
        EXPECT_EQ(links(outs[1]), std::vector<std::string>{"system:playback_2"});
        EXPECT_EQ(links(ins[0]), inputsAsked ? std::vector<std::string>{"system:capture_1"} : std::vector<std::string>{});
        EXPECT_EQ(links(ins[1]), inputsAsked ? std::vector<std::string>{"system:capture_2"} : std::vector<std::string>{});
        app->ExitInstance();
        app.reset();
    }
    jack_client_close(patch);
}

// A track disarmed while it records leaves its input's wave to no track at Stop: the user is
// told where the wave is, and it is there.
TEST_F(AudioTakeJack, AWaveThatBecomesNoClipIsToldWithItsFile)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdlostcap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    RunUntil(capture, capture.FrameNow() + kRate / 2);
    doc->GetSong()->GetTrack(2)->SetRecordArmed(false);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_TRUE(TakesOf(doc->GetSong(), 2).empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("did not become a clip"), std::string::npos) << boxes[0];
    const size_t at = boxes[0].find("Input 1: ");
    ASSERT_NE(at, std::string::npos) << boxes[0];
    const std::string path = boxes[0].substr(at + 9);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    app->CloseDocumentWithoutAsking(doc);
}

// A client that holds the graph up 30 ms every second and a half: the cycles come late (the
// shared server is synchronous, as a loaded machine leaves no cycle out), and the take still holds
// every frame the sender sent, without a break. Frames the server itself passed by would show in
// the sender's own cycles: they are reported, and only those may be missing.
TEST_F(AudioTakeJack, AGraphStalledNowAndThenLosesNoCapturedBlock)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdstallcap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    SignalClient sender(jacktest::UniqueName("hdstallsend"));
    SignalClient staller(jacktest::UniqueName("hdstaller"), 30, 3 * kRate / 2);
    ASSERT_TRUE(sender.IsOpen() && staller.IsOpen());
    ASSERT_NO_FATAL_FAILURE(PatchIn(sender));

    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    const size_t heard = capture.CapturedCount();
    const int64_t sentFrom = sender.LastCycle();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    RunFrames(sender, 6 * kRate);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_GE(staller.Stalls(), 3);
    const int64_t began = SongStartFrame(capture, heard);
    const std::vector<Take> takes = TakesOf(song, 2);
    ASSERT_EQ(takes.size(), 1u);
    const Alignment a = Align(takes[0].samples, sentFrom, sender.LastCycle());
    ASSERT_GE(a.first, 0);
    EXPECT_EQ(a.first, began);
    const auto skips = SenderSkips(sender.Cycles());
    std::vector<Alignment::Break> lost;
    for (const auto& b : a.breaks) {
        // Silence in place of frames the sender was never run for: the server passed them by.
        const bool passedBy = b.silent && std::any_of(skips.begin(), skips.end(), [&](const auto& skip) {
            return skip.first <= b.frame && b.frame + b.jump <= skip.first + skip.second;
        });
        if (passedBy)
            std::printf("the server passed by:%s\n", Describe({b}).c_str());
        else
            lost.push_back(b);
    }
    EXPECT_TRUE(lost.empty()) << Describe(lost);
    app->CloseDocumentWithoutAsking(doc);
}

// Loop recording and punch while the machine is busy, on the kind of server a user runs
// (asynchronous: it passes by the cycles a late client made it miss, and such a client is told the
// frame of the server's newer cycle while its inputs may hold the older one's): every block of the
// server's cycles in every take is the input of its own moment, or silence where the server found
// the program's cycle late (or the sender's, which holds it up); never the input of another moment.
TEST_F(AudioTakeJack, UnderLoadLoopPassesAndPunchesHoldOnlyTheirOwnMoments)
{
    // A server of its own only (not the shared synchronous one as well).
    const std::string name = jacktest::UniqueName("hdtakeload");
    const std::string log = home.File("jackd.log");
    std::string why;
    const int server = jacktest::StartServer(name, &why, false, log);
    if (server < 0 && why.find("not installed") != std::string::npos)
        GTEST_SKIP() << why;
    ASSERT_GT(server, 0) << why;
    const char* before = std::getenv("JACK_DEFAULT_SERVER");
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // The program goes before its server; the clients below close before this does.
    struct Restore {
        std::unique_ptr<CTunemillApp>& app;
        std::string before;
        bool had;
        int server;
        ~Restore()
        {
            if (app) {
                app->ExitInstance();
                app.reset();
            }
            if (had)
                setenv("JACK_DEFAULT_SERVER", before.c_str(), 1);
            else
                unsetenv("JACK_DEFAULT_SERVER");
            jacktest::StopServer(server, false);
        }
    } restore{app, before ? before : "", before != nullptr, server};
    jacktest::PeerClient capture(jacktest::UniqueName("hdloadcap"));
    ASSERT_TRUE(capture.IsOpen());
    StartWithInput(capture);
    SignalClient sender(jacktest::UniqueName("hdloadsend"));
    ASSERT_TRUE(sender.IsOpen());
    ASSERT_NO_FATAL_FAILURE(PatchIn(sender));

    BlockTally tally;
    int takes = 0;
    {
        BusyMachine busy(home.File("busy-disk.bin"));
        {
            SCOPED_TRACE("loop");
            CTunemillDoc* doc = NewSong();
            ASSERT_NE(doc, nullptr);
            CSeq* song = doc->GetSong();
            CSeq::Loop loop;
            loop.stopAtEnd = loop.loopContinuously = 1;
            loop.end = song->GetTempoMap()->SamplesToTicks(3 * kRate / 2, kRate);
            song->SetLoop(loop);
            const int64_t pass = song->TicksToSamples(loop.end);
            const size_t heard = capture.CapturedCount();
            ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
            RunFrames(sender, 6 * kRate);
            ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
            const int64_t began = SongStartFrame(capture, heard);
            ASSERT_GE(began, 0);
            const std::vector<Take> passes = TakesOf(song, 2);
            EXPECT_GE(passes.size(), 3u);
            for (size_t i = 0; i < passes.size(); ++i) {
                EXPECT_EQ(passes[i].name, "Record 1, Take " + std::to_string(i + 1));
                tally.Add(passes[i].samples, began + static_cast<int64_t>(i) * pass + passes[i].startSample, sender.LateSpans(),
                          "pass " + std::to_string(i + 1));
            }
            takes += static_cast<int>(passes.size());
            app->CloseDocumentWithoutAsking(doc);
        }
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE("punch " + std::to_string(k));
            CTunemillDoc* doc = NewSong();
            ASSERT_NE(doc, nullptr);
            CSeq* song = doc->GetSong();
            CTempoMap* map = song->GetTempoMap();
            STransportState& state = app->GetTransportState();
            state.autoPunch = 1;
            state.punchIn = map->SamplesToTicks(kRate, kRate);
            state.punchOut = map->SamplesToTicks(5 * kRate / 2, kRate) - 1;
            const size_t heard = capture.CapturedCount();
            ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
            RunFrames(sender, 3 * kRate);
            ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));   // Record again in Auto Punch ends the pass
            state.autoPunch = 0;
            const int64_t began = SongStartFrame(capture, heard);
            ASSERT_GE(began, 0);
            const std::vector<Take> punched = TakesOf(song, 2);
            ASSERT_EQ(punched.size(), 1u);
            EXPECT_GE(punched[0].startSample, song->TicksToSamples(state.punchIn));
            tally.Add(punched[0].samples, began + punched[0].startSample, sender.LateSpans(), "punch " + std::to_string(k));
            ++takes;
            app->CloseDocumentWithoutAsking(doc);
        }
    }
    // The server tells of each client it found late: the program, or the sender, which holds the
    // program up with it (the program waits for its input, so the server names only the sender).
    std::ifstream lines(log);
    const std::string ours = "client = " + input.substr(0, input.find(':')) + " was not finished";
    const std::string senders = "client = " + sender.PortName().substr(0, sender.PortName().find(':')) + " was not finished";
    int lateCycles = 0;
    for (std::string line; std::getline(lines, line);)
        lateCycles += line.find(ours) != std::string::npos || line.find(senders) != std::string::npos;
    std::printf("%d takes, %d blocks: %d silent in %d stretches, %d in cycles the sender ran late; the server found "
                "%d cycles of the program or the sender late\n",
                takes, tally.blocks, tally.silent, tally.silentStretches, tally.bySender, lateCycles);
    std::string wrong;
    for (const std::string& w : tally.wrong)
        wrong += "\n" + w;
    EXPECT_TRUE(tally.wrong.empty()) << tally.wrong.size() << " blocks of another moment or of no signal:" << wrong;
    EXPECT_LE(tally.silentStretches, lateCycles) << "silence where no cycle of the program was late";
}

}  // namespace
