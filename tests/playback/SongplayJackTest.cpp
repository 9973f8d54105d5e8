// The player against a private JACK server: a MIDI file with tempo changes, written by mido, is
// played by tools/songplay to a capture client, and every note-on and note-off must land on the
// frame that mido computes for it from the file on its own; a short file played again and again
// while the machine is busy must lose none of them either.
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

// A note-on (velocity above 0) or note-off (either form) as it reached the capture port.
struct NoteMessage {
    int64_t frame;
    bool on;
    int channel, key;
    bool operator<(const NoteMessage& o) const
    {
        return std::tie(frame, on, channel, key) < std::tie(o.frame, o.on, o.channel, o.key);
    }
    bool operator==(const NoteMessage& o) const = default;
};

void PrintTo(const NoteMessage& n, std::ostream* os)
{
    *os << (n.on ? "on" : "off") << " ch" << n.channel << " k" << n.key << " @" << n.frame;
}

std::vector<NoteMessage> NoteMessages(const std::vector<jacktest::PeerClient::Event>& captured)
{
    std::vector<NoteMessage> out;
    for (auto& e : captured) {
        int kind = e.bytes[0] & 0xF0;
        if (e.size != 3 || (kind != 0x80 && kind != 0x90))
            continue;
        out.push_back({e.frame, kind == 0x90 && e.bytes[2] > 0, e.bytes[0] & 15, e.bytes[1]});
    }
    return out;
}

// Frames counted from the first note-on, sorted, so messages of one frame compare as a set.
std::vector<NoteMessage> FromFirstNoteOn(std::vector<NoteMessage> notes)
{
    auto first = std::find_if(notes.begin(), notes.end(), [](const NoteMessage& n) { return n.on; });
    int64_t origin = first == notes.end() ? 0 : first->frame;
    for (auto& n : notes)
        n.frame -= origin;
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Plays a file with tools/songplay to the peer's capture port; false with the output in *printed.
bool RunSongplay(const std::string& dir, const std::string& file, const std::string& args,
                 jacktest::PeerClient& peer, std::string* printed)
{
    std::string cmd = "HEARTHDESK_HOME=" + dir + " " + hd::test::BuildPath(HD_SONGPLAY) + " " + file + " " + args + " --port " +
                      peer.CaptureName() + " > " + dir + "/out.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream outFile(dir + "/out.txt");
    std::stringstream text;
    text << outFile.rdbuf();
    *printed = text.str();
    return status == 0;
}

// Writes song.mid and, per note-on in file order, the frame mido's reading of it gives (seconds
// times the sample rate, halves rounded up). The tempos are ones
// a song's tempo (hundredths of BPM) holds exactly, so any error is the player's.
const char* kScript = R"PY(
import sys, mido
out = sys.argv[1]
mid = mido.MidiFile(ticks_per_beat=480)
tempo = mido.MidiTrack(); mid.tracks.append(tempo)
changes = [(0, 500000), (1920, 400000), (4000, 625000), (6100, 250000), (7333, 750000)]
last = 0
for tick, us in changes:
    tempo.append(mido.MetaMessage('set_tempo', tempo=us, time=tick - last)); last = tick
for t, (step, key, ch) in enumerate([(237, 60, 0), (419, 40, 9)]):
    tr = mido.MidiTrack(); mid.tracks.append(tr)
    events = []
    for i in range(0, 9000, step):
        events.append((i, mido.Message('note_on', channel=ch, note=key + i % 7, velocity=100)))
        events.append((i + 50, mido.Message('note_off', channel=ch, note=key + i % 7, velocity=0)))
    events.sort(key=lambda e: e[0])
    now = 0
    for tick, msg in events:
        tr.append(msg.copy(time=tick - now)); now = tick
mid.save(out + '/song.mid')
# Exact seconds of each tick (mido's float sums can miss a half-frame tie by a hair).
from fractions import Fraction
from math import floor
back = mido.MidiFile(out + '/song.mid')
seconds, us = Fraction(0), 500000
with open(out + '/expected.txt', 'w') as f:
    for msg in mido.merge_tracks(back.tracks):
        seconds += Fraction(msg.time * us, 1000000 * back.ticks_per_beat)
        if msg.type == 'set_tempo':
            us = msg.tempo
        if msg.type in ('note_on', 'note_off'):
            on = msg.type == 'note_on' and msg.velocity > 0
            f.write('%d %d %d %d\n' % (on, msg.channel, msg.note, floor(seconds * 48000 + Fraction(1, 2))))
)PY";

TEST(SongplayJack, EveryNoteLandsOnTheFrameMidoComputes)
{
    REQUIRE_JACK();
    char tmpl[] = "/tmp/hdsongplayXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    {
        std::ofstream(dir + "/make.py") << kScript;
    }
    std::string make = "/usr/bin/python3 " + dir + "/make.py " + dir;
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    std::vector<NoteMessage> expected;
    {
        std::ifstream in(dir + "/expected.txt");
        NoteMessage e{};
        int on = 0;
        while (in >> on >> e.channel >> e.key >> e.frame) {
            e.on = on != 0;
            expected.push_back(e);
        }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.size(), 100u);

    jacktest::PeerClient peer(jacktest::UniqueName("capture"));
    ASSERT_TRUE(peer.IsOpen());
    std::string printed;
    ASSERT_TRUE(RunSongplay(dir, dir + "/song.mid", "", peer, &printed)) << printed;
    EXPECT_NE(printed.find("state: playing from tick 0"), std::string::npos) << printed;
    EXPECT_NE(printed.find("state: stopped at the end of the song"), std::string::npos) << printed;

    std::vector<NoteMessage> got = FromFirstNoteOn(NoteMessages(peer.Captured()));
    ASSERT_EQ(got.size(), expected.size());
    int64_t worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(std::tie(got[i].on, got[i].channel, got[i].key),
                  std::tie(expected[i].on, expected[i].channel, expected[i].key)) << i;
        worst = std::max<int64_t>(worst, std::llabs(got[i].frame - expected[i].frame));
    }
    RecordProperty("worst_frame_error", static_cast<int>(worst));
    std::printf("largest timing error: %lld frames over %zu note-ons and note-offs\n",
                static_cast<long long>(worst), got.size());
    EXPECT_EQ(worst, 0);
    std::filesystem::remove_all(dir);
}

TEST(SongplayJack, ALoopRepeatsWithTheExactPeriodAndStopsAfterTheGivenTime)
{
    REQUIRE_JACK();
    char tmpl[] = "/tmp/hdsongloopXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string make = "/usr/bin/python3 -c \"import mido; m = mido.MidiFile(ticks_per_beat=480); "
                       "t = mido.MidiTrack(); m.tracks.append(t); "
                       "[t.append(mido.Message(k, note=n, velocity=v, time=d)) for k, n, v, d in "
                       "[('note_on', 60, 100, 0), ('note_off', 60, 0, 100), ('note_on', 64, 100, 860), "
                       "('note_off', 64, 0, 100), ('note_on', 67, 100, 2000), ('note_off', 67, 0, 100)]]; "
                       "m.save('" + dir + "/loop.mid')\"";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    jacktest::PeerClient peer(jacktest::UniqueName("loopcap"));
    ASSERT_TRUE(peer.IsOpen());
    std::string printed;
    ASSERT_TRUE(RunSongplay(dir, dir + "/loop.mid", "--loop 0 1920 --seconds 5", peer, &printed)) << printed;
    EXPECT_NE(printed.find("state: stopped at tick"), std::string::npos) << printed;
    std::vector<NoteMessage> ons, offs;
    for (const NoteMessage& n : NoteMessages(peer.Captured()))
        (n.on ? ons : offs).push_back(n);
    // The file has no tempo: 120 BPM. 1920 ticks are 2 s a pass; the note at 2960 lies after the
    // loop and never sounds; each note holds 100 ticks (5000 frames) unless the stop ends it.
    ASSERT_GE(ons.size(), 5u);
    ASSERT_EQ(offs.size(), ons.size());
    for (size_t i = 0; i < ons.size(); ++i) {
        EXPECT_EQ(ons[i].key, i % 2 ? 64 : 60) << i;
        EXPECT_EQ(ons[i].frame - ons[0].frame, static_cast<int64_t>(i / 2) * 96000 + (i % 2 ? 48000 : 0)) << i;
        EXPECT_EQ(offs[i].key, ons[i].key) << i;
        if (i + 1 < ons.size())
            EXPECT_EQ(offs[i].frame - ons[i].frame, 5000) << i;
        else
            EXPECT_LE(offs[i].frame - ons[i].frame, 5000) << i;
    }
    std::filesystem::remove_all(dir);
}

// Busy threads, one pinned to each of the given CPUs, until the object goes or a bound of time
// has passed.
class BusyLoad {
public:
    BusyLoad(const std::vector<int>& cpus, std::chrono::seconds bound)
    {
        auto until = std::chrono::steady_clock::now() + bound;
        for (int cpu : cpus)
            m_threads.emplace_back([this, until, cpu] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                volatile uint64_t n = 0;
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
                    for (int k = 0; k < 10000; ++k)
                        n = n + 1;
            });
    }
    ~BusyLoad()
    {
        m_stop.store(true);
        for (auto& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The first `most` CPUs this process may run on.
std::vector<int> Cpus(size_t most)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE && cpus.size() < most; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    return cpus;
}
std::vector<int> TwoCpus() { return Cpus(2); }

// Runs the calling thread (and so the processes it starts) on the given CPUs until it goes.
class PinnedHere {
public:
    explicit PinnedHere(const std::vector<int>& cpus)
    {
        m_saved = sched_getaffinity(0, sizeof m_old, &m_old) == 0;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus)
            CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    ~PinnedHere()
    {
        if (m_saved)
            sched_setaffinity(0, sizeof m_old, &m_old);
    }

private:
    cpu_set_t m_old;
    bool m_saved = false;
};

// A format-0 file of 2.5 s (by default) at 120 BPM and 480 ticks a quarter (a tick is 50 frames
// at 48 kHz): a chord and a drum at the very start, then a group every 240 ticks, so that the
// play thread has to refill the output blocks while the song plays.
struct ShortNote {
    int tick, duration, channel, key;
};
std::vector<ShortNote> ShortSong(int lastTick = 2400)
{
    std::vector<ShortNote> notes = {{0, 120, 0, 60}, {0, 120, 0, 64}, {0, 120, 0, 67}, {0, 60, 9, 36}};
    for (int tick = 240; tick <= lastTick; tick += 240) {
        notes.push_back({tick, 120, 0, 62 + tick / 240 % 5});
        notes.push_back({tick, 30, 9, 38});
    }
    return notes;
}

void WriteShortSong(const std::string& path, int lastTick = 2400)
{
    std::vector<std::tuple<int, int, uint8_t, uint8_t, uint8_t>> events;  // tick, order, bytes
    for (const ShortNote& n : ShortSong(lastTick)) {
        events.emplace_back(n.tick, 1, static_cast<uint8_t>(0x90 | n.channel), static_cast<uint8_t>(n.key), 100);
        events.emplace_back(n.tick + n.duration, 0, static_cast<uint8_t>(0x80 | n.channel), static_cast<uint8_t>(n.key), 0);
    }
    std::sort(events.begin(), events.end());
    std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500000 us a quarter
    int last = 0;
    for (auto& [tick, order, status, key, velocity] : events) {
        uint32_t delta = static_cast<uint32_t>(tick - last);
        last = tick;
        uint8_t buf[4];
        int n = 0;
        buf[n++] = delta & 0x7F;
        while (delta >>= 7)
            buf[n++] = static_cast<uint8_t>((delta & 0x7F) | 0x80);
        while (n > 0)
            track.push_back(buf[--n]);
        track.insert(track.end(), {status, key, velocity});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t size = static_cast<uint32_t>(track.size());
    file.insert(file.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
    file.insert(file.end(), track.begin(), track.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

TEST(SongplayJack, UnderLoadEveryNoteOnAndNoteOffArrivesOnItsFrame)
{
    REQUIRE_JACK();
    std::vector<int> cpus = TwoCpus();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs";
    char tmpl[] = "/tmp/hdsongloadXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    WriteShortSong(dir + "/short.mid");
    std::vector<NoteMessage> expected;
    for (const ShortNote& n : ShortSong()) {
        expected.push_back({int64_t{50} * n.tick, true, n.channel, n.key});
        expected.push_back({int64_t{50} * (n.tick + n.duration), false, n.channel, n.key});
    }
    std::sort(expected.begin(), expected.end());

    // Two cores' worth of busy threads, and the player confined to those two cores: every
    // thread of the player competes with them, as on a machine busy everywhere.
    BusyLoad load(cpus, std::chrono::seconds(60));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        jacktest::PeerClient peer(jacktest::UniqueName("loadcap" + std::to_string(run) + "_"));
        ASSERT_TRUE(peer.IsOpen());
        std::string printed;
        bool ok = false;
        {
            PinnedHere pinned(cpus);
            ok = RunSongplay(dir, dir + "/short.mid", "", peer, &printed);
        }
        ASSERT_TRUE(ok) << printed;
        EXPECT_NE(printed.find("state: stopped at the end of the song"), std::string::npos) << printed;
        EXPECT_EQ(FromFirstNoteOn(NoteMessages(peer.Captured())), expected)
            << "capture xruns: " << peer.Xruns() << "\n" << printed;
    }
    std::filesystem::remove_all(dir);
}

// Every core busy and two threads more, the player free to run anywhere: the server starves and
// may run cycles before it has the player's new connection, yet the notes at the very start, like
// every other, must arrive, each on its frame.
TEST(SongplayJack, UnderFullLoadEveryNoteFromTickZeroArrivesOnItsFrame)
{
    REQUIRE_JACK();
    std::vector<int> cpus = Cpus(CPU_SETSIZE);
    if (cpus.empty())
        GTEST_SKIP() << "no CPU to load";
    cpus.push_back(cpus[0]);
    cpus.push_back(cpus[cpus.size() > 2 ? 1 : 0]);
    char tmpl[] = "/tmp/hdsongfullXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    const int lastTick = 12 * 960 - 240;  // 12 s: the last group and its notes end by then
    WriteShortSong(dir + "/long.mid", lastTick);
    std::vector<NoteMessage> expected;
    for (const ShortNote& n : ShortSong(lastTick)) {
        expected.push_back({int64_t{50} * n.tick, true, n.channel, n.key});
        expected.push_back({int64_t{50} * (n.tick + n.duration), false, n.channel, n.key});
    }
    std::sort(expected.begin(), expected.end());

    jacktest::PeerClient peer(jacktest::UniqueName("fullcap"));
    ASSERT_TRUE(peer.IsOpen());
    std::string printed;
    bool ok = false;
    {
        BusyLoad load(cpus, std::chrono::seconds(90));
        ok = RunSongplay(dir, dir + "/long.mid", "", peer, &printed);
    }
    ASSERT_TRUE(ok) << printed;
    EXPECT_NE(printed.find("state: stopped at the end of the song"), std::string::npos) << printed;
    std::vector<NoteMessage> got = FromFirstNoteOn(NoteMessages(peer.Captured()));
    ASSERT_FALSE(got.empty()) << printed;
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got, expected) << "capture xruns: " << peer.Xruns() << "\n" << printed;
    std::filesystem::remove_all(dir);
}

}  // namespace
