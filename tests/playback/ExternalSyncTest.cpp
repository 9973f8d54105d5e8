// Playback clocked from outside on the virtual core: MIDI clock with start, continue, song
// position and stop; MIDI time code chased at 25 fps and at 30 drop-frame and then kept in lock;
// clock out at the tempo's exact spacing; the MMC messages of a run.
#include "PlaybackFixture.h"

#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/MmcSender.h"
#include "engine/SeqStartPlayAdvise.h"
#include "engine/core/SeqCore.h"

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr int64_t kRate = 48000;

// Counts the waits of Play and lets the clock run a period at each one, so that input injected
// ahead arrives while Play waits for the master.
class Waiter : public ISeqStartPlayAdvise {
public:
    explicit Waiter(std::function<void()> step) : m_step(std::move(step)) {}
    int OnCountIn(int) override { return 0; }
    int OnWaitForMidiSync() override { ++midiWaits; return 0; }
    int OnWaitForSmpte(int format) override { smpteFormat = format; return 0; }
    int OnSmptePosition(int h, int m, int s, int f) override
    {
        lastPosition = {h, m, s, f};
        return Step();
    }
    int OnIdle() override { return Step(); }
    int Step()
    {
        if (++steps > cancelAfter)
            return 1;
        m_step();
        return 0;
    }
    int midiWaits = 0, smpteFormat = -1, steps = 0, cancelAfter = 100000;
    std::vector<int> lastPosition;

private:
    std::function<void()> m_step;
};

class SyncFixture : public PlaybackFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=500\nMMCDelayMsecs=0\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n"
                 "[MIDI Input Devices]\n0=virtual:in_a\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        CMidiFxHost::Install();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        song->SetTimebase(480);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.zeroControllers = 0;
        song->SetMidiOutSettings(out);
    }
    // Plays with the clock running a period at every wait; true when the master started it.
    bool PlayWaiting(Waiter* waiter = nullptr)
    {
        Waiter own([this] { Virtual().Advance(Virtual().GetPeriod()); });
        EXPECT_TRUE(engine->SetPlaySong(song));
        return engine->Play(nullptr, waiter ? waiter : &own, nullptr);
    }
    void Inject(int64_t frame, std::vector<uint8_t> bytes) { Virtual().Inject(0, frame, std::move(bytes)); }
    // MIDI clocks every `spacing` frames from `first`.
    void InjectClocks(int64_t first, int64_t spacing, int count)
    {
        for (int i = 0; i < count; ++i)
            Inject(first + i * spacing, {0xF8});
    }
    static std::vector<Sent> NoteOffs(const std::vector<Sent>& all)
    {
        std::vector<Sent> out;
        for (auto& s : all)
            if (s.bytes.size() == 3 && ((s.bytes[0] & 0xF0) == 0x80 || ((s.bytes[0] & 0xF0) == 0x90 && s.bytes[2] == 0)))
                out.push_back(s);
        return out;
    }
    // Time code running from the real frame `startFrame` (even), its first quarter frame at the
    // audio frame `at`; quarter frames are sent at their exact audio frames, rounded.
    void InjectTimeCode(int fps100, int nominalFps, bool drop, int startFrame, int64_t at, int quarterFrames)
    {
        for (int q = 0; q < quarterFrames; ++q) {
            int cycleFrame = startFrame + q / 8 * 2;
            int labels = drop ? FramesToDropLabels(cycleFrame) : cycleFrame;
            int f = labels % nominalFps, s = labels / nominalFps % 60, m = labels / nominalFps / 60 % 60,
                h = labels / nominalFps / 3600 % 24;
            int rate = nominalFps == 24 ? 0 : nominalFps == 25 ? 1 : drop ? 2 : 3;
            int piece = q % 8;
            int values[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, (h >> 4) | (rate << 1)};
            int64_t frame = at + static_cast<int64_t>(q) * kRate * 100 / (static_cast<int64_t>(fps100) * 4);
            Inject(frame, {0xF1, static_cast<uint8_t>(piece << 4 | values[piece])});
        }
    }
};

// 120 BPM MIDI clock at 48 kHz: a clock every 1000 frames, 20 ticks at 480 PPQ.
TEST_F(SyncFixture, NotesFollowTheIncomingMidiClockNotTheSongTempo)
{
    song->SetClock(CSeq::MidiClock);
    AddTempo(0, 7000);  // the song's own tempo must not pace the playback
    CStream* clip = AddClip(0, 0);
    std::vector<int32_t> ticks = {0, 20, 250, 480, 970, 1440, 2410};
    for (int32_t t : ticks)
        AddNote(clip, t, 60, 100, 30);
    const int64_t startAt = 3000, firstClock = 3500;
    Inject(startAt, {0xFA});
    InjectClocks(firstClock, 1000, 200);
    ASSERT_TRUE(PlayWaiting());
    Run(kRate * 3);
    auto all = Take(0);
    auto on = NoteOns(all);
    ASSERT_EQ(on.size(), ticks.size());
    EXPECT_EQ(NoteOffs(all).size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(on[i].frame, firstClock + ticks[i] * 1000 / 20) << "tick " << ticks[i];
}

// A minute of clocks at tempos whose spacing is no whole number of frames, each clock a frame
// early or late at random: every note stays within a quarter of a clock of its place between the
// clocks as they came (a clock lost or counted twice would put the rest a whole clock off).
TEST_F(SyncFixture, NotesStayOnAJitteryClockForAMinute)
{
    song->SetClock(CSeq::MidiClock);
    CStream* clip = AddClip(0, 0);
    for (int32_t t = 0; t < 140 * 480; t += 230)
        AddNote(clip, t, 60, 100, 30);
    std::mt19937 random(1214);
    std::uniform_int_distribution<int> jitter(-1, 1);
    int64_t at = Virtual().GetFrame() + 1000;
    // Long periods bring two clocks into one cycle now and then.
    const std::pair<double, uint32_t> runs[] = {{90.0, 256}, {97.0, 256}, {133.0, 256},
                                                {90.0, 2048}, {120.0, 1024}, {133.0, 2048}};
    for (auto [bpm, period] : runs) {
        SCOPED_TRACE(std::to_string(bpm) + " BPM, period " + std::to_string(period));
        Virtual().SetPeriod(period);
        const double spacing = kRate * 60.0 / (bpm * 24);
        const int count = static_cast<int>(60 * kRate / spacing);
        std::vector<int64_t> clocks;
        Inject(at, {0xFA});
        for (int i = 0; i < count; ++i) {
            clocks.push_back(at + 500 + std::llround(i * spacing) + jitter(random));
            Inject(clocks.back(), {0xF8});
        }
        Inject(clocks.back() + std::llround(spacing / 2), {0xFC});
        ASSERT_TRUE(PlayWaiting());
        Run(clocks.back() + 2 * kRate - Virtual().GetFrame());
        EXPECT_FALSE(engine->IsPlaying());
        auto on = NoteOns(Take(0));
        size_t due = 0;
        while (static_cast<int64_t>(due) * 230 / 20 + 1 < static_cast<int64_t>(clocks.size()))
            ++due;
        ASSERT_GE(on.size(), due);
        int64_t worst = 0;
        for (size_t i = 0; i < due; ++i) {
            const int64_t tick = static_cast<int64_t>(i) * 230, k = tick / 20;
            const int64_t place = clocks[k] + tick % 20 * (clocks[k + 1] - clocks[k]) / 20;
            worst = std::max<int64_t>(worst, std::llabs(on[i].frame - place));
        }
        EXPECT_LE(worst, static_cast<int64_t>(spacing / 4));
        std::printf("%.0f BPM, period %u: worst %lld frames\n", bpm, period, static_cast<long long>(worst));
        at = Virtual().GetFrame() + 1000;
        song->SetNow(0);
    }
}

// A song position pointer and continue: the song plays from that position on the first clock.
TEST_F(SyncFixture, ASongPositionPointerSeeksAndContinueStartsThere)
{
    song->SetClock(CSeq::MidiClock);
    CStream* clip = AddClip(0, 0);
    AddNote(clip, 0, 50, 100, 10);     // before the position: never played
    AddNote(clip, 960, 60, 100, 10);   // 8 sixteenths at 480 PPQ
    AddNote(clip, 1200, 62, 100, 10);
    Inject(1000, {0xF2, 8, 0});
    Inject(2000, {0xFB});
    InjectClocks(4000, 1000, 100);
    Waiter waiter([this] { Virtual().Advance(Virtual().GetPeriod()); });
    ASSERT_TRUE(engine->SetPlaySong(song));
    int32_t startTick = -1;
    ASSERT_TRUE(engine->Play(nullptr, &waiter, &startTick));
    EXPECT_EQ(startTick, 960);
    Run(kRate);
    auto on = NoteOns(Take(0));
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].bytes[1], 60);
    EXPECT_EQ(on[0].frame, 4000);
    EXPECT_EQ(on[1].frame, 4000 + 240 * 1000 / 20);
}

// Start from a song whose now is elsewhere: it is sought back to the beginning before the first clock.
TEST_F(SyncFixture, StartAlwaysPlaysFromTheBeginning)
{
    song->SetClock(CSeq::MidiClock);
    CStream* clip = AddClip(0, 0);
    AddNote(clip, 0, 50, 100, 10);
    song->SetNow(1920);
    Inject(1000, {0xFA});
    InjectClocks(2000, 1000, 50);
    ASSERT_TRUE(PlayWaiting());
    Run(kRate / 2);
    auto on = NoteOns(Take(0));
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].frame, 2000);
}

TEST_F(SyncFixture, StopFromTheMasterEndsPlaybackWithEveryNoteReleased)
{
    song->SetClock(CSeq::MidiClock);
    CStream* clip = AddClip(0, 0);
    for (int32_t t = 0; t < 4800; t += 120)
        AddNote(clip, t, 60, 100, 200);
    Inject(500, {0xFA});
    InjectClocks(1000, 1000, 30);   // 30 clocks: 600 ticks
    Inject(30500, {0xFC});
    ASSERT_TRUE(PlayWaiting());
    EXPECT_EQ(Run(kRate * 2), 1);
    EXPECT_FALSE(engine->IsPlaying());
    auto all = Take(0);
    auto on = NoteOns(all);
    EXPECT_EQ(on.size(), 5u);   // ticks 0 to 480: the clock of tick 600 never came
    EXPECT_EQ(NoteOffs(all).size(), on.size());
    for (auto& s : on)
        EXPECT_LT(s.frame, 30500);
    EXPECT_EQ(song->GetNow(), 580);

    // A second run waits for the master again rather than ending at once on the old stop.
    Inject(Virtual().GetFrame() + 1000, {0xFA});
    InjectClocks(Virtual().GetFrame() + 2000, 1000, 10);
    song->SetNow(0);
    ASSERT_TRUE(PlayWaiting());
    EXPECT_TRUE(engine->IsPlaying());
}

TEST_F(SyncFixture, AProgressCancelEndsTheWaitAndPlayGivesFalse)
{
    song->SetClock(CSeq::MidiClock);
    AddNote(AddClip(0, 0), 0, 60, 100, 10);
    Waiter waiter([this] { Virtual().Advance(Virtual().GetPeriod()); });
    waiter.cancelAfter = 5;
    EXPECT_FALSE(PlayWaiting(&waiter));
    EXPECT_EQ(waiter.midiWaits, 1);
    EXPECT_FALSE(engine->IsPlaying());
    Virtual().Advance(4096);
    EXPECT_TRUE(NoteOns(Take(0)).empty());
}

struct MtcCase {
    int format, fps100, nominal;
    bool drop;
    int startFrame;   // real frames of the time code's first quarter frame
};

class MtcChase : public SyncFixture, public testing::WithParamInterface<MtcCase> {};

// The time code runs from before the song's notes; each note plays on the audio frame where the
// time code passes its SMPTE time (within a millisecond), and drop-frame labels are read as the
// tempo map counts them.
TEST_P(MtcChase, ChasesToTheSentTimeAndPlaysInLock)
{
    const MtcCase c = GetParam();
    song->SetClock(CSeq::Smpte);
    song->GetTempoMap()->SetSmpteFormat(c.format);
    AddTempo(0, 12000);
    CStream* clip = AddClip(0, 0);
    CTempoMap* map = song->GetTempoMap();
    std::vector<int32_t> ticks;
    for (int32_t t = map->FramesToTicks(c.startFrame + 3 * c.nominal, CTempoMap::roundUp) / 120 * 120 + 120;
         ticks.size() < 12; t += 250)
        ticks.push_back(t);
    for (int32_t t : ticks)
        AddNote(clip, t, 60, 100, 40);
    const int64_t at = 1000;
    const int seconds = 8;
    InjectTimeCode(c.fps100, c.nominal, c.drop, c.startFrame, at, seconds * c.fps100 * 4 / 100);
    Waiter waiter([this] { Virtual().Advance(Virtual().GetPeriod()); });
    ASSERT_TRUE(PlayWaiting(&waiter));
    EXPECT_EQ(waiter.smpteFormat, c.format);
    Run(kRate * (seconds - 1) - Virtual().GetFrame());
    auto all = Take(0);
    auto on = NoteOns(all);
    ASSERT_GE(on.size(), 8u);
    EXPECT_EQ(NoteOffs(all).size(), on.size());
    size_t first = ticks.size() - on.size();
    for (size_t i = 0; i < on.size(); ++i) {
        int32_t tick = ticks[first + i];
        // Exact audio frame of the tick's SMPTE time on the sent time code.
        int64_t expected = at + map->TicksToSamples(tick, kRate)
                           - static_cast<int64_t>(c.startFrame) * kRate * 100 / c.fps100;
        EXPECT_NEAR(on[i].frame, expected, kRate / 1000) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MtcChase,
                         testing::Values(MtcCase{smpte25, 2500, 25, false, 250},
                                         MtcCase{smpte24, 2400, 24, false, 240},
                                         MtcCase{smpte30, 3000, 30, false, 1800},
                                         // Across a minute boundary, where labels 00 and 01 are skipped.
                                         MtcCase{smpte30Drop, 2997, 30, true, 1790}),
                         [](const auto& info) { return "format" + std::to_string(info.param.format); });

// A full time code frame locates: the chase goes to it even before any quarter frame.
TEST_F(SyncFixture, AFullFrameLocatesTheChase)
{
    song->SetClock(CSeq::Smpte);
    song->GetTempoMap()->SetSmpteFormat(smpte25);
    AddTempo(0, 12000);
    CStream* clip = AddClip(0, 0);
    CTempoMap* map = song->GetTempoMap();
    int32_t tick = map->FramesToTicks(25 * 62, CTempoMap::roundUp);  // 00:01:02:00
    AddNote(clip, tick, 60, 100, 20);
    Inject(1000, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 1, 0, 0, 0xF7});  // 00:01:00:00 at 25 fps
    InjectTimeCode(2500, 25, false, 1500, 1000, 3 * 100);
    Waiter waiter([this] { Virtual().Advance(Virtual().GetPeriod()); });
    ASSERT_TRUE(PlayWaiting(&waiter));
    Run(kRate * 2);
    auto on = NoteOns(Take(0));
    ASSERT_EQ(on.size(), 1u);
    EXPECT_NEAR(on[0].frame, 1000 + 2 * kRate, kRate / 1000);
}

// Time code that stops while playing free-wheels briefly, then ends playback.
TEST_F(SyncFixture, TimeCodeThatStopsEndsPlayback)
{
    song->SetClock(CSeq::Smpte);
    song->GetTempoMap()->SetSmpteFormat(smpte25);
    CStream* clip = AddClip(0, 0);
    for (int32_t t = 0; t < 48000; t += 240)
        AddNote(clip, t, 60, 100, 60);
    InjectTimeCode(2500, 25, false, 0, 1000, 2 * 100);   // two seconds of time code
    ASSERT_TRUE(PlayWaiting());
    EXPECT_EQ(Run(kRate * 4), 1);
    auto all = Take(0);
    auto on = NoteOns(all);
    EXPECT_EQ(NoteOffs(all).size(), on.size());
    for (auto& s : on)
        EXPECT_LT(s.frame, 1000 + 2 * kRate + kRate / 10 + 512);
}

// Clock out on the internal clock: F8 on every 1/24 beat at the exact frame of its tick.
TEST_F(SyncFixture, ClockOutSendsF8AtTheTemposExactSpacing)
{
    CSeq::MidiOutSettings out = song->GetMidiOutSettings();
    out.sendClock = 1;
    out.syncPort = 1;
    song->SetMidiOutSettings(out);
    AddTempo(0, 12000);   // 0.5 s a beat: a clock every 1000 frames
    AddTempo(1920, 9000); // then 0.6667 s a beat: 1333.33 frames
    AddNote(AddClip(0, 0), 3840, 60, 100, 10);
    int64_t start = Start();
    Run(kRate * 4);
    auto sent = Take(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>{0xFA});
    std::vector<int64_t> clocks;
    for (auto& s : sent)
        if (s.bytes == std::vector<uint8_t>{0xF8})
            clocks.push_back(s.frame - start);
    ASSERT_GE(clocks.size(), 150u);
    for (size_t i = 0; i < 96; ++i)
        EXPECT_EQ(clocks[i], static_cast<int64_t>(i) * 1000);
    for (size_t i = 96; i < 150; ++i)
        EXPECT_EQ(clocks[i], 96000 + (static_cast<int64_t>(i - 96) * 4000 + 1) / 3);
}

// Time code out on the internal clock: every quarter frame on the audio frame of its SMPTE time,
// pieces naming the frame their set began on (drop-frame labels at 29.97).
TEST_F(SyncFixture, MtcOutSendsEveryQuarterFrameOnItsFrame)
{
    struct Case {
        int fps, drop, fps100, offset;
    } cases[] = {{25, 0, 2500, 25 * 3600}, {30, 1, 2997, 1790}, {24, 0, 2400, 7}};
    for (const Case& c : cases) {
        AddTempo(0, 12000);
        CStream* clip = AddClip(0, 0);
        AddNote(clip, 960 * 3, 60, 100, 10);
        engine->GetCore()->Seq16SetMtcOut(c.fps, c.drop, c.offset, engine->GetMidiPorts().GetMidiOutPort(1)->GetHandle());
        song->SetNow(0);
        int64_t start = Start();
        Run(kRate * 4);
        engine->Stop(nullptr, false);
        Take(0);
        std::vector<Sent> qf;
        for (auto& sent : Take(1))
            if (sent.bytes.size() == 2 && sent.bytes[0] == 0xF1)
                qf.push_back(sent);
        ASSERT_GE(qf.size(), static_cast<size_t>(c.fps100 * 4 * 3 / 100)) << c.fps;
        const __int128 q4 = c.fps100 * 4;
        const int64_t t0 = int64_t{c.offset} * 100000000 / c.fps100;
        size_t checked = 0;
        for (size_t i = 0; i + 8 <= qf.size(); ++i) {
            if ((qf[i].bytes[1] >> 4) != 0)
                continue;
            int v[8];
            for (int k = 0; k < 8; ++k) {
                ASSERT_EQ(qf[i + k].bytes[1] >> 4, k);
                v[k] = qf[i + k].bytes[1] & 15;
            }
            int labels = ((((v[7] & 1) << 4 | v[6]) * 60 + (v[5] << 4 | v[4])) * 60 + (v[3] << 4 | v[2])) * c.fps + (v[1] << 4 | v[0]);
            EXPECT_EQ(v[7] >> 1, c.fps == 24 ? 0 : c.fps == 25 ? 1 : c.drop ? 2 : 3);
            int64_t real = c.drop ? DropLabelsToFrames(labels) : labels;
            for (int k = 0; k < 8; ++k) {
                int64_t q = real * 4 + k;
                __int128 num = (static_cast<__int128>(q) * 100000000 - static_cast<__int128>(t0) * q4) * kRate;
                __int128 den = q4 * 1000000;
                EXPECT_EQ(qf[i + k].frame, start + static_cast<int64_t>((num + den - 1) / den)) << c.fps << " q " << q;
            }
            ++checked;
            i += 7;
        }
        EXPECT_GE(checked, static_cast<size_t>(c.fps * 3 / 2 - 2));
        // Pieces follow one another without a gap.
        for (size_t i = 1; i < qf.size(); ++i)
            EXPECT_EQ(qf[i].bytes[1] >> 4, ((qf[i - 1].bytes[1] >> 4) + 1) % 8);
        ASSERT_TRUE(engine->SetPlaySong(nullptr));
        CSeq::Destroy(song);
        song = CSeq::Create();
        song->SetTimebase(480);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.zeroControllers = 0;
        song->SetMidiOutSettings(out);
    }
}

// ---- MIDI Machine Control -------------------------------------------------------------------

std::vector<uint8_t> Mmc(std::vector<uint8_t> body, uint8_t id = 0x7F)
{
    std::vector<uint8_t> m = {0xF0, 0x7F, id, 0x06};
    m.insert(m.end(), body.begin(), body.end());
    m.push_back(0xF7);
    return m;
}

class MmcFixture : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        song->SetClock(CSeq::Smpte);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.sendMmc = 1;
        out.mmcUnitId = 5;
        song->SetMidiOutSettings(out);
        AddTempo(0, 12000);
    }
    std::vector<std::vector<uint8_t>> Sysx(int device)
    {
        Virtual().Advance(Virtual().GetPeriod());
        std::vector<std::vector<uint8_t>> out;
        for (auto& c : Virtual().TakeCaptured(device))
            if (!c.bytes.empty() && c.bytes[0] == 0xF0)
                out.push_back(c.bytes);
        return out;
    }
    int32_t TickOf(int format, int h, int m, int s, int f)
    {
        CTempoMap* map = song->GetTempoMap();
        map->SetSmpteFormat(format);
        return map->FramesToTicks(map->HMSFToFrames(h, m, s, f, false), CTempoMap::roundUp);
    }
};

TEST_F(MmcFixture, ResetOnceAndSettingsEveryTimeToEveryPort)
{
    std::vector<std::vector<uint8_t>> expected = {
        Mmc({0x0D}), Mmc({0x49, 0x01, 0x05}), Mmc({0x40, 0x04, 0x5F, 0x02, 0x00, 0x01}, 5), Mmc({0x4B, 0x01, 0x02}, 5)};
    ASSERT_TRUE(engine->SetPlaySong(song));
    EXPECT_EQ(Sysx(0), expected);
    EXPECT_EQ(Sysx(1), expected);
    ASSERT_TRUE(engine->SetPlaySong(nullptr));
    CSeq::MidiOutSettings out = song->GetMidiOutSettings();
    out.mmcUnitId = 127;   // no write and no MTC command for unit 127
    song->SetMidiOutSettings(out);
    ASSERT_TRUE(engine->SetPlaySong(song));
    EXPECT_EQ(Sysx(0), (std::vector<std::vector<uint8_t>>{Mmc({0x49, 0x01, 0x7F})}));
}

TEST_F(MmcFixture, LocateTimeCodesWithPreRoll)
{
    struct Case {
        int format, h, m, s, f, preRoll;
        std::vector<uint8_t> code;
    } cases[] = {
        {smpte25, 0, 0, 1, 10, 20, {0x20, 0, 0, 0, 0}},     // never before 00:00:00
        {smpte30, 1, 0, 10, 5, 15, {0x61, 0, 8, 0, 0}},     // 1.5 s rounds up to 2
        {smpte24, 0, 2, 0, 3, 0, {0x00, 2, 0, 3, 0}},       // no pre-roll: frames kept
        {smpte30Drop, 0, 1, 0, 2, 0, {0x40, 1, 0, 2, 0}},   // first label of minute 1
        {smpte25, 0, 1, 0, 7, 5, {0x20, 0, 59, 0, 0}},      // borrows from the minutes
    };
    for (const Case& c : cases) {
        WriteIni("[Options]\nCore=virtual\nMMCPreRoll=" + std::to_string(c.preRoll) + "\n");
        CEnginePlayState play;
        CMmcSender mmc(home + "/RODOVI.INI", play, engine->GetMidiPorts());
        int32_t tick = TickOf(c.format, c.h, c.m, c.s, c.f);
        uint8_t code[5];
        mmc.TimeCode(*song, tick, true, code);
        EXPECT_EQ(std::vector<uint8_t>(code, code + 5), c.code) << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
    }
}

TEST_F(MmcFixture, StartLocatesAndPlaysDeferredStopStopsAndPunchEventsFollow)
{
    song->GetTempoMap()->SetSmpteFormat(smpte25);
    CMmcSender& mmc = *engine->GetMmcSender();
    mmc.SetPunch(true, TickOf(smpte25, 0, 0, 10, 0), TickOf(smpte25, 0, 0, 20, 5));
    song->SetNow(TickOf(smpte25, 0, 0, 30, 0));
    InjectTimeCode(2500, 25, false, 30 * 25, 1000, 4 * 100);
    ASSERT_TRUE(PlayWaiting());
    // Pre-roll 2 s (the default of "ChaseDelay") before 00:00:30:00.
    std::vector<std::vector<uint8_t>> start = {
        Mmc({0x0D}), Mmc({0x49, 0x01, 0x05}), Mmc({0x40, 0x04, 0x5F, 0x02, 0x00, 0x01}, 5), Mmc({0x4B, 0x01, 0x02}, 5),
        Mmc({0x44, 0x06, 0x01, 0x20, 0, 28, 0, 0}),
        Mmc({0x40, 0x0C, 0x09, 0x20, 0, 10, 0, 0, 0x0A, 0x20, 0, 20, 5, 0, 0x51, 0x06, 0x00, 0x01, 0x00, 0x01, 0x09,
             0x06, 0x51, 0x06, 0x00, 0x02, 0x00, 0x01, 0x0A, 0x07}),
        Mmc({0x03})};
    EXPECT_EQ(Sysx(0), start);
    Run(kRate / 2);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    EXPECT_EQ(Sysx(0), (std::vector<std::vector<uint8_t>>{Mmc({0x01}), Mmc({0x51, 0x02, 0x01, 0x01, 0x51, 0x02, 0x01, 0x02})}));
}

TEST_F(MmcFixture, WithoutMmcEventsTheEngineStrobesRecordAtThePunchRange)
{
    WriteIni("[Options]\nCore=virtual\nMMCDelayMsecs=0\nMMCUseEvent=0\n");
    CEnginePlayState play;
    CMmcSender mmc(home + "/RODOVI.INI", play, engine->GetMidiPorts());
    mmc.SetPunch(true, 480, 960);
    play.recording.store(true);
    ASSERT_TRUE(engine->SetPlaySong(nullptr));
    Sysx(0);
    std::vector<std::vector<uint8_t>> sent;
    for (int32_t now : {0, 480, 600, 960, 1000}) {
        song->SetNow(now);
        mmc.MmcFollowPunch(*song);
        for (auto& m : Sysx(0))
            sent.push_back(m);
    }
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{Mmc({0x06}), Mmc({0x07})}));
    mmc.MmcFollowPunch(*song);
    play.recording.store(false);
    song->SetNow(600);
    mmc.MmcRecord(*song, true, false);   // not forced: strobes, as events are off
    EXPECT_TRUE(mmc.IsRecordOn());
    mmc.MmcStop(*song);                  // a forced record exit comes first
    auto stop = Sysx(0);
    ASSERT_EQ(stop.size(), 3u);
    EXPECT_EQ(stop[1], Mmc({0x07}));
    EXPECT_EQ(stop[2], Mmc({0x01}));
    EXPECT_FALSE(mmc.IsRecordOn());
}

TEST_F(MmcFixture, ASongWithoutMmcSendsNothing)
{
    CSeq::MidiOutSettings out = song->GetMidiOutSettings();
    out.sendMmc = 0;
    song->SetMidiOutSettings(out);
    ASSERT_TRUE(engine->SetPlaySong(song));
    engine->GetMmcSender()->MmcStop(*song);
    EXPECT_TRUE(Sysx(0).empty());
}

}  // namespace
