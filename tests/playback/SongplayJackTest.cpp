// The player against a private JACK server: a MIDI file with tempo changes, written by mido, is
// played by tools/songplay to a capture client, and every note must land on the frame that mido
// computes for it from the file on its own.
#include "JackTestServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
        if msg.type == 'note_on' and msg.velocity > 0:
            f.write('%d %d %d\n' % (msg.channel, msg.note, floor(seconds * 48000 + Fraction(1, 2))))
)PY";

struct Expected {
    int channel, key;
    int64_t frame;
};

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
    std::vector<Expected> expected;
    {
        std::ifstream in(dir + "/expected.txt");
        Expected e{};
        while (in >> e.channel >> e.key >> e.frame)
            expected.push_back(e);
    }
    ASSERT_GT(expected.size(), 50u);

    jacktest::PeerClient peer(jacktest::UniqueName("capture"));
    ASSERT_TRUE(peer.IsOpen());
    std::string cmd = "HEARTHDESK_HOME=" + dir + " " HD_SONGPLAY " " + dir + "/song.mid --port " +
                      peer.CaptureName() + " > " + dir + "/out.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream outFile(dir + "/out.txt");
    std::stringstream printed;
    printed << outFile.rdbuf();
    ASSERT_EQ(status, 0) << printed.str();
    EXPECT_NE(printed.str().find("state: playing from tick 0"), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("state: stopped at the end of the song"), std::string::npos) << printed.str();

    std::vector<jacktest::PeerClient::Event> ons;
    for (auto& e : peer.Captured())
        if (e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
            ons.push_back(e);
    ASSERT_EQ(ons.size(), expected.size());
    int64_t worst = 0;
    for (size_t i = 0; i < ons.size(); ++i) {
        EXPECT_EQ(ons[i].bytes[0] & 15, expected[i].channel) << i;
        EXPECT_EQ(ons[i].bytes[1], expected[i].key) << i;
        worst = std::max<int64_t>(worst, std::llabs(ons[i].frame - ons[0].frame - expected[i].frame));
    }
    RecordProperty("worst_frame_error", static_cast<int>(worst));
    std::printf("largest timing error: %lld frames over %zu notes\n", static_cast<long long>(worst), ons.size());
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
    std::string cmd = "HEARTHDESK_HOME=" + dir + " " HD_SONGPLAY " " + dir + "/loop.mid --loop 0 1920 --seconds 5 --port " +
                      peer.CaptureName() + " > " + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream outFile(dir + "/out.txt");
    std::stringstream printed;
    printed << outFile.rdbuf();
    EXPECT_NE(printed.str().find("state: stopped at tick"), std::string::npos) << printed.str();
    std::vector<jacktest::PeerClient::Event> ons;
    for (auto& e : peer.Captured())
        if (e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0)
            ons.push_back(e);
    // 1920 ticks at 120 BPM: 2 s a pass; the note at 2960 lies after the loop and never sounds.
    ASSERT_GE(ons.size(), 5u);
    for (size_t i = 0; i < ons.size(); ++i) {
        EXPECT_EQ(ons[i].bytes[1], i % 2 ? 64 : 60) << i;
        EXPECT_EQ(ons[i].frame - ons[0].frame, static_cast<int64_t>(i / 2) * 96000 + (i % 2 ? 48000 : 0)) << i;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
