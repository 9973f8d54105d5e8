// The player records: a peer client plays notes into tools/songplay --record while it waits with
// no song, and the MIDI file it saves holds those notes (note-ons and note-offs) as mido reads it.
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Merging the tracks puts the messages in time order whatever track they were saved on. A note-on
// with velocity 0 counts as an off, so either form of note-off passes.
const char* kRead = R"PY(
import sys, mido
for msg in mido.merge_tracks(mido.MidiFile(sys.argv[1]).tracks):
    if msg.type == 'note_on' and msg.velocity > 0:
        print('on', msg.channel, msg.note, msg.velocity)
    elif msg.type == 'note_off' or msg.type == 'note_on':
        print('off', msg.channel, msg.note)
)PY";

TEST(SongplayRecordJack, RecordsAFileThatMidoReadsWithTheNotesSent)
{
    REQUIRE_JACK();
    char tmpl[] = "/tmp/hdsongrecXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    {
        std::ofstream(dir + "/read.py") << kRead;
    }
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    jacktest::PeerClient source(jacktest::UniqueName("recsrc"));
    ASSERT_TRUE(source.IsOpen());
    std::string cmd = "HEARTHDESK_HOME=" + dir + " " + hd::test::BuildPath(HD_SONGPLAY) + " --record " + dir + "/take.mid --input " +
                      source.SourceName() + " --seconds 2 2>&1";
    FILE* player = popen(cmd.c_str(), "r");
    ASSERT_NE(player, nullptr);
    std::string printed;
    char line[512];
    // Stops at the recording line, so no note is sent before the player reports that it records;
    // if the output ends first, the assertion below fails with what was printed.
    while (std::fgets(line, sizeof line, player)) {
        printed += line;
        if (printed.find("state: recording") != std::string::npos)
            break;
    }
    ASSERT_NE(printed.find("state: recording"), std::string::npos) << printed;
    // A fifth of a second ahead, so the first messages are not already late when scheduled. At 48
    // kHz the last note-off falls 0.95 s from now, within the player's 2 seconds.
    int64_t at = source.FrameNow() + jacktest::Rate / 5;
    for (int i = 0; i < 8; ++i) {
        // Channels alternate and keys climb: i = 3 sends 0x91, key 63, at frame 14400 after the
        // start, and its note-off at 16800, before the next note begins.
        ASSERT_TRUE(source.Schedule(at + i * 4800, {static_cast<uint8_t>(0x90 | (i % 2)), static_cast<uint8_t>(60 + i), 100}));
        ASSERT_TRUE(source.Schedule(at + i * 4800 + 2400, {static_cast<uint8_t>(0x80 | (i % 2)), static_cast<uint8_t>(60 + i), 0}));
    }
    // Reads on until the player closes its output, so pclose does not cut the pipe while it still
    // prints.
    while (std::fgets(line, sizeof line, player))
        printed += line;
    ASSERT_EQ(pclose(player), 0) << printed;
    // The sixteen messages count as eight events, one for each on and off pair.
    EXPECT_NE(printed.find("state: saved 1 takes, 8 events"), std::string::npos) << printed;

    std::string read = "/usr/bin/python3 " + dir + "/read.py " + dir + "/take.mid > " + dir + "/notes.txt";
    ASSERT_EQ(std::system(read.c_str()), 0);
    std::ifstream in(dir + "/notes.txt");
    std::vector<int> ons, offs;
    std::string kind;
    int channel = 0, key = 0;
    while (in >> kind >> channel >> key) {
        if (kind == "on") {
            int velocity = 0;
            in >> velocity;
            EXPECT_EQ(velocity, 100);
            // The count before this note is added is its index i, whose parity chose the channel.
            EXPECT_EQ(channel, static_cast<int>(ons.size() % 2));
            ons.push_back(key);
        } else {
            offs.push_back(key);
        }
    }
    EXPECT_EQ(ons, (std::vector<int>{60, 61, 62, 63, 64, 65, 66, 67}));
    EXPECT_EQ(offs, ons);
    std::filesystem::remove_all(dir);
}

}  // namespace
