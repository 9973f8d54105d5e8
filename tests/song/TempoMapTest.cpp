// Tempo map: tempo arithmetic, entries, SMPTE and sample conversions, text forms and range edits.
#include "song/TempoMap.h"

#include "TimeMapFakeSong.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using TempoMapPtr = std::unique_ptr<CTempoMap, TempoMapDeleter>;

// Checks the tempo map from plain arithmetic up to whole range edits. A map starts with one entry
// at tick 0; inserted entries stay in tick order, and each carries the time accumulated up to it,
// on which the conversions to samples, frames and reference time rest. A fake song serves as host:
// it supplies time base, sample rate and play position, and records what the map reports to it.
// Expected values come from hand calculation, a frame-by-frame walk and an outside MIDI library.
TempoEntry Tempo(int tick, int tempo)
{
    // The accumulated time is not filled in here, because the map works it out from the entries
    // before.
    TempoEntry e;
    e.tick = tick;
    e.tempo = tempo;
    return e;
}

// The song is declared before the map, so the map, which refers to it, is destroyed first.
class TempoMapTest : public ::testing::Test {
protected:
    FakeSong song;
    TempoMapPtr map{CTempoMap::Create(&song)};
};

} // namespace

TEST(TempoArithmetic, MicrosecondsPerQuarterBothWays)
{
    // Tempo is in hundredths of a beat per minute, so the result is 6000000000 / tempo: 10000
    // gives 600000. Tempo 2 gives 3000000000, which still fits 32 unsigned bits, while tempo 1
    // would give twice that and would not.
    struct Case {
        int tempo;
        uint32_t us;
    };
    for (Case c : {Case{10000, 600000}, Case{12000, 500000}, Case{6000, 1000000},
                   Case{25000, 240000}, Case{800, 7500000}, Case{2, 3000000000u},
                   Case{7, 857142857}}) {
        EXPECT_EQ(TempoToUsPerQuarter(c.tempo), c.us) << c.tempo;
    }
    // A tempo of 0 or 1 must not divide by zero or overflow: it counts as the minimum.
    EXPECT_EQ(TempoToUsPerQuarter(0), TempoToUsPerQuarter(2));
    EXPECT_EQ(TempoToUsPerQuarter(1), TempoToUsPerQuarter(2));
    EXPECT_EQ(TempoToUsPerQuarter(-500), TempoToUsPerQuarter(2));

    // The way back rounds to the nearest tempo: 600001 gives 9999.98, so 10000. For 2 microseconds
    // the quotient is 3000000000, more than an int holds, so it saturates at INT_MAX, as does the
    // division by 0.
    struct Back {
        uint32_t us;
        int tempo;
    };
    for (Back c : {Back{500000, 12000}, Back{600000, 10000}, Back{600001, 10000},
                   Back{1000000, 6000}, Back{100000, 60000}, Back{7, 857142857},
                   Back{0, INT_MAX}, Back{1, INT_MAX}, Back{2, INT_MAX}}) {
        EXPECT_EQ(UsPerQuarterToTempo(c.us), c.tempo) << c.us;
    }
    // Every tempo of the program's range survives a trip through microseconds.
    for (int t = 800; t <= 25000; ++t)
        ASSERT_EQ(UsPerQuarterToTempo(TempoToUsPerQuarter(t)), t);
}

TEST(DropFrame, KnownLabels)
{
    // Frame 1799 is the last of minute 0 and has its plain number. The next minute skips two
    // labels, so frame 1800 is called 1802. Over ten minutes nine of them skip, 18 labels in all,
    // so frame 17982 is called 18000.
    EXPECT_EQ(FramesToDropLabels(1799), 1799);
    EXPECT_EQ(FramesToDropLabels(1800), 1802);
    EXPECT_EQ(DropLabelsToFrames(1802), 1800);
    EXPECT_EQ(FramesToDropLabels(17982), 18000);
    EXPECT_EQ(DropLabelsToFrames(18000), 17982);
    // Labels that do not exist are left alone.
    EXPECT_EQ(DropLabelsToFrames(1800), 1800);
    EXPECT_EQ(DropLabelsToFrames(1801), 1801);
    // Near the top of the range the label count saturates instead of overflowing.
    EXPECT_EQ(FramesToDropLabels(INT_MAX), INT_MAX);
}

TEST(DropFrame, AgreesWithLabelWalkToAMillionFrames)
{
    // Reference: count labels hh:mm:ss:ff one frame at a time, skipping ff 0 and 1 at the start
    // of every minute that is not a multiple of ten.
    int h = 0, m = 0, s = 0, f = 0;
    // Hours need no wrap here, since a million frames are a little over nine hours. Both
    // directions are checked at each step, so the labels that exist map back to their own frame.
    for (int frame = 0; frame <= 1000000; ++frame) {
        const int label = ((h * 60 + m) * 60 + s) * 30 + f;
        ASSERT_EQ(FramesToDropLabels(frame), label) << frame;
        ASSERT_EQ(DropLabelsToFrames(label), frame) << label;
        if (++f == 30) {
            f = 0;
            if (++s == 60) {
                s = 0;
                if (++m == 60) {
                    m = 0;
                    ++h;
                }
                if (m % 10 != 0)
                    f = 2;
            }
        }
    }
}

TEST_F(TempoMapTest, NewMapDefaults)
{
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetCount(), 1);
    EXPECT_EQ(map->GetEntry(0).tick, 0);
    EXPECT_EQ(map->GetEntry(0).tempo, 10000);
    EXPECT_EQ(map->GetSmpteFormat(), smpte30);
    EXPECT_EQ(map->GetSmpteOffset(), 0);
    // A new map's selected ratio is 64, between the 32 in slot 0 and the 128 in slot 2.
    EXPECT_EQ(map->GetTempoRatio(), 64);
    EXPECT_EQ(map->GetTempoRatioAt(0), 32);
    EXPECT_EQ(map->GetTempoRatioAt(2), 128);
    // 120 ticks are one quarter, 0.6 s at the default tempo, and 0.6 * 44100 is 26460.
    EXPECT_EQ(map->TicksToSamples(120, 44100), 26460);
    EXPECT_EQ(map->FormatSmpte(0), "00:00:00:00");
}

TEST_F(TempoMapTest, InsertKeepsOrderReplacesSameTickAndAccumulates)
{
    int index = -1;
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 12000), &index));
    EXPECT_EQ(index, 1);
    // Tick 240 belongs before 480, so it takes index 1 and pushes the older entry to 2.
    ASSERT_TRUE(map->InsertEntry(Tempo(240, 6000), &index));
    EXPECT_EQ(index, 1);
    // An entry at the same tick is replaced, not doubled: the index is 2 and the count stays 3.
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 15000), &index));
    EXPECT_EQ(index, 2);
    ASSERT_EQ(map->GetCount(), 3);
    EXPECT_EQ(map->GetEntry(2).tempo, 15000);
    // 240 ticks at 600000 us, then 240 ticks at 1000000 us.
    EXPECT_EQ(map->GetEntry(1).accTime, 240LL * 600000);
    // Accumulated time is ticks times microseconds per quarter, not divided by the time base, so
    // the sum stays a whole number: 144000000 + 240000000 = 384000000.
    EXPECT_EQ(map->GetEntry(2).accTime, 240LL * 600000 + 240LL * 1000000);
    EXPECT_EQ(map->IndexAtTick(-5), 0);
    EXPECT_EQ(map->IndexAtTick(239), 0);
    EXPECT_EQ(map->IndexAtTick(240), 1);
    EXPECT_EQ(map->IndexAtTick(100000), 2);
    // One unit before entry 2 begins, entry 1 is still in force; an entry starts exactly at its
    // own time.
    EXPECT_EQ(map->IndexAtTime(map->GetEntry(2).accTime - 1), 1);

    // A tick before 0 is the start of the song; it replaces entry 0 and keeps the order.
    ASSERT_TRUE(map->InsertEntry(Tempo(-30, 9000), &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(map->GetCount(), 3);
    EXPECT_EQ(map->GetEntry(0).tempo, 9000);

    // A map must have an entry at tick 0, so the entry from 240 moves there when entry 0 goes. The
    // times after it are worked out again: 480 ticks now run at 1000000 microseconds per quarter.
    EXPECT_TRUE(map->RemoveEntry(0));
    EXPECT_EQ(map->GetEntry(0).tick, 0);
    EXPECT_EQ(map->GetEntry(0).tempo, 6000);
    EXPECT_EQ(map->GetEntry(1).accTime, 480LL * 1000000);
    EXPECT_TRUE(map->RemoveEntry(1));
    EXPECT_FALSE(map->RemoveEntry(0)) << "the last entry stays";
    // An index past the end is refused without a change.
    EXPECT_FALSE(map->RemoveEntry(5));
}

TEST_F(TempoMapTest, TempoBelowTwoIsRaisedWhereItEnters)
{
    TempoEntry e = Tempo(0, 0);
    ASSERT_TRUE(map->InsertEntry(e));
    EXPECT_EQ(map->GetEntry(0).tempo, CTempoMap::kMinTempo);
    ASSERT_TRUE(map->SetEntry(0, Tempo(0, 1), true));
    EXPECT_EQ(map->GetEntry(0).tempo, CTempoMap::kMinTempo);
    // ResetTo corrects both fields: the tick becomes 0 and the tempo is raised to the minimum.
    map->ResetTo(Tempo(50, -7));
    EXPECT_EQ(map->GetEntry(0).tempo, CTempoMap::kMinTempo);
    EXPECT_EQ(map->GetEntry(0).tick, 0);

    // The slowest tempo with the largest ticks still converts without overflow.
    EXPECT_EQ(map->TicksToSamples(INT_MAX, 192000), INT_MAX);
    EXPECT_EQ(map->TicksToFrames(INT_MAX), INT_MAX);
    EXPECT_GT(map->SamplesToTicks(INT_MAX, 8000), 0);
    EXPECT_GT(map->FramesToTicks(INT_MAX, CTempoMap::roundUp), 0);
}

TEST_F(TempoMapTest, FrameRatesByFormat)
{
    struct Case {
        int format, rate100, nominal, bits;
    };
    // Format 2 runs at 29.97 frames a second but numbers them 30 to the second, so rate and
    // nominal rate differ. The unknown format 7 works like 3, yet the host is given the 7 as it
    // was set.
    for (Case c : {Case{0, 2400, 24, 0x00}, Case{1, 2500, 25, 0x20}, Case{2, 2997, 30, 0x40},
                   Case{3, 3000, 30, 0x60}, Case{7, 3000, 30, 0x60}}) {
        map->SetSmpteFormat(c.format);
        EXPECT_EQ(song.format, c.format);
        EXPECT_EQ(map->GetFrameRate100(), c.rate100) << c.format;
        EXPECT_EQ(map->GetNominalFps(), c.nominal) << c.format;
        EXPECT_EQ(map->GetSmpteRateBits(), c.bits) << c.format;
    }
}

TEST_F(TempoMapTest, TicksAndFramesWithOffsetAndRounding)
{
    // 100 BPM at 120 ticks per quarter: a tick is 5 ms, a 30 fps frame 6.67 ticks.
    map->SetSmpteOffset(100);
    // The host hears the offset split into its parts: 100 frames at 30 a second are 3 seconds and
    // 10 frames.
    EXPECT_EQ(song.offsetParts, (std::vector<int>{0, 0, 3, 10, 0}));
    EXPECT_EQ(map->TicksToFrames(0), 100);
    EXPECT_EQ(map->TicksToFrames(120), 118);
    struct Case {
        int frames, down, nearest, up;
    };
    // Frame 119 is 19 frames past the offset, 633.3 ms or 126.67 ticks, hence 126, 127 and 127.
    // Frame 120 is 133.33 ticks, hence 133, 133 and 134. Frames 100 and 118 fall on a tick, so the
    // rounding mode makes no difference.
    for (Case c : {Case{118, 120, 120, 120}, Case{119, 126, 127, 127}, Case{100, 0, 0, 0},
                   Case{120, 133, 133, 134}}) {
        EXPECT_EQ(map->FramesToTicks(c.frames, CTempoMap::roundDown), c.down) << c.frames;
        EXPECT_EQ(map->FramesToTicks(c.frames, CTempoMap::roundNearest), c.nearest) << c.frames;
        EXPECT_EQ(map->FramesToTicks(c.frames, CTempoMap::roundUp), c.up) << c.frames;
    }

    // Across a tempo change the frame search picks the entry in force.
    ASSERT_TRUE(map->InsertEntry(Tempo(120, 20000)));
    // The first 120 ticks take 0.6 s, or 18 frames; at twice the tempo the next 120 take half
    // that, 9 frames.
    EXPECT_EQ(map->TicksToFrames(240), 100 + 18 + 9);
    EXPECT_EQ(map->FramesToTicks(127), 240);

    // Drop-frame counts real frames at 29.97 per second.
    map->SetSmpteOffset(0);
    map->ResetTo(Tempo(0, 6000));
    map->SetSmpteFormat(smpte30Drop);
    EXPECT_EQ(map->TicksToFrames(120 * 600), 17982);  // ten minutes at 60 BPM
    EXPECT_EQ(map->FormatSmpte(120 * 600), "00:10:00:00");
    EXPECT_EQ(map->FormatSmpte(120 * 60), "00:00:59:28");  // 1798.2 real frames
    // 7207 ticks at 60 BPM are 60.058 s, or 1799.95 real frames. That rounds to frame 1800, whose
    // label is 1802, so the text skips frames 00 and 01 of the minute.
    EXPECT_EQ(map->FormatSmpte(7207), "00:01:00:02");
}

TEST_F(TempoMapTest, HmsfTextAndParsing)
{
    map->SetSmpteFormat(smpte25);
    int h, m, s, f;
    map->FramesToHMSF(25 * 3661 + 7, h, m, s, f);
    EXPECT_EQ(std::vector<int>({h, m, s, f}), std::vector<int>({1, 1, 1, 7}));
    map->FramesToHMSF(25 * 3600 * 25, h, m, s, f);
    EXPECT_EQ(h, 1) << "hours wrap at 24";
    EXPECT_EQ(map->HMSFToFrames(1, 1, 1, 7, false), 25 * 3661 + 7);

    map->SetSmpteOffset(500);
    // With the last argument true, a time before the offset is raised to it: one second is 25
    // frames, below 500. With false the plain frame number comes back, and 21 seconds, 525 frames,
    // lie past the offset and stay as they are.
    EXPECT_EQ(map->HMSFToFrames(0, 0, 1, 0, true), 500);
    EXPECT_EQ(map->HMSFToFrames(0, 0, 1, 0, false), 25);
    EXPECT_EQ(map->HMSFToFrames(0, 0, 21, 0, true), 525);

    map->SetSmpteFormat(smpte30Drop);
    // The text form names a label, so label 1802 must be turned back into real frame 1800.
    EXPECT_EQ(map->HMSFToFrames(0, 1, 0, 2, false), 1800);
    EXPECT_EQ(map->HMSFToFrames(0, 10, 0, 0, false), 17982);

    struct Case {
        const char* text;
        int h, m, s, f;
    };
    // Hours are capped at 23, but 61 minutes pass through. Runs of separators count as one, and
    // leading ones make no field, while a letter does make a field of value 0. A six-digit field
    // also reads as 0, missing fields are 0, and a fifth is ignored.
    for (Case c : {Case{"25:61:10:5", 23, 61, 10, 5}, Case{"", 0, 0, 0, 0},
                   Case{"1 2|3.4", 1, 2, 3, 4}, Case{"123456:7", 0, 7, 0, 0},
                   Case{"::3::4", 3, 4, 0, 0}, Case{"1:2:3:4:5", 1, 2, 3, 4},
                   Case{"x:12", 0, 12, 0, 0}}) {
        map->ParseSmpte(c.text, h, m, s, f);
        EXPECT_EQ(std::vector<int>({h, m, s, f}), std::vector<int>({c.h, c.m, c.s, c.f}))
            << c.text;
    }
}

TEST_F(TempoMapTest, ParseSmpteToMeasureBeatTick)
{
    int m = 0, b = 0, t = 0;
    EXPECT_FALSE(map->ParseSmpteToMBT("00:00:01:00", m, b, t)) << "no meter map to ask";
    std::unique_ptr<CMeterKeyMap, MeterKeyMapDeleter> meter(CMeterKeyMap::Create(&song));
    // The map asks its host for the meter, so the same call that failed above works once the song
    // has one.
    song.meter = meter.get();
    // 100 BPM 4/4: one second is 200 ticks = 1:2:080.
    ASSERT_TRUE(map->ParseSmpteToMBT("00:00:01:00", m, b, t));
    // Measures and beats count from 1, ticks from 0: 200 ticks are one full beat of 120 and 80
    // more, which is beat 2, tick 80.
    EXPECT_EQ(std::vector<int>({m, b, t}), std::vector<int>({1, 2, 80}));
    // Before the offset the time is the offset, that is the start of the song.
    map->SetSmpteOffset(300);
    ASSERT_TRUE(map->ParseSmpteToMBT("00:00:01:00", m, b, t));
    EXPECT_EQ(std::vector<int>({m, b, t}), std::vector<int>({1, 1, 0}));
}

TEST_F(TempoMapTest, SamplesAndReferenceTime)
{
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 12000)));
    // 480 ticks at 0.6 s per quarter = 2.4 s; then 120 ticks at 0.5 s.
    EXPECT_EQ(map->TicksToSamples(480, 48000), 115200);
    EXPECT_EQ(map->TicksToSamples(600, 48000), 139200);
    EXPECT_EQ(map->SamplesToTicks(139200, 48000), 600);
    // An entry comes into force exactly at its first sample: 115199 still belongs to entry 0.
    EXPECT_EQ(map->IndexAtSamples(115199, 48000), 0);
    EXPECT_EQ(map->IndexAtSamples(115200, 48000), 1);
    // Rate 0 is the song's rate.
    song.sampleRate = 48000;
    EXPECT_EQ(map->TicksToSamples(600), 139200);
    EXPECT_EQ(map->SamplesToTicks(139200), 600);

    // Reference time counts units of 100 ns, so 10000000 is one second.
    EXPECT_EQ(map->SamplesToRefTime(44100, 44100), 10000000);
    EXPECT_EQ(map->RefTimeToSamples(10000000, 22050), 22050);
    // Reference time always goes through samples at 44100 Hz, whatever the song's rate.
    EXPECT_EQ(map->TicksToRefTime(120), 6000000);
    EXPECT_EQ(map->RefTimeToTicks(6000000), 120);
    // One tick is 220.5 samples at 44100 Hz, rounded to 221, and 221 samples are 50113 units. A
    // direct conversion would give 50000.
    EXPECT_EQ(map->TicksToRefTime(1), 50113);  // 221 samples, not 5 ms

    // Rate 0 means the rate of the map's own format, here 30; another value overrides it.
    EXPECT_EQ(map->RefTimeToFrames(10000000, 0), 30);
    EXPECT_EQ(map->RefTimeToFrames(10000000, 24), 24);
    EXPECT_EQ(map->FramesToRefTime(30, 0), 10000000);
    map->SetSmpteFormat(smpte30Drop);
    // Reference time is turned into labels at the nominal 30 a second, 61 * 30 = 1830, and then
    // into a real frame, 1828. The other direction goes back through the same label.
    EXPECT_EQ(map->RefTimeToFrames(61 * 10000000LL, 0), 1828);  // label 1830
    EXPECT_EQ(map->FramesToRefTime(1800, 0), 1802 * 10000000LL / 30);
}

TEST_F(TempoMapTest, SamplesToTicksInvertsTicksToSamples)
{
    std::mt19937 rng(7);
    // Tempos run from 800 to 25000. If two random ticks coincide, the later entry replaces the
    // earlier one, so the map may hold fewer than 41 entries.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(map->InsertEntry(Tempo(int(rng() % 200000), 800 + int(rng() % 24201))));
    // The tightest case is tempo 25000 at 8000 Hz: a tick lasts 2 ms, which is 16 samples, so
    // neighbouring ticks still land on different samples.
    for (int rate : {8000, 44100, 96000}) {
        for (int t = 0; t < 200000; t += 37) {
            // Each tick lasts more than one sample at these tempos, so the round trip is exact.
            ASSERT_EQ(map->SamplesToTicks(map->TicksToSamples(t, rate), rate), t)
                << "tick " << t << " rate " << rate;
        }
    }
}

namespace {

// Seconds at each tick of a tempo map, as a MIDI file player sums them with mido's tick2second.
// Empty when /usr/bin/python3 or mido is missing.
std::vector<double> MidoSeconds(const CTempoMap& map, int ppq, const std::vector<int>& ticks)
{
    std::ostringstream script;
    // A missing library ends the script with status 3, which the caller sees through pclose.
    script << "import sys\ntry:\n import mido\nexcept ImportError:\n sys.exit(3)\n";
    script << "ppq=" << ppq << "\nentries=[";
    for (int i = 0; i < map.GetCount(); ++i)
        script << "(" << map.GetEntry(i).tick << "," << TempoToUsPerQuarter(map.GetEntry(i).tempo)
               << "),";
    script << "]\nticks=[";
    for (int t : ticks)
        script << t << ",";
    // For each tick the script adds up the pieces between entries and stops at the first entry at
    // or after that tick. With tempos of 600000 at 0 and 500000 at 480, tick 600 at 120 per
    // quarter gives 2.4 + 0.5 = 2.9 s. repr prints enough digits to restore the same double.
    script << "]\n"
              "for t in ticks:\n"
              " s=0.0\n"
              " for i,(tick,us) in enumerate(entries):\n"
              "  end=entries[i+1][0] if i+1<len(entries) else None\n"
              "  if tick>=t: break\n"
              "  span=(min(end,t) if end is not None else t)-tick\n"
              "  s+=mido.tick2second(span,ppq,us)\n"
              " print(repr(s))\n";
    // mkstemp writes the chosen name into this array, so it must be writable and not a pointer to
    // a literal.
    char path[] = "/tmp/hd-mido-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const std::string text = script.str();
    // A short write would leave half a script, so it counts as failure, and the file is closed and
    // removed first.
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        unlink(path);
        return {};
    }
    close(fd);
    std::vector<double> out;
    const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        double v;
        // Reading stops at the end of the output or at the first thing that is not a number.
        while (std::fscanf(p, "%lf", &v) == 1)
            out.push_back(v);
        // A failed script may have printed some values already; they are dropped so that the
        // caller sees an empty result, not a partial one.
        if (pclose(p) != 0)
            out.clear();
    }
    unlink(path);
    return out;
}

} // namespace

TEST(TempoMapCrossCheck, SamplesAgreeWithMidoOnRandomMaps)
{
    std::mt19937 rng(2024);
    for (int ppq : {96, 120, 480}) {
        FakeSong song;
        // The time base is set before the map is created and filled, so the whole map is built
        // under it.
        song.timebase = ppq;
        TempoMapPtr map(CTempoMap::Create(&song));
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(map->InsertEntry(Tempo(int(rng() % 500000), 800 + int(rng() % 24201))));
        std::vector<int> ticks;
        // Entries lie below 500000 and ticks go up to 600000, so some ticks can fall after the
        // last tempo change.
        for (int i = 0; i < 300; ++i)
            ticks.push_back(int(rng() % 600000));
        const std::vector<double> seconds = MidoSeconds(*map, ppq, ticks);
        // No values means that the reference could not run, which skips the test and does not fail
        // it. A list of the wrong length is a real failure.
        if (seconds.empty())
            GTEST_SKIP() << "/usr/bin/python3 with mido is not available";
        ASSERT_EQ(seconds.size(), ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i) {
            for (int rate : {44100, 48000}) {
                // Rounded to the nearest sample; the float reference is good to far below that.
                EXPECT_NEAR(map->TicksToSamples(ticks[i], rate), seconds[i] * rate, 0.5 + 1e-6)
                    << "tick " << ticks[i] << " ppq " << ppq;
            }
            // Frames at 25 fps, the offset 0, rounded to nearest.
            map->SetSmpteFormat(smpte25);
            EXPECT_NEAR(map->TicksToFrames(ticks[i]), seconds[i] * 25, 0.5 + 1e-6);
        }
    }
}

TEST_F(TempoMapTest, SongHearsChangesAndAnEditSoundsOnlyWhenInForce)
{
    // Creating the map may already have reported changes, so the test compares with the count at
    // this point.
    const int before = song.changes;
    int index = -1;
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 12000), &index));
    EXPECT_GT(song.changes, before);
    EXPECT_EQ(map->GetSoundingTempo(index), -1) << "not playing";

    song.playing = true;
    song.now = 100;
    ASSERT_TRUE(map->InsertEntry(Tempo(960, 9000), &index));
    // The play position is 100, where entry 0 is in force, so the new entry at 960 gives -1.
    EXPECT_EQ(map->GetSoundingTempo(index), -1) << "not the tempo in force at now";
    // Entry 0 is the one in force at 100, so its new tempo is returned as the one to sound.
    ASSERT_TRUE(map->SetEntry(0, Tempo(0, 11000), true));
    EXPECT_EQ(map->GetSoundingTempo(0), 11000);
    // At 500 the entry at 480 is in force, so replacing it must be heard at once.
    song.now = 500;
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 13000), &index));
    EXPECT_EQ(map->GetSoundingTempo(index), 13000);
    // An index equal to the count is past the end and also answers -1.
    EXPECT_EQ(map->GetSoundingTempo(map->GetCount()), -1);

    map->SelectTempoRatio(2);
    EXPECT_EQ(song.ratio, 128);
    // Slot 2 is the selected one, so the changed value reaches the song at once, limited to 255.
    map->SetTempoRatio(2, 1000);
    EXPECT_EQ(song.ratio, 255);
    // There is no slot 5, so the selection stays at 2.
    map->SelectTempoRatio(5);
    EXPECT_EQ(map->GetSelectedTempoRatio(), 2);
}

TEST_F(TempoMapTest, CloneSwapDiffersAndSettings)
{
    ASSERT_TRUE(map->InsertEntry(Tempo(480, 12000)));
    map->SetSmpteFormat(smpte24);
    map->SetSmpteOffset(42);
    map->SelectTempoRatio(0);

    FakeSong other;
    // The clone takes over entries and settings but belongs to the host it is given.
    TempoMapPtr copy(map->Clone(&other));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetHost(), &other);
    EXPECT_FALSE(copy->Differs(*map));
    EXPECT_EQ(copy->GetSmpteFormat(), smpte24);
    EXPECT_EQ(copy->GetTempoRatio(), 32);

    // Ratios are not compared; the offset and the entries are.
    copy->SelectTempoRatio(2);
    EXPECT_FALSE(copy->Differs(*map));
    copy->SetSmpteOffset(0);
    EXPECT_TRUE(copy->Differs(*map));
    copy->SetSmpteOffset(42);
    ASSERT_TRUE(copy->SetEntry(1, Tempo(480, 12001), true));
    EXPECT_TRUE(copy->Differs(*map));

    TempoMapPtr fresh(CTempoMap::Create(&other));
    const int songChanges = song.changes, otherChanges = other.changes;
    // The contents change places while each map keeps its host, and both hosts must be told
    // because the tempo has changed for each.
    map->Swap(*fresh);
    EXPECT_EQ(map->GetCount(), 1);
    EXPECT_EQ(map->GetHost(), &song);
    EXPECT_EQ(fresh->GetCount(), 2);
    EXPECT_EQ(fresh->GetHost(), &other);
    EXPECT_EQ(fresh->GetSmpteOffset(), 42);
    EXPECT_GT(song.changes, songChanges);
    EXPECT_GT(other.changes, otherChanges);

    fresh->CopySettingsTo(*map);
    EXPECT_EQ(map->GetSmpteOffset(), 42);
    // Slot 0 was selected in this map before the swap. Getting 32 back from the other map shows
    // that the swap had carried the ratio selection across.
    EXPECT_EQ(map->GetTempoRatio(), 32);
}

TEST_F(TempoMapTest, CopyRangeStartsWithTheTempoInForce)
{
    for (TempoEntry e : {Tempo(100, 9000), Tempo(300, 8000), Tempo(500, 7000)})
        ASSERT_TRUE(map->InsertEntry(e));
    FakeSong clipSong;
    TempoMapPtr clip(CTempoMap::Create(&clipSong));
    bool touched = false;
    // The tempo in force at 200 comes from the entry at 100, so the copy starts with 9000 at tick
    // 0. The entry at 300 moves to 100, its distance from the start of the range.
    ASSERT_TRUE(map->CopyRange(*clip, 200, 400, &touched));
    EXPECT_TRUE(touched);
    ASSERT_EQ(clip->GetCount(), 2);
    EXPECT_EQ(clip->GetEntry(0).tempo, 9000);
    EXPECT_EQ(clip->GetEntry(1).tick, 100);
    EXPECT_EQ(clip->GetEntry(1).tempo, 8000);
    EXPECT_EQ(clip->GetEntry(1).accTime, 100LL * TempoToUsPerQuarter(9000));

    TempoMapPtr none(CTempoMap::Create(&clipSong));
    ASSERT_TRUE(map->CopyRange(*none, 310, 400, &touched));
    // No entry lies between 310 and 400, which the flag reports, yet the copy still gets the 8000
    // in force there.
    EXPECT_FALSE(touched);
    EXPECT_EQ(none->GetEntry(0).tempo, 8000);
}

TEST_F(TempoMapTest, CutRangeKeepsEntryZeroAndClosesTheGap)
{
    struct Case {
        // Both ends belong to the range, so 0 to 99 is 100 ticks long and thru = from - 1 is an
        // empty range.
        int from, thru;
        bool close;
        std::vector<std::pair<int, int>> left;  // tick, tempo
        int cut;                                 // entries in the clipboard map
    };
    // Cutting 50 to 149 and closing removes the entry at 100 and moves 300 back by 100 to 200. The
    // clipboard then holds two entries, the tempo in force at 50 and the one from tick 100.
    // Without closing, later entries keep their ticks. The empty range changes nothing but still
    // copies the tempo in force.
    const std::vector<Case> cases = {
        // The entry at thru + 1 moves to from; at from 0 it takes the place of entry 0.
        {0, 99, true, {{0, 9000}, {200, 8000}}, 1},
        {0, 99, false, {{0, 10000}, {100, 9000}, {300, 8000}}, 1},
        {50, 149, true, {{0, 10000}, {200, 8000}}, 2},
        {100, 299, true, {{0, 10000}, {100, 8000}}, 1},
        {150, 400, false, {{0, 10000}, {100, 9000}}, 2},
        {120, 119, true, {{0, 10000}, {100, 9000}, {300, 8000}}, 1},
    };
    for (const Case& c : cases) {
        map->ResetTo(Tempo(0, 10000));
        for (TempoEntry e : {Tempo(100, 9000), Tempo(300, 8000)})
            ASSERT_TRUE(map->InsertEntry(e));
        // A clipboard map has no song, so it must work with a null host.
        TempoMapPtr clip(CTempoMap::Create(nullptr));
        bool touched = false;
        ASSERT_TRUE(map->CutRange(clip.get(), c.from, c.thru, c.close, &touched));
        std::vector<std::pair<int, int>> left;
        for (int i = 0; i < map->GetCount(); ++i) {
            left.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
            if (i > 0) {
                // Accumulated times must rise with the entries, or lookups by time would pick the
                // wrong one.
                EXPECT_LT(map->GetEntry(i - 1).accTime, map->GetEntry(i).accTime);
            }
        }
        EXPECT_EQ(left, c.left) << c.from << ".." << c.thru << " close " << c.close;
        EXPECT_EQ(clip->GetCount(), c.cut) << c.from << ".." << c.thru;
    }
}

TEST_F(TempoMapTest, PasteRangeRepeatsInsertsOrReplaces)
{
    TempoMapPtr clip(CTempoMap::Create(nullptr));
    clip->ResetTo(Tempo(0, 6000));
    ASSERT_TRUE(clip->InsertEntry(Tempo(50, 7000)));

    ASSERT_TRUE(map->InsertEntry(Tempo(400, 9000)));
    // Two copies of 100 ticks go in at 200, so the entry at 400 moves to 600. The second copy
    // begins at 300 with the first tempo of the clip.
    ASSERT_TRUE(map->PasteRange(*clip, 200, 2, 100, true));
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < map->GetCount(); ++i)
        got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {0, 10000}, {200, 6000}, {250, 7000}, {300, 6000}, {350, 7000}, {600, 9000}}));

    // Inserting at the very start moves entry 0 too; the pasted tempos come before it.
    map->ResetTo(Tempo(0, 10000));
    ASSERT_TRUE(map->InsertEntry(Tempo(100, 9000)));
    // The old entry 0 moves to 200 and the pasted tempo takes over tick 0, so the map still begins
    // there.
    ASSERT_TRUE(map->PasteRange(*clip, 0, 1, 200, true));
    got.clear();
    for (int i = 0; i < map->GetCount(); ++i)
        got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 6000}, {50, 7000}, {200, 10000}, {300, 9000}}));
    // The first 50 ticks run at 1000000 microseconds per quarter, the next 150 at tempo 7000.
    EXPECT_EQ(map->GetEntry(2).accTime, 50LL * 1000000 + 150LL * TempoToUsPerQuarter(7000));

    // Replacing removes what the span covers; a change right after it stays.
    map->ResetTo(Tempo(0, 10000));
    for (TempoEntry e : {Tempo(250, 9000), Tempo(300, 8500), Tempo(500, 8000)})
        ASSERT_TRUE(map->InsertEntry(e));
    // One copy of 100 ticks covers 200 to 299, so the entry at 250 gives way to the pasted 7000,
    // while 300 is just outside.
    ASSERT_TRUE(map->PasteRange(*clip, 200, 1, 100, false));
    got.clear();
    for (int i = 0; i < map->GetCount(); ++i)
        got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {0, 10000}, {200, 6000}, {250, 7000}, {300, 8500}, {500, 8000}}));
}

// Copies closer than the clip is long overlap: where two copies put an entry, the later one
// holds the place, as when each entry went in on its own; a length of 0 is one copy.
TEST_F(TempoMapTest, PasteRangeOfOverlappingCopiesKeepsTheLaterCopysEntries)
{
    TempoMapPtr clip(CTempoMap::Create(nullptr));
    clip->ResetTo(Tempo(0, 6000));
    ASSERT_TRUE(clip->InsertEntry(Tempo(50, 7000)));
    ASSERT_TRUE(clip->InsertEntry(Tempo(100, 8000)));
    struct Case {
        int count, length;
        std::vector<std::pair<int, int>> want;
    };
    // Three copies 50 ticks apart start at 200, 250 and 300. Tick 300 is claimed by all three,
    // with 8000, 7000 and 6000, and the last copy wins with 6000. At 350 the third copy's 7000
    // beats the second one's 8000.
    const Case cases[] = {
        {3, 50, {{0, 10000}, {200, 6000}, {250, 6000}, {300, 6000}, {350, 7000}, {400, 8000}}},
        {2, 100, {{0, 10000}, {200, 6000}, {250, 7000}, {300, 6000}, {350, 7000}, {400, 8000}}},
        {4, 0, {{0, 10000}, {200, 6000}, {250, 7000}, {300, 8000}}},
    };
    for (const Case& c : cases) {
        map->ResetTo(Tempo(0, 10000));
        ASSERT_TRUE(map->InsertEntry(Tempo(250, 9000)));
        ASSERT_TRUE(map->PasteRange(*clip, 200, c.count, c.length, false));
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < map->GetCount(); ++i) {
            got.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
            if (i > 0) {
                EXPECT_LT(map->GetEntry(i - 1).accTime, map->GetEntry(i).accTime);
            }
        }
        EXPECT_EQ(got, c.want) << c.count << " x " << c.length;
    }
}

TEST(TempoMapExtremes, ConversionsStayDefinedAtTheEdgesOfTheRanges)
{
    // Run under the undefined-behaviour sanitizer: any overflow aborts the test.
    const int values[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 1000000, INT_MAX - 1, INT_MAX};
    for (int timebase : {1, 480, 100000}) {
        for (int tempo : {2, 800, 25000, INT_MAX}) {
            for (int format : {0, 2, 3}) {
                FakeSong song;
                song.timebase = timebase;
                song.sampleRate = 0;  // no audio document: the default rate serves
                TempoMapPtr map(CTempoMap::Create(&song));
                map->ResetTo(Tempo(0, tempo));
                // With tempo 2 in both halves, accumulated time reaches about 2147483647 *
                // 3000000000, or 6.4e18, which still fits a signed 64-bit integer with its limit
                // of 9.2e18.
                ASSERT_TRUE(map->InsertEntry(Tempo(INT_MAX / 2, 2)));
                ASSERT_TRUE(map->InsertEntry(Tempo(INT_MAX, 10000)));
                map->SetSmpteFormat(format);
                for (int offset : {INT_MIN, 0, INT_MAX}) {
                    map->SetSmpteOffset(offset);
                    // The results are thrown away because the test only asks that each call is
                    // well defined. Where a rate is needed, values below zero are passed as 0,
                    // which selects the default rate.
                    for (int v : values) {
                        for (int rounding = 0; rounding < 3; ++rounding)
                            (void)map->FramesToTicks(v, rounding);
                        (void)map->TicksToFrames(v);
                        (void)map->TicksToSamples(v, v > 0 ? v : 0);
                        (void)map->SamplesToTicks(v, v > 0 ? v : 0);
                        (void)map->TicksToRefTime(v);
                        (void)map->RefTimeToTicks(int64_t(v) * 100000);
                        (void)map->RefTimeToTicks(v > 0 ? INT64_MAX : INT64_MIN);
                        (void)map->RefTimeToFrames(v > 0 ? INT64_MAX : INT64_MIN, 0);
                        (void)map->RefTimeToFrames(int64_t(v) * 1000, v > 0 ? v : 0);
                        (void)map->FramesToRefTime(v, v > 0 ? v : 0);
                        (void)map->SamplesToRefTime(v, v > 0 ? v : 0);
                        (void)map->RefTimeToSamples(v > 0 ? INT64_MAX : INT64_MIN, v > 0 ? v : 0);
                        (void)map->FormatSmpte(v);
                        (void)map->HMSFToFrames(v, v, v, v, true);
                        (void)FramesToDropLabels(v);
                        (void)DropLabelsToFrames(v);
                    }
                }
            }
        }
    }
}
