// Audio tracks on the virtual core's audio ports: the bridge's placement rules, the mix of clips
// into the outputs frame by frame with the MIDI of the same song, loops, volume steps, disk
// underruns, and recording from an input into an armed track.
#include "PlaybackFixture.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudFxLoop.h"
#include "audio/AudGain.h"
#include "audio/AudMixAutomation.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "audio/AutomationTrack.h"
#include "engine/AudioInputArming.h"
#include "engine/EngineAudBridge.h"
#include "engine/MidiPorts.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// Samples of a clip as the tests give them: whole steps of 2^16, so that they pass through the
// float mix exactly.
class VectorWave : public IAudWaveData {
public:
    explicit VectorWave(std::vector<int32_t> s, int slowAfter = -1) : m_samples(std::move(s)), m_slowAfter(slowAfter) {}
    bool Read(int64_t first, int64_t last, int32_t* out) const override
    {
        if (m_slowAfter >= 0 && m_reads.fetch_add(1) >= m_slowAfter)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int64_t i = first; i <= last; ++i)
            out[i - first] = i >= 0 && i < static_cast<int64_t>(m_samples.size()) ? m_samples[static_cast<size_t>(i)] : 0;
        return true;
    }
    std::vector<int32_t> m_samples;
    int m_slowAfter;
    mutable std::atomic<int> m_reads{0};
};

std::vector<int32_t> Ramp(int count, int seed)
{
    std::vector<int32_t> s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        s[static_cast<size_t>(i)] = ((i * seed + 11) % 2001 - 1000) * 65536;
    return s;
}

float AsFloat(int32_t v) { return static_cast<float>(v / 2147483648.0); }

class AudioPlayback : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        engine->Close();
        CSeq::Destroy(song);
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=500\nAudioOutputs=4\nAudioInputs=4\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        ASSERT_EQ(song->GetAudDocument()->GetSampleRate(), 48000);  // the device layer's rate
    }
    void TearDown() override
    {
        CAudStore::SetFolder("");
        PlaybackFixture::TearDown();
    }
    CEngineAudBridge* Bridge() { return dynamic_cast<CEngineAudBridge*>(song->GetAudBridge()); }

    CAudEvent* AddAudio(CStream* clip, int32_t tick, std::shared_ptr<const IAudWaveData> wave, int64_t frames)
    {
        CAudEvent* aud = CAudEvent::Create();
        aud->SetDuration(frames);
        aud->SetWaveData(std::move(wave));
        CEvent e;
        e.InitAudio(aud);
        e.SetTime(tick);
        EXPECT_TRUE(clip->InsertEvents(clip->FindTimeAfter(tick), e, 1));
        return aud;
    }
    // An audio track on audio output 0 with the pan given.
    CStream* AudioTrack(int number, int pan)
    {
        CStream* clip = AddClip(number, engine->GetMidiPorts().AudioChannelToPort(0));
        clip->GetTrack()->SetPan(pan);
        return clip;
    }
    // Runs whole periods with the disk kept ahead, as a real-time clock would leave it time to.
    int RunFed(int64_t frames)
    {
        int result = 0;
        for (int64_t done = 0; done < frames && result == 0; done += Virtual().GetPeriod()) {
            engine->GetAudioTransport().FillNow();
            Virtual().Advance(Virtual().GetPeriod());
            engine->PumpPlayback();
            result = engine->PumpAudio(nullptr);
        }
        return result;
    }
    // What an output side played from the frame playback began on.
    std::vector<float> Played(int side)
    {
        const std::vector<float>& all = Virtual().GetAudioOutput(side);
        const int64_t from = engine->GetAudioTransport().GetStartFrame() - Virtual().GetAudioStartFrame();
        EXPECT_GE(from, 0);
        return from >= 0 && from <= static_cast<int64_t>(all.size()) ? std::vector<float>(all.begin() + from, all.end())
                                                                      : std::vector<float>{};
    }
};

TEST_F(AudioPlayback, TheBridgePlacesClipsTracksAndLoopsAsTheEngineNeedsThem)
{
    ASSERT_EQ(engine->GetAudioChannels().GetOutputCount(), 4);
    ASSERT_EQ(engine->GetAudioChannels().GetInputCount(), 4);
    auto wave = std::make_shared<VectorWave>(Ramp(100, 3));

    // The first audio recorded into a MIDI track with audio input 3 takes it to the audio port of
    // channel 3, panned to the right (an odd channel); input 2 to the left.
    struct Move {
        int input, channel, pan;
    } moves[] = {{3, 3, 127}, {2, 2, 0}};
    int number = 10;
    for (const Move& m : moves) {
        CStream* clip = AddClip(number, 0);
        clip->GetTrack()->SetAudioInput(m.input);
        AddAudio(clip, 0, wave, 100);
        EXPECT_EQ(clip->GetTrack()->GetPort(), engine->GetMidiPorts().AudioChannelToPort(m.channel)) << m.input;
        EXPECT_EQ(engine->GetMidiPorts().PortToAudioChannel(clip->GetTrack()->GetPort()), m.channel);
        EXPECT_EQ(clip->GetTrack()->GetPan(), m.pan);
        CAudTrack* audio = song->GetAudDocument()->GetTrack(number);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetOutputChannel(), m.channel);
        EXPECT_EQ(audio->GetPan(), m.pan);
        ++number;
    }

    // A hot spot and anchor that would start the audio before sample 0 are both set to 0;
    // one that still starts at or after 0 is kept.
    struct Place {
        int32_t tick;
        int64_t hot, anchor, wantHot, wantAnchor;
    } places[] = {{0, 5, 0, 0, 0}, {120, 30000, 1, 0, 0}, {120, 20000, 0, 20000, 0}, {120, 0, 24000, 0, 24000}};
    CStream* clip = AudioTrack(20, 64);
    for (const Place& p : places) {
        CAudEvent* aud = CAudEvent::Create();
        aud->SetDuration(10);
        aud->SetHotSpot(p.hot);
        aud->SetAnchorPoint(p.anchor);
        CEvent e;
        e.InitAudio(aud);
        e.SetTime(p.tick);
        const int at = clip->FindTimeAfter(p.tick);
        ASSERT_TRUE(clip->InsertEvents(at, e, 1));
        const CAudEvent* stored = clip->GetEventPtr(at, nullptr)->GetAudEvent();
        EXPECT_EQ(stored->GetHotSpot(), p.wantHot) << p.tick << " " << p.hot;
        EXPECT_EQ(stored->GetAnchorPoint(), p.wantAnchor);
    }
    CAudTrack* audio = song->GetAudDocument()->GetTrack(20);
    ASSERT_EQ(audio->GetLength(), 4);
    EXPECT_EQ(audio->GetPositionAt(1), song->TicksToSamples(120));

    // A loop that ends at tick 959 reaches the engine as the samples of ticks 0 and 960.
    Bridge()->SetLoop(true, 0, 959);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), 0);
    EXPECT_EQ(song->GetAudDocument()->GetLoopThru(), song->TicksToSamples(960));
    Bridge()->SetLoop(false, 0, 959);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), -1);
}

TEST_F(AudioPlayback, MixAutomationTakesTrackControllersOnlyWhereAnEnvelopePairExists)
{
    CStream* audioClip = AudioTrack(1, 64);
    AddAudio(audioClip, 0, std::make_shared<VectorWave>(Ramp(10, 1)), 10);
    AddController(audioClip, 480, 7, 100);
    AddController(audioClip, 480, 10, 20);
    AddController(audioClip, 960, 41, 127, 3);  // output 8 + 1 (none here) ...
    AddController(audioClip, 960, 40, 79, 3);   // output 1, right side
    // A MIDI track with the automation flag but no audio track: its pan adds no point anywhere.
    CStream* midiClip = AddClip(2, 0);
    midiClip->GetTrack()->SetMixAutomationFlag(true);
    AddController(midiClip, 240, 10, 100);
    ASSERT_TRUE(Bridge()->SetPlayDocument());
    const CAudMixAutomation* mix = song->GetAudDocument()->GetMixAutomation();
    const auto* vol = mix->GetTrackEnvelope(1, CAudMixAutomation::TrackVolume);
    const auto* pan = mix->GetTrackEnvelope(1, CAudMixAutomation::TrackPan);
    ASSERT_TRUE(vol && pan);
    ASSERT_EQ(vol->size(), 2u);
    EXPECT_EQ((*vol)[0].value, 1.0f);
    EXPECT_EQ((*vol)[1].sample, song->TicksToSamples(480));
    EXPECT_FLOAT_EQ((*vol)[1].value, static_cast<float>(AudMidiVolToGain(100)));
    ASSERT_EQ(pan->size(), 2u);
    EXPECT_FLOAT_EQ((*pan)[1].value, 20 / 127.0f);
    EXPECT_EQ(mix->GetTrackEnvelope(2, CAudMixAutomation::TrackPan), nullptr);
    EXPECT_EQ(mix->GetTrackEnvelope(2, CAudMixAutomation::TrackVolume), nullptr);
    const auto* right1 = mix->GetOutputEnvelope(1, 1);
    ASSERT_NE(right1, nullptr);
    ASSERT_EQ(right1->size(), 2u);
    EXPECT_EQ((*right1)[0].value, 1.0f);  // velocity 103 at the start
    EXPECT_FLOAT_EQ((*right1)[1].value, 0.125f);
}

TEST_F(AudioPlayback, TwoMonoClipsPannedApartPlaySampleExactlyWithTheMidi)
{
    const int n = 30000;
    auto left = std::make_shared<VectorWave>(Ramp(n, 7));
    auto right = std::make_shared<VectorWave>(Ramp(n, 13));
    AddAudio(AudioTrack(1, 0), 0, left, n);
    AddAudio(AudioTrack(2, 127), 240, right, n);
    CStream* midi = AddClip(3, 0);
    AddNote(midi, 0, 60, 100, 10);
    AddNote(midi, 120, 62, 100, 10);
    Virtual().ClearAudioOutput();
    Start();
    RunFed(48000);
    const std::vector<float> L = Played(0), R = Played(1);
    ASSERT_GE(L.size(), size_t(40000));
    const int64_t rightAt = song->TicksToSamples(240);
    int wrong = 0;
    for (int64_t i = 0; i < 40000; ++i) {
        const float wantL = i < n ? AsFloat(left->m_samples[static_cast<size_t>(i)]) : 0.0f;
        const int64_t j = i - rightAt;
        const float wantR = j >= 0 && j < n ? AsFloat(right->m_samples[static_cast<size_t>(j)]) : 0.0f;
        wrong += L[static_cast<size_t>(i)] != wantL || R[static_cast<size_t>(i)] != wantR;
    }
    EXPECT_EQ(wrong, 0);
    // The notes land on the frames of their ticks counted from the same start frame.
    std::vector<Sent> ons = NoteOns(Take(0));
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].frame, engine->GetAudioTransport().GetStartFrame());
    EXPECT_EQ(ons[1].frame, engine->GetAudioTransport().GetStartFrame() + song->TicksToSamples(120));
    EXPECT_EQ(engine->GetAudioTransport().GetUnderrunCount(), 0);
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

// A song can outlive the engine it was made under: it then reaches no transport, and the engine
// that plays it next hears its tracks' live changes.
TEST_F(AudioPlayback, ASongOutlivesItsEngineAndFollowsTheEngineThatPlaysItNext)
{
    const int n = 30000;
    AddAudio(AudioTrack(1, 0), 0, std::make_shared<VectorWave>(Ramp(n, 7)), n);
    CTrack* track = song->GetTrack(1);
    engine.reset();
    EXPECT_EQ(Bridge()->Transport(), nullptr);
    track->SetMute(true);  // heard by no engine
    track->SetMute(false);

    engine = std::make_unique<CEngine>();
    ASSERT_EQ(engine->Open("virtual"), 0);
    Virtual().ClearAudioOutput();
    Start();
    EXPECT_EQ(Bridge()->Transport(), &engine->GetAudioTransport());
    RunFed(4800);
    // A fader's live move reaches the transport through the engine track's advise.
    CEvent silence;
    silence.InitWithData(CEvent::Control, 7, 0);
    engine->SendTrackEventNow(track, silence);
    RunFed(9600);
    const std::vector<float> L = Played(0);
    ASSERT_GE(L.size(), size_t(14400));
    EXPECT_NE(L[100], 0.0f) << "the clip plays before the move";
    EXPECT_TRUE(std::all_of(L.end() - 2400, L.end(), [](float v) { return v == 0.0f; })) << "silenced while it plays";
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

// A track's mute, a solo of another track, its volume and its pan while the song plays: the
// setter stores the value in the song and in the engine's track and leaves what plays alone; the
// engine's live send of it (what the document's transport hands on) is heard from the next period.
TEST_F(AudioPlayback, TheSettersStoreOnlyAndTheLiveSendIsHeardAtOnce)
{
    const int n = 200000;
    auto wave = std::make_shared<VectorWave>(Ramp(n, 7));
    AddAudio(AudioTrack(1, 64), 0, wave, n);
    AddAudio(AudioTrack(2, 64), 0, std::make_shared<VectorWave>(std::vector<int32_t>(10)), 10);
    CTrack* track = song->GetTrack(1);
    CTrack* other = song->GetTrack(2);
    auto control = [](int number, int value) {
        CEvent e;
        e.InitWithData(CEvent::Control, number, value);
        return e;
    };
    const float half = static_cast<float>(AudMidiVolToGain(64));
    struct Change {
        const char* what;
        std::function<void()> set, send;
        float left, right;  // the gains heard once sent
    } changes[] = {
        {"mute", [&] { track->SetMute(true); }, [&] { engine->SendTrackState(track); }, 0, 0},
        {"solo", [&] { other->SetSolo(true); }, [&] { engine->SendAllTrackStates(song); }, 0, 0},
        {"volume", [&] { track->SetVolume(64); }, [&] { engine->SendTrackEventNow(track, control(7, 64)); }, half, half},
        {"pan", [&] { track->SetPan(0); }, [&] { engine->SendTrackEventNow(track, control(10, 0)); }, 1, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        track->SetMute(false);
        other->SetSolo(false);
        track->SetVolume(127);
        track->SetPan(64);
        song->SetNow(0);
        Virtual().ClearAudioOutput();
        Start();
        // The last 2400 frames of what each side played are the wave at these gains.
        auto heard = [&](float gl, float gr) {
            const std::vector<float> L = Played(0), R = Played(1);
            EXPECT_GE(L.size(), size_t(4800));
            int wrong = 0;
            for (size_t i = L.size() - 2400; i < L.size() && i < R.size(); ++i) {
                const float w = AsFloat(wave->m_samples[i]);
                wrong += L[i] != w * gl || R[i] != w * gr;
            }
            return wrong;
        };
        RunFed(4800);
        c.set();
        RunFed(4800);
        EXPECT_EQ(heard(1, 1), 0) << "the setter alone changed what plays";
        const CAudTrack* audio = track->GetAudTrack();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetMute(), track->IsSilenced());
        EXPECT_EQ(audio->GetVolume(), track->GetVolume());
        EXPECT_EQ(audio->GetPan(), track->GetPan());
        c.send();
        RunFed(4800);
        EXPECT_EQ(heard(c.left, c.right), 0) << "the send was not heard";
        EXPECT_TRUE(engine->Stop(nullptr, false));
    }
}

TEST_F(AudioPlayback, ALoopRepeatsSampleExactlyAndAVolumeStepLandsOnItsFrame)
{
    const int n = 300000;
    auto wave = std::make_shared<VectorWave>(Ramp(n, 5));
    CStream* clip = AudioTrack(1, 0);
    AddAudio(clip, 0, wave, n);
    AddController(clip, 600, 7, 64);  // within the loop's pass
    CStream* midi = AddClip(3, 0);
    AddNote(midi, 0, 60, 100, 10);
    // 1:1 to 3:1: the blocks end a pass on the loop's end tick, and so does the audio.
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.start = 0;
    loop.end = 960;
    song->SetLoop(loop);
    Virtual().ClearAudioOutput();
    Start();
    const int64_t pass = song->TicksToSamples(960), step = song->TicksToSamples(600);
    RunFed(3 * pass + 1024);
    const std::vector<float> L = Played(0);
    ASSERT_GE(static_cast<int64_t>(L.size()), 3 * pass);
    const float half = static_cast<float>(AudMidiVolToGain(64));
    int wrong = 0;
    for (int64_t i = 0; i < 3 * pass; ++i) {
        const int64_t at = i % pass;
        const float gain = at < step ? 1.0f : half;
        wrong += L[static_cast<size_t>(i)] != AsFloat(wave->m_samples[static_cast<size_t>(at)]) * gain;
    }
    EXPECT_EQ(wrong, 0);
    std::vector<Sent> ons = NoteOns(Take(0));
    ASSERT_GE(ons.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ons[i].frame, engine->GetAudioTransport().GetStartFrame() + static_cast<int64_t>(i) * pass) << i;
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

// The engine's aux-bus setting (Audio Options) is what each song made under it has from its making
// on, before any file is read into it; a song keeps the count it was made with.
TEST_F(AudioPlayback, SongsMadeUnderTheEngineHaveItsAuxBuses)
{
    struct Case {
        const char* setting;
        int buses;
    } cases[] = {{"AuxBuses=5\n", 5}, {"AuxBuses=0\n", 0}, {"AuxBuses=40\n", CAudFxLoop::MaxLoops}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        engine->Close();
        WriteIni(std::string("[Options]\nCore=virtual\nSendLocalOff=0\nAudioOutputs=4\n") + k.setting);
        ASSERT_EQ(engine->Open("virtual"), 0);
        CSeq* made = CSeq::Create();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetAudDocument()->GetFxLoopCount(), k.buses);
        if (k.buses > 0)
            EXPECT_NE(made->GetAudDocument()->GetFxLoop(k.buses - 1), nullptr);
        EXPECT_EQ(made->GetAudDocument()->GetFxLoop(k.buses), nullptr);
        CSeq::Destroy(made);
    }
    EXPECT_EQ(song->GetAudDocument()->GetFxLoopCount(), 2);  // made under the first open, without the setting
}

// A track sends into aux bus 0, whose return plays on output 1: the send's level (controller 91
// on the bus's channel) and its step land on their frames, before or after the track's fader,
// and nothing reaches the bus without the track's switch or with the return at its default 0.
TEST_F(AudioPlayback, AnAuxSendReachesTheBusOutputAtItsLevelBeforeOrAfterTheFader)
{
    ASSERT_EQ(song->GetAudDocument()->GetFxLoopCount(), 2);  // the engine's default
    const int n = 40000;
    auto wave = std::make_shared<VectorWave>(Ramp(n, 7));
    CStream* clip = AudioTrack(1, 64);
    AddAudio(clip, 0, wave, n);
    CTrack* track = clip->GetTrack();
    track->SetVolume(64);
    AddController(clip, 0, 91, 100, 0);   // send level into bus 0
    AddController(clip, 0, 91, 30, 1);    // bus 1 is not used by the track
    AddController(clip, 300, 7, 127);     // the fader steps up
    AddController(clip, 600, 91, 127, 0); // the send steps up
    const int64_t faderAt = song->TicksToSamples(300), sendAt = song->TicksToSamples(600);
    const float low = static_cast<float>(AudMidiVolToGain(64)), send = static_cast<float>(AudMidiVolToGain(100));
    CStream* busTrack = AddClip(9, engine->GetMidiPorts().AudioChannelToPort(0));
    AddController(busTrack, 0, 92, 127, 0);  // bus 0's return at unity
    AddController(busTrack, 0, 92, 127, 1);
    CAudFxLoop* bus = song->GetAudDocument()->GetFxLoop(0);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(song->GetAudDocument()->GetFxLoop(2), nullptr);
    EXPECT_NE(bus->GetFlags() & CAudFxLoop::HasChain, 0u);
    bus->SetOutputChannel(1);
    song->GetAudDocument()->GetFxLoop(1)->SetOutputChannel(1);

    struct Case {
        const char* name;
        bool use, post, returnOpen;
    } cases[] = {
        {"post-fader", true, true, true},
        {"pre-fader", true, false, true},
        {"switched off", false, true, true},
        {"return at its default", true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(track->SetUseAuxBus(0, k.use));
        EXPECT_EQ(track->GetUseAuxBus(0), k.use);
        bus->SetPostFader(k.post);
        if (!k.returnOpen)
            busTrack->DeleteEvents(0, 1);  // bus 0's return level event
        song->SetNow(0);
        Virtual().ClearAudioOutput();
        Start();
        RunFed(n);
        ASSERT_TRUE(engine->Stop(nullptr, false));
        const std::vector<float> direct = Played(0), busL = Played(2), busR = Played(3);
        ASSERT_GE(direct.size(), size_t(n));
        ASSERT_GE(busL.size(), size_t(n));
        int wrong = 0;
        for (int64_t i = 0; i < n; ++i) {
            const float s = AsFloat(wave->m_samples[static_cast<size_t>(i)]);
            const float volume = i < faderAt ? low : 1.0f;
            const float level = i < sendAt ? send : 1.0f;
            float want = k.post ? s * (level * volume) : s * level;
            if (!k.use || !k.returnOpen)
                want = 0;
            wrong += std::fabs(direct[static_cast<size_t>(i)] - s * volume) > 2e-7f;
            wrong += std::fabs(busL[static_cast<size_t>(i)] - want) > 2e-7f;
            wrong += std::fabs(busR[static_cast<size_t>(i)] - want) > 2e-7f;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A 44.1 kHz document on the 48 kHz core plays converted: the same as sox makes of the file at
// 48 kHz, within a small tolerance, at the file's pitch and length.
TEST_F(AudioPlayback, ADocumentAtAnotherRatePlaysConvertedToTheDevicesRate)
{
    const std::string in = home + "/tone44.wav", ref = home + "/tone48.f32";
    ASSERT_EQ(std::system(("sox -n -r 44100 -b 16 -c 1 '" + in + "' synth 0.5 sine 1000 gain -6").c_str()), 0);
    ASSERT_EQ(std::system(("sox '" + in + "' -r 48000 -t raw -e floating-point -b 32 '" + ref + "'").c_str()), 0);
    std::vector<float> want;
    {
        std::ifstream f(ref, std::ios::binary);
        float v;
        while (f.read(reinterpret_cast<char*>(&v), sizeof v))
            want.push_back(v);
    }
    ASSERT_NEAR(static_cast<double>(want.size()), 24000, 2);
    CAudStore::SetFolder((std::filesystem::path(home) / "audio").string());
    song->GetAudDocument()->SetSampleRate(44100);
    CAudEvent* aud = CAudEvent::Create();
    ASSERT_TRUE(aud->ImportRiffWave(song->GetAudDocument(), in.c_str()));
    ASSERT_EQ(aud->GetDuration(), 22050);
    CEvent e;
    e.InitAudio(aud);
    ASSERT_TRUE(AudioTrack(1, 64)->InsertEvents(0, e, 1));
    AddNote(AddClip(3, 0), 1920, 60, 100, 10);  // the song goes on after the audio
    Virtual().ClearAudioOutput();
    Start();
    RunFed(36000);
    EXPECT_TRUE(engine->Stop(nullptr, false));
    const std::vector<float> L = Played(0);
    ASSERT_GE(L.size(), size_t(30000));
    // Two converters differ most where the tone starts and stops at once.
    double worst = 0, edges = 0;
    for (size_t i = 0; i < 30000; ++i) {
        const double d = std::fabs(static_cast<double>(L[i]) - (i < want.size() ? want[i] : 0.0));
        double& bound = i < 100 || (i > 23900 && i < 24100) ? edges : worst;
        bound = std::max(bound, d);
    }
    EXPECT_LT(worst, 1e-4);
    EXPECT_LT(edges, 2e-3);
    // The length: the tone ends where the file's 22050 frames end at 48 kHz.
    size_t last = 0;
    for (size_t i = 0; i < L.size(); ++i)
        if (std::fabs(L[i]) > 0.01)
            last = i;
    EXPECT_NEAR(static_cast<double>(last), 24000, 4);
    // The pitch: 1000 rising zero crossings a second of the 48 kHz output.
    int rises = 0;
    for (size_t i = 1000; i < 1000 + 19200; ++i)
        rises += L[i - 1] < 0 && L[i] >= 0;
    EXPECT_NEAR(rises, 400, 1);
}

TEST_F(AudioPlayback, ALinearClipEnvelopeRampsTheClipWithinOneStep)
{
    const int n = 20000;
    auto wave = std::make_shared<VectorWave>(Ramp(n, 9));
    CStream* clip = AudioTrack(1, 0);
    AddAudio(clip, 0, wave, n);
    CAudEvent* aud = clip->GetEventPtr(0, nullptr)->GetAudEvent();
    CAutomationTrack* env = aud->CreateAutomationTrack(CAudEvent::VolumeEnvelope);
    ASSERT_NE(env, nullptr);
    env->Insert(1000, 0.0);
    env->Insert(1000 + 16000, 1.0);  // then 1.0 to the end
    Virtual().ClearAudioOutput();
    Start();
    RunFed(24000);
    const std::vector<float> L = Played(0);
    ASSERT_GE(L.size(), size_t(n));
    int wrong = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double ramp = i < 1000 ? 0.0 : i >= 17000 ? 1.0 : (i - 1000) / 16000.0;
        const double want = wave->m_samples[static_cast<size_t>(i)] / 2147483648.0 * ramp;
        wrong += std::fabs(L[static_cast<size_t>(i)] - want) > 1.0 / 32768;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(AudioPlayback, ADiskThatFallsBehindFailsThePumpAndStopsThePlay)
{
    const int n = 48000 * 20;
    // The first reads come quickly, then the disk is slow: the rings run dry.
    auto wave = std::make_shared<VectorWave>(Ramp(n, 3), 12);
    AddAudio(AudioTrack(1, 0), 0, wave, n);
    const int64_t before = engine->GetAudioTransport().GetUnderrunCount();
    Start();
    int result = Run(48000 * 3);
    EXPECT_GT(engine->GetAudioTransport().GetUnderrunCount(), before);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(AudioPlayback, RecordingAnArmedInputWritesWhatItGotIntoATakeOfThePunchWindow)
{
    std::filesystem::path folder = std::filesystem::path(home) / "audio";
    CAudStore::SetFolder(folder.string());
    CTrack* track = CTrack::Create(song, 5);
    track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
    track->SetAudioInput(1);
    track->SetRecordArmed(true);
    CAudioInputArming arming(engine->GetAudioChannels(), engine->GetMidiPorts());
    arming.ArmAudioInputs(*song);
    ASSERT_TRUE(engine->GetAudioChannels().IsArmedForRecord(1));
    std::vector<float> signal(48000 * 2);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>((static_cast<int>(i * 31 % 513) - 256) / 512.0);
    Virtual().SetAudioInput(1, Virtual().GetFrame(), signal);
    const int64_t signalStart = Virtual().GetFrame();
    ASSERT_TRUE(engine->SetPlaySong(song));
    engine->SetPunchWindow(60, 119);
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    RunFed(48000);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    arming.DisarmAudioInputs();
    // The one take of the input, in the track, holding exactly the punch window.
    const auto& clips = track->GetStreams();
    ASSERT_EQ(clips.GetCount(), 1);
    const CStream* take = clips.GetAt(0);
    int32_t tick = -1;
    const CEvent* e = take->GetEventPtr(0, &tick);
    ASSERT_NE(e, nullptr);
    const CAudEvent* aud = e->GetAudEvent();
    ASSERT_NE(aud, nullptr);
    const int64_t in = song->TicksToSamples(60), out = song->TicksToSamples(120);
    EXPECT_EQ(tick, 60);
    ASSERT_EQ(aud->GetDuration(), out - in);
    std::vector<double> got(static_cast<size_t>(out - in));
    ASSERT_TRUE(aud->GetWaveData(0, out - in, got.data()));
    const int64_t offset = engine->GetAudioTransport().GetStartFrame() - signalStart + in;
    int wrong = 0;
    for (int64_t i = 0; i < out - in; ++i)
        wrong += std::fabs(got[static_cast<size_t>(i)] - signal[static_cast<size_t>(offset + i)]) > 1.0 / 32768;
    EXPECT_EQ(wrong, 0);
}

// Cycles the server passed by (a stalled graph) never delivered their input: the take holds
// silence in their place and goes on with every later sample on its own frame, instead of sitting
// early by the frames that never came.
TEST_F(AudioPlayback, CyclesPassedByAreSilenceInTheTakeWhichKeepsItsPlace)
{
    CAudStore::SetFolder((std::filesystem::path(home) / "audio").string());
    CTrack* track = CTrack::Create(song, 5);
    track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
    track->SetAudioInput(1);
    track->SetRecordArmed(true);
    CAudioInputArming arming(engine->GetAudioChannels(), engine->GetMidiPorts());
    arming.ArmAudioInputs(*song);
    std::vector<float> signal(48000 * 3);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>((static_cast<int>(i * 31 % 513) - 256) / 512.0);
    const int64_t signalStart = Virtual().GetFrame();
    Virtual().SetAudioInput(1, signalStart, signal);
    ASSERT_TRUE(engine->SetPlaySong(song));
    engine->ClearPunchWindow();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    EXPECT_EQ(RunFed(12000), 0);
    const int64_t passedFrom = Virtual().GetFrame();
    Virtual().PassBy(3 * 256);
    EXPECT_EQ(RunFed(12000), 0);
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_TRUE(engine->GetAudioTransport().IsPlaying());
    ASSERT_TRUE(engine->Stop(nullptr, false));
    arming.DisarmAudioInputs();

    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    const CAudEvent* aud = track->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(aud, nullptr);
    const int64_t start = engine->GetAudioTransport().GetStartFrame();
    ASSERT_EQ(aud->GetDuration(), Virtual().GetFrame() - start);
    std::vector<double> got(static_cast<size_t>(aud->GetDuration()));
    ASSERT_TRUE(aud->GetWaveData(0, aud->GetDuration(), got.data()));
    int wrong = 0;
    for (int64_t i = 0; i < aud->GetDuration(); ++i) {
        const int64_t frame = start + i;
        const bool passed = frame >= passedFrom && frame < passedFrom + 3 * 256;
        const double want = passed ? 0.0 : signal[static_cast<size_t>(frame - signalStart)];
        wrong += std::fabs(got[static_cast<size_t>(i)] - want) > 1.0 / 32768;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
