// Audio tracks on a private JACK server: wave files written by sox play through the engine's
// audio ports beside a MIDI track, and the test's own client captures both. The captured audio is
// lined up on the frame the engine reports playback began at (never on the signal) and must equal
// the files' samples at their clips' positions; the notes land on their ticks' frames. An armed
// track records what the test client sends into an input, read back with soundfile, within the
// punch window when one is set, and whole when the engine closes in the middle of the take. The
// output meters read while a file plays match numpy's peaks of the same 40 ms windows. A wave
// file's preview plays on the first output as it is.
#include "AudioJackFixture.h"
#include "support/CycleAllocations.h"
#include "support/TestPaths.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudTransport.h"
#include "audio/AudWaveFile.h"
#include "engine/AudioInputArming.h"
#include "engine/MidiPorts.h"
#include "engine/WavePreview.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/SeqCoreBase.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

namespace {

using hd::test::CycleAllocationCount;

// Output meter readings taken on the process thread at the end of the cycle where each 40 ms of
// the play ends: the play's frames each reading covers, and the left side's peak in dB.
struct MeterTaps {
    static constexpr int64_t kWindow = jacktest::Rate / 25;
    static constexpr int kMax = 256;
    std::array<int64_t, kMax> to{};
    std::array<double, kMax> db{};
    std::atomic<int> count{0};
    int64_t next = kWindow;
    CAudTransport* transport = nullptr;
};
std::atomic<MeterTaps*> g_taps{nullptr};

void TakeMeterAtWindowEnd(bool entering)
{
    MeterTaps* taps = g_taps.load(std::memory_order_acquire);
    if (entering || !taps || !taps->transport->IsPlaying())
        return;
    const int64_t pos = taps->transport->GetPosition();
    const int n = taps->count.load(std::memory_order_relaxed);
    if (pos < taps->next || n >= MeterTaps::kMax)
        return;
    taps->to[static_cast<size_t>(n)] = pos;
    taps->db[static_cast<size_t>(n)] = taps->transport->TakeOutputPeakDb(0);
    taps->count.store(n + 1, std::memory_order_release);
    taps->next = (pos / MeterTaps::kWindow + 1) * MeterTaps::kWindow;
}

TEST_F(AudioJack, MonoFilesPannedApartAndAStereoFilePlaySampleExactlyWithTheMidi)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_peer"));
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(peer.OpenAudio(2, 0, jacktest::Rate * 10));
    OpenWith(peer);
    const std::string monoA = Sox("a.wav", "-c 1"), stereo = Sox("s.wav", "-c 2");
    ASSERT_FALSE(monoA.empty());
    ASSERT_FALSE(stereo.empty());
    const std::vector<std::string> outs = Ports(false);
    ASSERT_EQ(outs.size(), 2u);
    Connect(outs[0], peer.AudioCaptureName(0));
    Connect(outs[1], peer.AudioCaptureName(1));

    // Two mono tracks panned hard left and right, the right one later, and a MIDI track.
    const CAudEvent* left = AddWave(1, monoA, 0, 0);
    const CAudEvent* right = AddWave(2, monoA, 240, 127);
    CTrack* midiTrack = CTrack::Create(song, 3);
    midiTrack->SetPort(0);
    CStream* midi = CStream::Create(midiTrack, 4, true);
    for (int32_t tick : {0, 120}) {
        CEvent n;
        n.Init(CEvent::Note, tick);
        n.SetKey(60);
        n.SetVelocity(100);
        n.SetDuration(10);
        midi->AppendEvent(n);
    }
    ASSERT_TRUE(engine->SetPlaySong(song));
    CycleAllocationCount allocations(engine->GetCore());
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int64_t rightAt = song->TicksToSamples(240);
    const int64_t total = rightAt + right->GetDuration() + 256;
    const int64_t start = WaitForStart(before);
    ASSERT_GE(start, peer.AudioCaptureStart());
    RunUntil(peer, start + total + 1024);
    engine->Stop(nullptr, false);  // the song may have ended by itself

    const std::vector<float> L = peer.AudioCaptured(0), R = peer.AudioCaptured(1);
    const int64_t at = start - peer.AudioCaptureStart();
    ASSERT_GE(static_cast<int64_t>(L.size()), at + total);
    const std::vector<double> a = Samples(left), b = Samples(right);
    int wrong = 0;
    for (int64_t i = 0; i < total; ++i) {
        const float wantL = i < left->GetDuration() ? static_cast<float>(a[static_cast<size_t>(i)]) : 0.0f;
        const int64_t j = i - rightAt;
        const float wantR = j >= 0 && j < right->GetDuration() ? static_cast<float>(b[static_cast<size_t>(j)]) : 0.0f;
        wrong += L[static_cast<size_t>(at + i)] != wantL || R[static_cast<size_t>(at + i)] != wantR;
    }
    EXPECT_EQ(wrong, 0);
    std::vector<int64_t> ons;
    for (const auto& e : peer.Captured())
        if (e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
            ons.push_back(e.frame);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0], start);
    EXPECT_EQ(ons[1], start + song->TicksToSamples(120));
    EXPECT_EQ(engine->GetAudioTransport().GetUnderrunCount(), 0);
    // The cycles that played all this allocated nothing.
    EXPECT_EQ(allocations.Count(), 0);

    // A stereo file at pan 64 keeps both its sides at unity.
    CTrack::Destroy(song->GetTrack(1));
    CTrack::Destroy(song->GetTrack(2));
    CTrack::Destroy(song->GetTrack(3));
    const CAudEvent* both = AddWave(4, stereo, 0, 64);
    ASSERT_EQ(both->GetChannels(), 2);
    song->SetNow(0);
    ASSERT_TRUE(engine->SetPlaySong(song));
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int64_t start2 = WaitForStart(start);
    ASSERT_NE(start2, start);
    RunUntil(peer, start2 + both->GetDuration() + 1024);
    engine->Stop(nullptr, false);
    const std::vector<float> L2 = peer.AudioCaptured(0), R2 = peer.AudioCaptured(1);
    const int64_t at2 = start2 - peer.AudioCaptureStart();
    ASSERT_GE(static_cast<int64_t>(L2.size()), at2 + both->GetDuration());
    const std::vector<double> s = Samples(both);
    wrong = 0;
    for (int64_t i = 0; i < both->GetDuration(); ++i)
        wrong += L2[static_cast<size_t>(at2 + i)] != static_cast<float>(s[static_cast<size_t>(2 * i)]) ||
                 R2[static_cast<size_t>(at2 + i)] != static_cast<float>(s[static_cast<size_t>(2 * i + 1)]);
    EXPECT_EQ(wrong, 0);
}

// A client that holds the whole graph up for a while every so often, as a busy machine does:
// the server's frames go on past the cycles it missed.
class GraphStaller {
public:
    GraphStaller(int64_t everyFrames, int stallMs) : m_every(everyFrames), m_stallMs(stallMs)
    {
        m_client = jack_client_open(jacktest::UniqueName("hdstaller").c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        jack_set_process_callback(m_client, &GraphStaller::OnProcess, this);
        if (jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~GraphStaller()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool IsOpen() const { return m_client != nullptr; }
    int Stalls() const { return m_stalls.load(); }

private:
    static int OnProcess(jack_nframes_t, void* arg)
    {
        auto* self = static_cast<GraphStaller*>(arg);
        const int64_t now = jack_last_frame_time(self->m_client);
        if (self->m_last < 0)
            self->m_last = now;
        if (now - self->m_last >= self->m_every) {
            self->m_last = now;
            self->m_stalls.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(self->m_stallMs));
        }
        return 0;
    }
    jack_client_t* m_client = nullptr;
    int64_t m_every;
    int m_stallMs;
    int64_t m_last = -1;
    std::atomic<int> m_stalls{0};
};

// A graph held up 30 ms every 1.5 s makes the server pass cycles by: the audio passes them by as
// the MIDI does, so a 10 s song of sine bursts on a half-second grid of notes sounds every burst
// within a period of its note, to the end. (Before, each stall moved the audio a few periods later
// for the rest of the song.)
TEST_F(AudioJack, CyclesAStalledGraphMissedArePassedByInTheAudioAsInTheMidi)
{
    REQUIRE_JACK();
    // A server of its own, asynchronous as a user's usually is: a synchronous one waits for the
    // late client and misses no cycle.
    const std::string shared = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = jacktest::UniqueName("hdstall");
    std::string why;
    const int server = jacktest::StartServer(name, &why, false);
    ASSERT_GT(server, 0) << why;
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    struct Restore {
        std::string shared;
        int server;
        std::function<void()> before;
        ~Restore()
        {
            before();
            setenv("JACK_DEFAULT_SERVER", shared.c_str(), 1);
            jacktest::StopServer(server, false);
        }
    } restore{shared, server, [this] {
        if (patch)
            jack_client_close(std::exchange(patch, nullptr));
        if (engine)
            engine->Close();
    }};
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_peer"));
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(peer.OpenAudio(1, 0, jacktest::Rate * 14));
    OpenWith(peer);
    // Twenty bursts of 100 ms, one every half second.
    const std::string bursts = (std::filesystem::path(home) / "bursts.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 48000 -b 16 -c 1 '" + bursts +
                           "' synth 0.1 sine 1000 gain -6 pad 0 0.4 repeat 19 2>/dev/null").c_str()), 0);
    Connect(Ports(false)[0], peer.AudioCaptureName(0));
    AddWave(1, bursts, 0, 0);
    const int32_t half = song->SamplesToTicks(jacktest::Rate / 2);
    ASSERT_EQ(song->TicksToSamples(half), jacktest::Rate / 2) << "half a second is a whole number of ticks";
    CTrack* midiTrack = CTrack::Create(song, 2);
    midiTrack->SetPort(0);
    CStream* midi = CStream::Create(midiTrack, 4, true);
    for (int32_t n = 0; n < 20; ++n) {
        CEvent e;
        e.Init(CEvent::Note, n * half);
        e.SetKey(60);
        e.SetVelocity(100);
        e.SetDuration(10);
        midi->AppendEvent(e);
    }
    GraphStaller staller(jacktest::Rate * 3 / 2, 30);
    ASSERT_TRUE(staller.IsOpen());
    ASSERT_TRUE(engine->SetPlaySong(song));
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int64_t start = WaitForStart(before);
    RunUntil(peer, start + jacktest::Rate * 10 + 4096);
    engine->Stop(nullptr, false);
    EXPECT_GE(staller.Stalls(), 5);

    const std::vector<float> heard = peer.AudioCaptured(0);
    std::vector<int64_t> ons;
    for (const auto& e : peer.Captured())
        if (e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
            ons.push_back(e.frame - peer.AudioCaptureStart());
    ASSERT_EQ(ons.size(), 20u);
    for (size_t n = 0; n < ons.size(); ++n) {
        // The burst's first sample above the noise floor, looked for from a period before the note.
        int64_t onset = -1;
        for (int64_t i = std::max<int64_t>(ons[n] - 4 * 256, 0); i < static_cast<int64_t>(heard.size()) && onset < 0; ++i)
            if (std::fabs(heard[static_cast<size_t>(i)]) > 0.01f)
                onset = i;
        ASSERT_GE(onset, 0) << "note " << n << ": no burst after it";
        EXPECT_LE(std::llabs(onset - ons[n]), 256) << "note " << n << " at frame " << ons[n] << ", its burst at " << onset;
    }
}

TEST_F(AudioJack, AnArmedTrackRecordsWhatTheInputGotAsAWaveFile)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_rec"));
    ASSERT_TRUE(peer.IsOpen());
    OpenWith(peer);
    jacktest::PeerClient sender(jacktest::UniqueName("hdaudio_send"));
    ASSERT_NO_FATAL_FAILURE(PatchSender(sender));
    const std::vector<float> signal = StepSignal();

    // Without a punch the take holds everything from the start frame on; with auto punch exactly
    // the window's samples.
    struct Case {
        const char* name;
        int track;
        int32_t punchIn, punchOut;  // -1: no punch
    } cases[] = {{"no punch", 1, -1, -1}, {"auto punch 24..119", 2, 24, 119}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int64_t signalAt = sender.FrameNow() + jacktest::Rate / 10;
        sender.SetAudioSource(0, signalAt, signal);
        CTrack* track = CTrack::Create(song, k.track);
        track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
        track->SetAudioInput(0);
        track->SetRecordArmed(true);
        CAudioInputArming arming(engine->GetAudioChannels(), engine->GetMidiPorts());
        arming.ArmAudioInputs(*song);
        song->SetNow(0);
        ASSERT_TRUE(engine->SetPlaySong(song));
        if (k.punchIn >= 0)
            engine->SetPunchWindow(k.punchIn, k.punchOut);
        const int64_t before = engine->GetAudioTransport().GetStartFrame();
        ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
        const int64_t start = WaitForStart(before);
        ASSERT_NE(start, before);
        ASSERT_LT(song->TicksToSamples(120), jacktest::Rate);
        RunUntil(peer, start + jacktest::Rate);
        ASSERT_TRUE(engine->Stop(nullptr, false));
        arming.DisarmAudioInputs();
        track->SetRecordArmed(false);
        if (k.punchIn >= 0)
            engine->SetPunchWindow(-1, -1);

        ASSERT_EQ(track->GetStreams().GetCount(), 1);
        int32_t tick = -1;
        const CAudEvent* aud = track->GetStreams().GetAt(0)->GetEventPtr(0, &tick)->GetAudEvent();
        ASSERT_NE(aud, nullptr);
        int64_t from = 0;  // the first sample of the play the take holds
        if (k.punchIn >= 0) {
            from = song->TicksToSamples(k.punchIn);
            EXPECT_EQ(tick, k.punchIn);
            ASSERT_EQ(aud->GetDuration(), song->TicksToSamples(k.punchOut + 1) - from);
        } else {
            ASSERT_GT(aud->GetDuration(), jacktest::Rate / 2);
        }
        // The take's store file, read back as a wave file by our reader and by soundfile, is what
        // the client sent over those samples.
        ASSERT_TRUE(aud->GetMaterial() && !aud->GetMaterial()->GetSegments().empty());
        const std::string path = aud->GetMaterial()->GetSegments()[0].file->GetPath();
        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(path));
        ASSERT_EQ(reader.GetInfo().channels, 1);
        ASSERT_EQ(reader.GetInfo().frames, aud->GetDuration());
        std::vector<double> got(static_cast<size_t>(aud->GetDuration()));
        ASSERT_EQ(reader.ReadFrames(got.data(), aud->GetDuration()), aud->GetDuration());
        std::vector<float> want(static_cast<size_t>(aud->GetDuration()));
        int wrong = 0;
        for (int64_t i = 0; i < aud->GetDuration(); ++i) {
            const int64_t j = start + from + i - signalAt;
            want[static_cast<size_t>(i)] = j >= 0 && j < static_cast<int64_t>(signal.size()) ? signal[static_cast<size_t>(j)] : 0.0f;
            wrong += got[static_cast<size_t>(i)] != want[static_cast<size_t>(i)];
        }
        EXPECT_EQ(wrong, 0);
        const std::filesystem::path raw = std::filesystem::path(home) / "want.f32";
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(want.data()),
                                                   static_cast<std::streamsize>(want.size() * sizeof(float)));
        bool missing = false;
        const std::string differ = WaveCheck("equals '" + path + "' '" + raw.string() + "'", "", &missing);
        if (!missing)
            EXPECT_EQ(differ, "0\n");
    }
}

// The program closes its engine at a quit signal whatever plays: closing it in the middle of a
// take stops the recording first, so the take is written whole before the ports go (their close
// tells the recorder of no inputs at the server's rate) and lands on its track.
TEST_F(AudioJack, ClosingTheEngineInTheMiddleOfATakeKeepsWhatWasRecorded)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_quit"));
    ASSERT_TRUE(peer.IsOpen());
    OpenWith(peer);
    jacktest::PeerClient sender(jacktest::UniqueName("hdaudio_qsend"));
    ASSERT_NO_FATAL_FAILURE(PatchSender(sender));
    const std::vector<float> signal = StepSignal();
    const int64_t signalAt = sender.FrameNow() + jacktest::Rate / 10;
    sender.SetAudioSource(0, signalAt, signal);
    CTrack* track = CTrack::Create(song, 1);
    track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
    track->SetAudioInput(0);
    track->SetRecordArmed(true);
    CAudioInputArming arming(engine->GetAudioChannels(), engine->GetMidiPorts());
    arming.ArmAudioInputs(*song);
    ASSERT_TRUE(engine->SetPlaySong(song));
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    const int64_t start = WaitForStart(before);
    ASSERT_NE(start, before);
    RunUntil(peer, start + jacktest::Rate / 2);
    engine->Close();
    ASSERT_FALSE(engine->IsOpen());

    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    const CAudEvent* aud = track->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(aud, nullptr);
    ASSERT_GE(aud->GetDuration(), jacktest::Rate / 2);
    EXPECT_EQ(aud->GetSampleRate(), static_cast<int>(jacktest::Rate));
    const std::vector<double> got = Samples(aud);
    int wrong = 0;
    for (int64_t i = 0; i < aud->GetDuration(); ++i) {
        const int64_t j = start + i - signalAt;
        const float want = j >= 0 && j < static_cast<int64_t>(signal.size()) ? signal[static_cast<size_t>(j)] : 0.0f;
        wrong += static_cast<float>(got[static_cast<size_t>(i)]) != want;
    }
    EXPECT_EQ(wrong, 0);
}

// alsa-utils' spoken "Front Center" played at unity: each meter reading, taken on the process
// thread where a 40 ms window of the play ends, is numpy's peak of the frames it covered.
TEST_F(AudioJack, TheOutputMetersMatchNumpysPeaksOfTheSameWindows)
{
    REQUIRE_JACK();
    const std::string wave = "/usr/share/sounds/alsa/Front_Center.wav";
    if (!std::filesystem::exists(wave))
        GTEST_SKIP() << wave << " is missing (alsa-utils)";
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_meter"));
    ASSERT_TRUE(peer.IsOpen());
    OpenWith(peer);
    const CAudEvent* aud = AddWave(1, wave, 0, 64);
    ASSERT_GT(aud->GetDuration(), jacktest::Rate);
    ASSERT_TRUE(engine->SetPlaySong(song));
    MeterTaps taps;
    taps.transport = &engine->GetAudioTransport();
    engine->GetAudioTransport().TakeOutputPeakDb(0);  // what earlier plays left
    g_taps.store(&taps);
    auto* core = dynamic_cast<CSeqCoreBase*>(engine->GetCore());
    ASSERT_NE(core, nullptr);
    core->SetCycleObserver(&TakeMeterAtWindowEnd);
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int64_t start = WaitForStart(before);
    ASSERT_NE(start, before);
    RunUntil(peer, start + aud->GetDuration() + jacktest::Rate / 10);
    engine->Stop(nullptr, false);  // the song may have ended by itself
    core->SetCycleObserver(nullptr);
    g_taps.store(nullptr);

    const int n = taps.count.load();
    ASSERT_GE(n, static_cast<int>(aud->GetDuration() / MeterTaps::kWindow) - 1);
    std::string spans;
    for (int i = 0; i < n; ++i)
        spans += std::to_string(i ? taps.to[static_cast<size_t>(i - 1)] : 0) + " " +
                 std::to_string(taps.to[static_cast<size_t>(i)]) + "\n";
    bool missing = false;
    std::istringstream peaks(WaveCheck("peaks '" + wave + "'", spans, &missing));
    if (missing)
        GTEST_SKIP() << "no numpy or soundfile";
    int compared = 0, wrong = 0;
    for (int i = 0; i < n; ++i) {
        std::string text;
        ASSERT_TRUE(peaks >> text) << i;
        const double want = text == "-inf" ? -INFINITY : std::stod(text), got = taps.db[static_cast<size_t>(i)];
        if (std::isinf(want)) {
            wrong += !(std::isinf(got) && got < 0);
            continue;
        }
        ++compared;
        if (std::fabs(got - want) > 0.1) {
            ++wrong;
            ADD_FAILURE() << "window " << i << " ending at " << taps.to[static_cast<size_t>(i)] << ": meter " << got
                          << " dB, numpy " << want << " dB";
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(compared, 20);
}

}  // namespace

// The open dialog's and Clean Audio Disk's Play: the wave file sounds on the first output's two
// sides as it is, sample for sample, and the preview ends by itself at the file's end.
TEST_F(AudioJack, AWavePreviewPlaysTheFileOnTheFirstOutputUntilItsEnd)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_preview"));
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(peer.OpenAudio(2, 0, jacktest::Rate * 10));
    OpenWith(peer);
    const std::string wave = Sox("preview.wav", "-c 1");
    ASSERT_FALSE(wave.empty());
    const std::vector<std::string> outs = Ports(false);
    ASSERT_EQ(outs.size(), 2u);
    Connect(outs[0], peer.AudioCaptureName(0));
    Connect(outs[1], peer.AudioCaptureName(1));
    std::vector<double> expected(jacktest::Rate);
    {
        CAudWaveReader reader;
        ASSERT_TRUE(reader.Open(wave));
        ASSERT_EQ(reader.ReadFrames(expected.data(), jacktest::Rate), static_cast<int64_t>(jacktest::Rate));
    }
    CWavePreview& preview = engine->GetWavePreview();
    EXPECT_FALSE(preview.Play((std::filesystem::path(home) / "missing.wav").string()));
    ASSERT_TRUE(preview.Play(wave));
    EXPECT_TRUE(preview.IsPlaying());
    for (int i = 0; i < 600 && preview.IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(preview.IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Lined up on the first sound in both.
    const std::vector<float> left = peer.AudioCaptured(0), right = peer.AudioCaptured(1);
    size_t heard = 0, first = 0;
    while (heard < left.size() && left[heard] == 0.0f)
        ++heard;
    while (first < expected.size() && expected[first] == 0.0)
        ++first;
    ASSERT_LT(heard, left.size()) << "nothing was heard";
    const size_t n = expected.size() - first;
    ASSERT_GE(left.size(), heard + n + 256);
    int wrong = 0;
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(left[heard + i] - expected[first + i]) > 1e-6 || right[heard + i] != left[heard + i])
            ++wrong;
    EXPECT_EQ(wrong, 0);
    // Then silence: nothing of it plays twice.
    for (size_t i = heard + n; i < heard + n + 256; ++i)
        EXPECT_EQ(left[i], 0.0f) << i;
}
