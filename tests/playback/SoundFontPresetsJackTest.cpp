// The built-in SoundFont synth holds only the samples of presets a song chooses, loaded before it
// plays: a song played through the engine on a private JACK server is recorded from the synth's
// output by a client of the test's own, cycle by cycle, against the server's microsecond clock.
#include "EngineFixture.h"
#include "JackTestServer.h"

#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "engine/core/SoundFontSynth.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Per cycle of the synth's left output: when it ran, its energy and the energy of its first
// difference (their ratio tells a dull sound from a bright one).
class Recorder {
public:
    struct Block {
        int64_t usecs;
        uint32_t frames;
        double energy;
        double slope;
    };

    explicit Recorder(const std::string& name) : m_blocks(20000)
    {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &Recorder::OnProcess, this);
        jack_activate(m_client);
    }
    ~Recorder()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    jack_client_t* Client() const { return m_client; }
    bool Connect(const std::string& source)
    {
        return m_client && jack_connect(m_client, source.c_str(), jack_port_name(m_in)) == 0;
    }
    std::vector<Block> Blocks() const
    {
        const size_t n = m_count.load(std::memory_order_acquire);
        return std::vector<Block>(m_blocks.begin(), m_blocks.begin() + static_cast<long>(n));
    }

private:
    static int OnProcess(jack_nframes_t n, void* arg)
    {
        auto* self = static_cast<Recorder*>(arg);
        const size_t at = self->m_count.load(std::memory_order_relaxed);
        if (at >= self->m_blocks.size())
            return 0;
        auto* in = static_cast<const float*>(jack_port_get_buffer(self->m_in, n));
        Block b{static_cast<int64_t>(jack_get_time()), n, 0, 0};
        for (jack_nframes_t i = 0; i < n; ++i) {
            b.energy += double(in[i]) * in[i];
            const double d = double(in[i]) - self->m_last;
            b.slope += d * d;
            self->m_last = in[i];
        }
        self->m_blocks[at] = b;
        self->m_count.store(at + 1, std::memory_order_release);
        return 0;
    }
    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    std::vector<Block> m_blocks;
    std::atomic<size_t> m_count{0};
    double m_last = 0;
};

// What the blocks between two moments hold: RMS level and the RMS frequency (from the slope).
struct Span {
    double rms = 0;
    double hz = 0;
};

Span Measure(const std::vector<Recorder::Block>& blocks, int64_t from, int64_t to)
{
    double energy = 0, slope = 0, frames = 0;
    for (const auto& b : blocks)
        if (b.usecs >= from && b.usecs < to) {
            energy += b.energy;
            slope += b.slope;
            frames += b.frames;
        }
    Span s;
    if (frames > 0 && energy > 0) {
        s.rms = std::sqrt(energy / frames);
        s.hz = jacktest::Rate / (2 * M_PI) * std::sqrt(slope / energy);
    }
    return s;
}

std::string SynthLeftPort(jack_client_t* any)
{
    std::string found;
    const char** ports = jack_get_ports(any, "-synth.*:left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (ports && ports[0])
        found = ports[0];
    if (ports)
        jack_free(ports);
    return found;
}

constexpr int Marimba = 12;   // a soft mallet: most of its sound in the fundamental
constexpr int SawLead = 81;   // a sawtooth: bright, all harmonics
constexpr int Organ = 16;

class SoundFontPresetsJack : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        std::string why;
        if (!jacktest::EnsureServer(&why))
            GTEST_SKIP() << why;
        if (CSoundFontSynth::DefaultSoundFontPath().empty())
            GTEST_SKIP() << "fluid-soundfont-gm is not installed";
        WriteIni("[Options]\nSendLocalOff=0\n");
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        engine->GetMidiPorts().CloseMidiOutPorts();
        ASSERT_TRUE(engine->GetMidiPorts().OpenMidiOutPortByName("SoundFont synth"));
        synth = engine->GetCore()->GetSoundFontSynth(engine->GetMidiPorts().GetMidiOutPort(0)->GetId());
        ASSERT_NE(synth, nullptr);
        ASSERT_TRUE(synth->WaitReady(60000));
        ASSERT_EQ(synth->GetDefaultLoadResult(), CSoundFontSynth::loadOk);
        ASSERT_TRUE(synth->WaitPreloaded(60000));
        if (!synth->LoadsSamplesOnDemand())
            GTEST_SKIP() << "this FluidSynth cannot hold presets loaded (2.2 or later needed)";
        second = song->GetTempoMap()->SamplesToTicks(jacktest::Rate, jacktest::Rate);
    }
    void TearDown() override
    {
        if (engine && engine->IsOpen()) {
            engine->Stop(nullptr, true);
            engine->SetPlaySong(nullptr);
            engine->Close();
        }
        for (CSeq* s : {song, other})
            CSeq::Destroy(s);
        EngineFixture::TearDown();
    }
    static CStream* Clip(CSeq* s, int number)
    {
        CTrack* track = CTrack::Create(s, number);
        track->SetPort(0);
        track->SetChannel(-1);
        return CStream::Create(track, 16, true);
    }
    static void Patch(CStream* clip, int32_t tick, int program, int channel = 0)
    {
        CEvent e;
        e.Init(CEvent::Patch, tick);
        e.SetChannel(channel);
        e.SetPatch(program);
        e.SetBank(-1);
        e.SetBankMethod(0);
        clip->AppendEvent(e);
    }
    static void Note(CStream* clip, int32_t tick, int key, int duration, int channel = 0)
    {
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetChannel(channel);
        e.SetKey(key);
        e.SetVelocity(110);
        e.SetDuration(duration);
        clip->AppendEvent(e);
    }
    bool Held(int program, int channel = 0, int bank = 0) const
    {
        return synth->IsPresetHeld({channel, bank, program});
    }

    CSeq* song = CSeq::Create();
    CSeq* other = CSeq::Create();
    CSoundFontSynth* synth = nullptr;
    int32_t second = 0;
};

TEST_F(SoundFontPresetsJack, AFirstNoteOnAnUnloadedPresetSoundsSoonAfterPlayAndAProgramChangeMidSongIsHeardOnItsNote)
{
    // Tick 0: a marimba's note; one second in, the program changes to a saw lead for the next.
    CStream* clip = Clip(song, 0);
    Patch(clip, 0, Marimba);
    Note(clip, 0, 60, second * 4 / 10);
    Patch(clip, second, SawLead);
    Note(clip, second, 60, second * 4 / 10);
    // Only the channels' defaults are loaded so far.
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(0, 9));
    EXPECT_FALSE(Held(Marimba));
    EXPECT_FALSE(Held(SawLead));

    Recorder recorder(jacktest::UniqueName("hdsfpreset_rec"));
    ASSERT_NE(recorder.Client(), nullptr);
    std::string left;
    for (int i = 0; i < 200 && (left = SynthLeftPort(recorder.Client())).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(recorder.Connect(left)) << left;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Play as the program does it: the song becomes the play song, then it starts.
    const int64_t pressed = static_cast<int64_t>(jack_get_time());
    ASSERT_TRUE(engine->SetPlaySong(song));
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    while (static_cast<int64_t>(jack_get_time()) - pressed < 1800000) {
        engine->PumpAudio(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine->Stop(nullptr, false);  // the song may have ended by itself
    EXPECT_TRUE(Held(Marimba));
    EXPECT_TRUE(Held(SawLead));

    const auto blocks = recorder.Blocks();
    EXPECT_LT(Measure(blocks, 0, pressed).rms, 1e-5) << "silent before Play";
    // The first cycle above -50 dBFS.
    int64_t onset = -1;
    for (const auto& b : blocks)
        if (b.usecs >= pressed && std::sqrt(b.energy / b.frames) > 0.003) {
            onset = b.usecs;
            break;
        }
    ASSERT_GE(onset, 0) << "the first note was never heard";
    EXPECT_LT(onset - pressed, 100000) << "the first note sounded " << (onset - pressed) / 1000 << " ms after Play";

    const Span first = Measure(blocks, onset + 50000, onset + 350000);
    const Span changed = Measure(blocks, onset + 1050000, onset + 1350000);
    std::printf("first note %lld ms after Play; marimba %.0f Hz at %.4f RMS, after the change %.0f Hz at %.4f RMS\n",
                static_cast<long long>((onset - pressed) / 1000), first.hz, first.rms, changed.hz, changed.rms);
    EXPECT_GT(first.rms, 0.003);
    EXPECT_GT(changed.rms, 0.003) << "the note after the program change is silent";
    // The saw's harmonics lift its RMS frequency well above the marimba's, on the same key.
    EXPECT_GT(changed.hz, 2 * first.hz) << "marimba " << first.hz << " Hz, after the change " << changed.hz << " Hz";
}

TEST_F(SoundFontPresetsJack, ChoosingAnotherSongLetsGoOfTheFirstSongsPresetsAndPlayLoadsWhatEditsAdded)
{
    CStream* clip = Clip(song, 0);
    Patch(clip, 0, Marimba);
    Note(clip, 0, 60, 100);
    // Bank selects and a forced channel count: controller 0 picks bank 8 for channel 3's program;
    // the track forced to the drum channel chooses a kit.
    CStream* drums = Clip(other, 1);
    drums->GetTrack()->SetChannel(9);
    Patch(drums, 0, 25);
    CStream* organ = Clip(other, 2);
    CEvent bank;
    bank.Init(CEvent::Control, 0);
    bank.SetChannel(3);
    bank.SetData1(0);
    bank.SetData2(8);
    organ->AppendEvent(bank);
    Patch(organ, 1, Organ, 3);

    ASSERT_TRUE(engine->SetPlaySong(song));
    ASSERT_TRUE(synth->WaitPreloaded(30000));
    EXPECT_TRUE(Held(Marimba));
    const int withFirst = synth->GetHeldPresetCount();

    ASSERT_TRUE(engine->SetPlaySong(other));
    ASSERT_TRUE(synth->WaitPreloaded(30000));
    EXPECT_FALSE(Held(Marimba)) << "the first song's preset is let go";
    EXPECT_TRUE(Held(25, 9)) << "the drum channel's kit";
    EXPECT_TRUE(Held(Organ, 3, 8));
    EXPECT_TRUE(Held(0)) << "the channels' defaults stay";
    EXPECT_TRUE(Held(0, 9));
    EXPECT_EQ(synth->GetHeldPresetCount(), withFirst + 1);

    // An edit after the song was chosen: Play loads its preset before the song starts.
    Patch(organ, 2, SawLead, 3);
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    EXPECT_TRUE(synth->WaitPreloaded(30000));
    EXPECT_TRUE(Held(SawLead, 3, 8));
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

}  // namespace
