// Playback clocked from outside on a private JACK server: a peer client sends MIDI clock (start,
// song position, continue, clocks, stop) or MIDI time code, and captures what the engine plays.
// Every note must land on the frame its tick falls on by the incoming clock, give or take one
// period of the graph's order (the same for every note).
#include "JackTestServer.h"
#include "EngineFixture.h"
#include "smf/SmfTestSupport.h"
#include "support/DeadlineAdvise.h"
#include "support/TestPaths.h"

#include "engine/MidiFxHost.h"
#include "engine/MidiPorts.h"
#include "engine/SeqStartPlayAdvise.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

// Gives up the wait for the master after a few seconds, so that a broken follower fails rather
// than hangs.
class Deadline : public DeadlineAdvise {
public:
    Deadline() : DeadlineAdvise(std::chrono::milliseconds(1)) {}
};

class JackSync : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        std::string why;
        if (!jacktest::EnsureServer(&why)) {
            // A server that did not come up already failed the test: stop here, before the body.
            if (HasFailure())
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdsync_cap"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdsync_src"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
        WriteIni("[Options]\nSendLocalOff=0\nPumpDataMsec=200\nMMCDelayMsecs=0\n[MIDI Output Devices]\n0=" +
                 capture->CaptureName() + "\n[MIDI Input Devices]\n0=" + source->SourceName() + "\n");
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        // Both peers' ports found: the engine is on the private server, not waiting on nothing.
        ASSERT_EQ(engine->GetMidiPorts().GetMidiOutPortCount(), 1);
        ASSERT_EQ(engine->GetMidiPorts().GetMidiInPortCount(), 1);
        CMidiFxHost::Install();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        song->SetTimebase(480);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.zeroControllers = 0;
        song->SetMidiOutSettings(out);
        CTrack* track = CTrack::Create(song, 0);
        track->SetPort(0);
        track->SetChannel(-1);
        clip = CStream::Create(track, 16, true);
    }
    void TearDown() override
    {
        if (engine->IsOpen())
            engine->Close();
        if (song)
            CSeq::Destroy(song);
        capture.reset();
        source.reset();
        EngineFixture::TearDown();
    }
    void AddNote(int32_t tick, int key)
    {
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetChannel(0);
        e.SetKey(key);
        e.SetVelocity(100);
        e.SetDuration(30);
        clip->AppendEvent(e);
    }
    // Idle steps until the engine stops or the time is up; the idle step's last result.
    int RunFor(int msec)
    {
        int r = 0;
        for (int i = 0; i < msec / 5 && r == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            r = engine->PumpAudio(nullptr);
        }
        return r;
    }
    std::vector<jacktest::PeerClient::Event> Notes(bool on)
    {
        std::vector<jacktest::PeerClient::Event> out;
        for (auto& e : capture->Captured()) {
            int kind = e.bytes[0] & 0xF0;
            if (e.size == 3 && (kind == 0x80 || kind == 0x90) && ((kind == 0x90 && e.bytes[2] > 0) == on))
                out.push_back(e);
        }
        return out;
    }
    // Every note's frame minus the expected one: one constant, within two periods.
    static void ExpectSteadyLatency(const std::vector<jacktest::PeerClient::Event>& on,
                                    const std::vector<int64_t>& expected)
    {
        ASSERT_EQ(on.size(), expected.size());
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (size_t i = 0; i < on.size(); ++i) {
            lo = std::min(lo, on[i].frame - expected[i]);
            hi = std::max(hi, on[i].frame - expected[i]);
        }
        EXPECT_LE(hi - lo, 1);
        EXPECT_GE(lo, 0);
        EXPECT_LE(hi, 2 * static_cast<int64_t>(jacktest::Period));
    }

    std::unique_ptr<jacktest::PeerClient> capture, source;
    CSeq* song = nullptr;
    CStream* clip = nullptr;
};

// 120 BPM: a clock every 1000 frames at 48 kHz, 20 ticks at 480 PPQ.
TEST_F(JackSync, JackMidiClockStartPlaysEveryNoteOnItsClockAndStopStops)
{
    song->SetClock(CSeq::MidiClock);
    std::vector<int32_t> ticks = {0, 20, 250, 480, 970, 1440};
    for (int32_t t : ticks)
        AddNote(t, 60);
    AddNote(4000, 70);   // after the stop: never played
    ASSERT_TRUE(engine->SetPlaySong(song));
    int64_t startAt = source->FrameNow() + jacktest::Rate / 2;
    int64_t first = startAt + 500;
    ASSERT_TRUE(source->Schedule(startAt, {0xFA}));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(source->Schedule(first + i * 1000, {0xF8}));
    ASSERT_TRUE(source->Schedule(first + 99 * 1000 + 500, {0xFC}));
    Deadline deadline;
    ASSERT_TRUE(engine->Play(nullptr, &deadline, nullptr));
    EXPECT_EQ(RunFor(5000), 1);
    EXPECT_FALSE(engine->IsPlaying());
    std::vector<int64_t> expected;
    for (int32_t t : ticks)
        expected.push_back(first + t * 50);
    ExpectSteadyLatency(Notes(true), expected);
    EXPECT_EQ(Notes(false).size(), ticks.size());
}

TEST_F(JackSync, JackSongPositionPointerSeeksAndContinuePlaysFromThere)
{
    song->SetClock(CSeq::MidiClock);
    AddNote(0, 50);
    AddNote(960, 60);
    AddNote(1200, 62);
    ASSERT_TRUE(engine->SetPlaySong(song));
    int64_t at = source->FrameNow() + jacktest::Rate / 2;
    ASSERT_TRUE(source->Schedule(at, {0xF2, 8, 0}));
    ASSERT_TRUE(source->Schedule(at + 2000, {0xFB}));
    int64_t first = at + jacktest::Rate / 5;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(source->Schedule(first + i * 1000, {0xF8}));
    Deadline deadline;
    int32_t start = -1;
    ASSERT_TRUE(engine->Play(nullptr, &deadline, &start));
    EXPECT_EQ(start, 960);
    RunFor(1200);
    engine->Stop(nullptr, false);
    ExpectSteadyLatency(Notes(true), {first, first + 240 * 50});
}

// Time code at 25 fps from 00:00:10:00: the song chases and each note plays where the time code
// passes its SMPTE time.
TEST_F(JackSync, JackMtcAt25ChasesAndPlaysInLock)
{
    song->SetClock(CSeq::Smpte);
    CTempoMap* map = song->GetTempoMap();
    map->SetSmpteFormat(smpte25);
    map->InsertEntry(TempoEntry{0, 12000, 0});
    std::vector<int32_t> ticks;
    for (int32_t t = 12 * 960; t < 14 * 960; t += 240) {
        AddNote(t, 60);
        ticks.push_back(t);
    }
    ASSERT_TRUE(engine->SetPlaySong(song));
    const int startFrame = 250;
    int64_t at = source->FrameNow() + jacktest::Rate;
    for (int q = 0; q < 100 * 5; ++q) {   // five seconds: 100 quarter frames a second
        int setStart = startFrame + q / 8 * 2;
        int f = setStart % 25, s = setStart / 25 % 60, m = setStart / 1500 % 60, h = setStart / 90000;
        int values[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, (h >> 4) | 2};
        ASSERT_TRUE(source->Schedule(at + q * 480, {0xF1, static_cast<uint8_t>((q % 8) << 4 | values[q % 8])}));
    }
    Deadline deadline;
    ASSERT_TRUE(engine->Play(nullptr, &deadline, nullptr));
    EXPECT_EQ(RunFor(7000), 1);   // ends when the time code stops
    std::vector<int64_t> expected;
    for (int32_t t : ticks)
        expected.push_back(at + map->TicksToSamples(t, jacktest::Rate) - int64_t{startFrame} * jacktest::Rate / 25);
    ExpectSteadyLatency(Notes(true), expected);
    EXPECT_EQ(Notes(false).size(), ticks.size());
}

// ---- tools/songplay ---------------------------------------------------------------------------

// A Standard MIDI File at 480 PPQ with four notes, one a beat from tick 0, each 30 ticks long.
std::string WriteFourBeats(const std::string& dir)
{
    std::vector<uint8_t> track;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> on = {static_cast<uint8_t>(i == 0 ? 0 : 0x83), static_cast<uint8_t>(i == 0 ? 0 : 0x42),
                                   0x90, 0x3C, 0x64, 0x1E, 0x80, 0x3C, 0x00};
        if (i == 0)
            on.erase(on.begin());   // delta 0 is one byte
        track.insert(track.end(), on.begin(), on.end());
    }
    for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00})
        track.push_back(b);
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0,
                                 static_cast<uint8_t>(track.size() >> 8), static_cast<uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    std::string path = dir + "/four.mid";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

class JackSongplaySync : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!jacktest::EnsureServer(&why)) {
            // A server that did not come up already failed the test: stop here, before the body.
            if (HasFailure())
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        char tmpl[] = "/tmp/hdsyncplayXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdsp_cap"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdsp_src"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
    }
    int Run(const std::string& args, std::string* printed)
    {
        std::string cmd = "HEARTHDESK_HOME=" + dir + " " + hd::test::BuildPath(HD_SONGPLAY) + " " + WriteFourBeats(dir) + " --port " +
                          capture->CaptureName() + " " + args + " > " + dir + "/out.txt 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(dir + "/out.txt");
        std::stringstream text;
        text << in.rdbuf();
        *printed = text.str();
        return status;
    }
    std::vector<jacktest::PeerClient::Event> Captured(uint8_t status)
    {
        std::vector<jacktest::PeerClient::Event> out;
        for (auto& e : capture->Captured())
            if (e.bytes[0] == status)
                out.push_back(e);
        return out;
    }
    std::string dir;
    std::unique_ptr<jacktest::PeerClient> capture, source;
};

TEST_F(JackSongplaySync, JackSongplayFollowsMidiClockFromItsInput)
{
    // The player needs a moment to come up: the master starts well after it is running.
    int64_t startAt = source->FrameNow() + 3 * jacktest::Rate;
    int64_t first = startAt + 500;
    ASSERT_TRUE(source->Schedule(startAt, {0xFA}));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(source->Schedule(first + i * 1000, {0xF8}));
    ASSERT_TRUE(source->Schedule(first + 99 * 1000 + 500, {0xFC}));
    std::string printed;
    EXPECT_EQ(Run("--clock midi --input " + source->SourceName() + " --seconds 10", &printed), 0) << printed;
    EXPECT_NE(printed.find("state: waiting for MIDI sync"), std::string::npos) << printed;
    EXPECT_NE(printed.find("state: stopped at the end of the song"), std::string::npos) << printed;
    auto on = Captured(0x90);
    ASSERT_EQ(on.size(), 4u) << printed;
    EXPECT_EQ(Captured(0x80).size(), 4u);
    int64_t latency = on[0].frame - first;
    EXPECT_GE(latency, 0);
    EXPECT_LE(latency, 2 * static_cast<int64_t>(jacktest::Period));
    for (size_t i = 0; i < on.size(); ++i)
        EXPECT_EQ(on[i].frame - first - static_cast<int64_t>(i) * 24000, latency) << i;
}

TEST_F(JackSongplaySync, JackSongplayClockOutSendsPositionStartAndClocksAtTheTemposSpacing)
{
    std::string printed;
    EXPECT_EQ(Run("--clock-out --seconds 5", &printed), 0) << printed;
    auto spp = Captured(0xF2);
    auto start = Captured(0xFA);
    auto clocks = Captured(0xF8);
    ASSERT_EQ(spp.size(), 1u);
    EXPECT_EQ(spp[0].bytes[1], 0);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_LE(spp[0].frame, start[0].frame);
    EXPECT_EQ(Captured(0xFC).size(), 1u);
    ASSERT_GE(clocks.size(), 70u);   // 120 BPM: a clock every 1000 frames to the last note
    EXPECT_EQ(clocks[0].frame, start[0].frame);
    for (size_t i = 1; i < clocks.size(); ++i)
        EXPECT_EQ(clocks[i].frame - clocks[i - 1].frame, 1000) << i;
}

// Time code out at 25 fps: quarter frames every 480 frames at 48 kHz, pieces in order, the first
// set naming 00:00:00:00.
TEST_F(JackSongplaySync, JackSongplayMtcOutSendsQuarterFramesAtTheirSpacing)
{
    std::string printed;
    EXPECT_EQ(Run("--mtc-out 25 --seconds 5", &printed), 0) << printed;
    auto qf = Captured(0xF1);
    ASSERT_GE(qf.size(), 100u) << printed;   // the song lasts a second and a half
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(qf[k].bytes[1], k == 7 ? 0x72 : k << 4) << k;
    for (size_t i = 1; i < qf.size(); ++i) {
        EXPECT_EQ(qf[i].frame - qf[i - 1].frame, 480) << i;
        EXPECT_EQ(qf[i].bytes[1] >> 4, ((qf[i - 1].bytes[1] >> 4) + 1) % 8) << i;
    }
}

// A format-0 file at 480 ticks a quarter with a note every 230 ticks (most between two clocks,
// some on one) up to the tick given, each 30 ticks long and keyed by its index.
std::string WriteNotesEvery230(const std::string& dir, int lastTick)
{
    TrackBytes track;
    for (int i = 0, tick = 0; tick <= lastTick; ++i, tick += 230) {
        const int key = 24 + i % 96;
        track.Ev(i == 0 ? 0 : 200, {0x90, key, 100}).Ev(30, {0x80, key, 0});
    }
    const std::vector<uint8_t> file = SmfFile(0, 480, {track.End()});
    std::string path = dir + "/every230.mid";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// A minute of MIDI clock at 90, 97 and 133 BPM (1333.3, 1237.1 and 902.3 frames a clock), each
// clock a frame early or late at random, into three players at once: every note must stay within
// a quarter of a clock of its place on the clocks as they came, for the whole minute (a clock the
// player lost or counted twice would put the rest a whole clock off).
TEST(SongplayMidiClock, JackSongplayStaysOnAJitteryClockForAMinute)
{
    REQUIRE_JACK();
    struct Run {
        double bpm;
        std::string dir;
        std::unique_ptr<jacktest::PeerClient> capture, source;
        std::string printed;
        int status = -1;
        std::vector<int64_t> clocks;
    };
    std::vector<Run> runs(3);
    const double tempos[] = {90, 97, 133};
    const int lastTick = 140 * 480;   // longer than a minute at every tempo
    for (size_t r = 0; r < runs.size(); ++r) {
        Run& run = runs[r];
        run.bpm = tempos[r];
        char tmpl[] = "/tmp/hdclockXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        run.dir = tmpl;
        run.capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdclk_cap" + std::to_string(r) + "_"));
        run.source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdclk_src" + std::to_string(r) + "_"));
        ASSERT_TRUE(run.capture->IsOpen() && run.source->IsOpen());
    }
    const std::string song = WriteNotesEvery230(runs[0].dir, lastTick);
    std::vector<std::thread> players;
    for (Run& run : runs)
        players.emplace_back([&run, &song] {
            std::string cmd = "HEARTHDESK_HOME=" + run.dir + " " + hd::test::BuildPath(HD_SONGPLAY) + " " + song + " --port " +
                              run.capture->CaptureName() + " --clock midi --input " + run.source->SourceName() +
                              " --seconds 150 > " + run.dir + "/out.txt 2>&1";
            run.status = std::system(cmd.c_str());
        });
    auto printedOf = [](const Run& run) {
        std::ifstream in(run.dir + "/out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The master starts once every player waits for it.
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        waiting = std::all_of(runs.begin(), runs.end(), [&](const Run& run) {
            return printedOf(run).find("state: waiting for MIDI sync") != std::string::npos;
        });
    }
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> jitter(-1, 1);
    for (Run& run : runs) {
        const double spacing = jacktest::Rate * 60.0 / (run.bpm * 24);
        const int count = static_cast<int>(60 * jacktest::Rate / spacing);
        const int64_t start = run.source->FrameNow() + jacktest::Rate / 2;
        EXPECT_TRUE(run.source->Schedule(start, {0xFA}));
        for (int i = 0; i < count; ++i) {
            run.clocks.push_back(start + 500 + std::llround(i * spacing) + jitter(random));
            EXPECT_TRUE(run.source->Schedule(run.clocks.back(), {0xF8}));
        }
        EXPECT_TRUE(run.source->Schedule(run.clocks.back() + std::llround(spacing / 2), {0xFC}));
    }
    for (auto& t : players)
        t.join();
    ASSERT_TRUE(waiting) << printedOf(runs[0]) << printedOf(runs[1]) << printedOf(runs[2]);

    for (Run& run : runs) {
        SCOPED_TRACE(run.bpm);
        run.printed = printedOf(run);
        EXPECT_EQ(run.status, 0) << run.printed;
        EXPECT_NE(run.printed.find("state: stopped at the end of the song"), std::string::npos) << run.printed;
        std::vector<jacktest::PeerClient::Event> on, off;
        for (auto& e : run.capture->Captured()) {
            if (e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
                on.push_back(e);
            else if (e.size == 3 && ((e.bytes[0] & 0xF0) == 0x80 || (e.bytes[0] & 0xF0) == 0x90))
                off.push_back(e);
        }
        // Every note whose clocks all came, and no other, in order.
        const int64_t tpc = 20;
        size_t due = 0;
        while (static_cast<int64_t>(due) * 230 / tpc + 1 < static_cast<int64_t>(run.clocks.size()))
            ++due;
        ASSERT_GE(on.size(), due) << run.printed;
        ASSERT_LE(on.size(), due + 1) << run.printed;
        EXPECT_GE(off.size() + 1, on.size());
        const double spacing = jacktest::Rate * 60.0 / (run.bpm * 24);
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        size_t worst = 0;
        for (size_t i = 0; i < on.size() && i < due; ++i) {
            EXPECT_EQ(on[i].bytes[1], 24 + i % 96) << i;
            const int64_t tick = static_cast<int64_t>(i) * 230, k = tick / tpc, rest = tick % tpc;
            const int64_t place = run.clocks[k] + rest * (run.clocks[k + 1] - run.clocks[k]) / tpc;
            const int64_t error = on[i].frame - place;
            if (error > hi)
                worst = i;
            lo = std::min(lo, error);
            hi = std::max(hi, error);
        }
        // The same latency for every note, within a quarter of a clock; at most two periods.
        EXPECT_LE(hi - lo, static_cast<int64_t>(spacing / 4)) << "latest note " << worst << " of " << on.size();
        EXPECT_GE(lo, -static_cast<int64_t>(spacing / 4));
        EXPECT_LE(hi, 2 * static_cast<int64_t>(jacktest::Period) + static_cast<int64_t>(spacing / 4));
        std::printf("%.0f BPM: %zu notes, latency %lld..%lld frames\n", run.bpm, on.size(),
                    static_cast<long long>(lo), static_cast<long long>(hi));
        std::filesystem::remove_all(run.dir);
    }
}

}  // namespace
