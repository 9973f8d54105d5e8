// Pitch Detection through the document on sox tones and a flute melody written with mido and
// rendered by fluidsynth. The detector's periods are whole samples, so a tone is heard at the rate
// divided by its period rounded: 440 Hz at 48 kHz is 48000/109 Hz, 1.4 cents sharp, which is the
// one wheel event its note starts with.
#include "AudioEditFixture.h"

#include "editing/CmdAudPitchDetect.h"
#include "editing/CommandDialogs.h"
#include "platform/sys/File.h"
#include "props/Variant.h"
#include "support/TrackEvents.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CmdAudPitchDetectTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        GetDetectPitchProps() = CDetectPitchProps{};
        CCmdAudPitchDetect::DestinationProposed() = false;
        InstallCommandDialog(CCmdAudPitchDetect::kCommandId, [](CCommand&, CSelection*) { return true; });
    }
    void TearDown() override
    {
        InstallCommandDialog(CCmdAudPitchDetect::kCommandId, nullptr);
        AudioEditFixture::TearDown();
    }
    struct Note {
        int32_t tick, duration;
        int key, velocity;
    };
    struct Wheel {
        int32_t tick;
        int bend; // the wheel value less its centre
    };
    struct Found {
        std::vector<Note> notes;
        std::vector<Wheel> wheels;
    };
    // The notes and wheel events of every clip of the track.
    Found EventsOf(int track)
    {
        Found f;
        for (const auto& [clip, index, e, time] : EventsOnTrack(song->GetTrack(track))) {
            if (e->GetType() == CEvent::Note)
                f.notes.push_back({time, e->GetDuration(), e->GetKey(), e->GetVelocity()});
            else if (e->GetType() == CEvent::Wheel)
                f.wheels.push_back({time, e->GetWheelValue() - 8192});
        }
        return f;
    }
    double Seconds(int32_t tick) { return double(song->TicksToSamples(tick)) / song->GetSampleRate(); }
    // A sox-made wave at the document's rate as the clip of a track of its own, selected.
    void Wave(const std::string& name, const std::string& effects, int track = 0)
    {
        const std::string wave = File(name);
        Sh("sox -D -n -r " + std::to_string(song->GetSampleRate()) + " -c 1 -b 16 '" + wave + "' " + effects);
        ClipOf(wave, track);
    }
    // Runs the command into the 1-based destination track.
    void Detect(int destination)
    {
        GetDetectPitchProps().destination.m_value = destination;
        CCmdAudPitchDetect::DestinationProposed() = true;
        const int steps = doc->GetUndoHistory().GetCursor();
        doc->RunCommand(new CCmdAudPitchDetect);
        ASSERT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1);
        EXPECT_EQ(UndoName(), "Pitch Detection");
    }
};

} // namespace

TEST_F(CmdAudPitchDetectTest, ASteadyToneIsOneNoteWithItsBendAtTheStartOnly)
{
    struct Case {
        const char* name;
        int rate;
        std::string hz;
        int key, bend;
    } cases[] = {
        // Period 109: 1.4 cents above key 69.
        {"440 Hz", 48000, "440", 69, 59},
        // 41452 / 91 Hz is 0.6 semitone above 440 Hz to a millionth of a semitone, in whole samples.
        {"0.6 semitone above", 41452, "455.516483516", 70, -1638},
    };
    int source = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song->GetAudDocument()->SetSampleRate(c.rate);
        // A tenth of a second of silence, the tone for a second, silence again.
        Wave("tone.wav", "synth 1 sine " + c.hz + " vol 0.5 pad 0.1 0.2", source++);
        Detect(3);
        const Found f = EventsOf(2);
        ASSERT_EQ(f.notes.size(), 1u);
        const Note& n = f.notes[0];
        EXPECT_EQ(n.key, c.key);
        EXPECT_EQ(n.velocity, 64);
        EXPECT_NEAR(Seconds(n.tick), 0.1, 0.03);
        EXPECT_NEAR(Seconds(n.tick + n.duration) - Seconds(n.tick), 1.0, 0.06);
        // The note starts with its bend and nothing moves the wheel while it sounds; the end of
        // the audio puts it back to the centre.
        ASSERT_EQ(f.wheels.size(), 2u);
        EXPECT_EQ(f.wheels[0].tick, n.tick);
        EXPECT_EQ(f.wheels[0].bend, c.bend);
        EXPECT_GE(f.wheels[1].tick, n.tick + n.duration);
        EXPECT_EQ(f.wheels[1].bend, 0);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(song->GetTrack(2), nullptr);
        ASSERT_TRUE(doc->GetUndoHistory().Redo());
        EXPECT_EQ(EventsOf(2).notes.size(), 1u);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    }
}

TEST_F(CmdAudPitchDetectTest, AGlideWithinTheBendRangeBendsOneNote)
{
    // 440 Hz rising to a semitone above over a second: the wheel follows the whole periods from
    // 109 down to 103 samples, each bend the period's distance from key 69.
    Wave("glide.wav", "synth 1 sine 440:466.164 vol 0.5 pad 0.1 0.2");
    // The destination exists with a note of its own, which stays and comes back on undo.
    AddClip(5, {0});
    Detect(6);
    const Found f = EventsOf(5);
    ASSERT_EQ(f.notes.size(), 2u);
    EXPECT_EQ(f.notes[0].tick, 0);
    EXPECT_EQ(f.notes[1].key, 69);
    EXPECT_NEAR(Seconds(f.notes[1].duration), 1.0, 0.06);
    std::vector<int> expected;
    for (int period = 109; period >= 103; --period)
        expected.push_back(int(12 * std::log2(48000.0 / period / 440) * 8191 / 2));
    expected.push_back(0); // back to the centre where the audio ends
    std::vector<int> bends;
    for (const Wheel& w : f.wheels)
        bends.push_back(w.bend);
    EXPECT_EQ(bends, expected);
    EXPECT_EQ(f.wheels.front().tick, f.notes[1].tick);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    const Found before = EventsOf(5);
    EXPECT_EQ(before.notes.size(), 1u);
    EXPECT_TRUE(before.wheels.empty());
}

TEST_F(CmdAudPitchDetectTest, LowConfidenceEndsTheNoteNoSoonerThanTheMinimumDuration)
{
    // 50 ms of tone between silences. An eighth (60 ticks, 300 ms) as the minimum holds the note
    // until the first unvoiced period past it; 2 ticks let silence end it where the tone ends.
    Wave("blip.wav", "synth 0.05 sine 440 vol 0.5 pad 0.5 0.5");
    struct Case {
        int minimum;
        int32_t shortest, longest; // the note's duration, ticks (200 a second)
    } cases[] = {
        {60, 60, 63}, // two unvoiced periods of 256 samples past the minimum at most
        {2, 6, 20},   // 30..100 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        GetDetectPitchProps().minDuration.m_value = c.minimum;
        Detect(2);
        const Found f = EventsOf(1);
        ASSERT_EQ(f.notes.size(), 1u);
        EXPECT_EQ(f.notes[0].key, 69);
        EXPECT_NEAR(Seconds(f.notes[0].tick), 0.5, 0.03);
        EXPECT_GE(f.notes[0].duration, c.shortest);
        EXPECT_LE(f.notes[0].duration, c.longest);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    }
    // The minimum does not hold back a note where the audio begins at the song's start.
    GetDetectPitchProps().minDuration.m_value = 60;
    Wave("start.wav", "synth 0.5 sine 440 vol 0.5 pad 0 0.3", 3);
    Detect(5);
    const Found f = EventsOf(4);
    ASSERT_EQ(f.notes.size(), 1u);
    EXPECT_LE(Seconds(f.notes[0].tick), 0.02);
    EXPECT_NEAR(Seconds(f.notes[0].duration), 0.5, 0.04);
}

TEST_F(CmdAudPitchDetectTest, AFluteMelodyComesOutNoteForNote)
{
    // Twelve notes of 0.4 s with 0.1 s rests, program 73 (flute), each step wider than the bend
    // range of 2 so that every note is a new one; no reverb or chorus.
    const int keys[] = {60, 64, 67, 72, 69, 65, 62, 67, 71, 74, 70, 66};
    std::string list;
    for (int k : keys)
        list += std::to_string(k) + ",";
    const std::string mid = File("melody.mid"), wav = File("melody.wav"), mono = File("mono.wav");
    Sh("/usr/bin/python3 -c \"import mido\n"
       "f = mido.MidiFile(ticks_per_beat=480); t = mido.MidiTrack(); f.tracks.append(t)\n"
       "t.append(mido.Message('program_change', channel=0, program=73, time=0))\n"
       "for k in [" + list + "]:\n"
       "    t.append(mido.Message('note_on', channel=0, note=k, velocity=100, time=0))\n"
       "    t.append(mido.Message('note_off', channel=0, note=k, velocity=0, time=384))\n"
       "    t.append(mido.Message('note_on', channel=0, note=k, velocity=0, time=96))\n"
       "f.save('" + mid + "')\"");
    Sh("fluidsynth -ni -q -R 0 -C 0 -g 1 -r 48000 -F '" + wav + "' /usr/share/sounds/sf2/FluidR3_GM.sf2 '" + mid + "'");
    Sh("sox -D '" + wav + "' '" + mono + "' remix - trim 0 6.2");
    ClipOf(mono, 0);

    // aubionotes on the same file: its onsets and keys.
    auto [text, status] = RunCommandLine("aubionotes -i '" + mono + "' 2>/dev/null");
    ASSERT_EQ(status, 0);
    std::vector<std::pair<double, int>> theirs;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double key = 0, on = 0, off = 0;
        if (fields >> key >> on >> off)
            theirs.emplace_back(on, int(std::lround(key)));
    }

    // At the default 85 % the tail of G under the attack of the C a fourth above (periods 4:3)
    // is heard for a moment as their common period, two octaves below the C: a note that lasts
    // the minimum duration. 90 % leaves it out.
    struct Case {
        int threshold;
        size_t extra; // notes besides the melody's, each no longer than the minimum
    } cases[] = {{85, 1}, {90, 0}};
    int destination = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        GetDetectPitchProps().threshold.m_value = c.threshold;
        Detect(++destination);
        const Found f = EventsOf(destination - 1);
        std::string ours;
        for (const Note& n : f.notes)
            ours += std::to_string(n.key) + "@" + std::to_string(Seconds(n.tick)) + "+" +
                    std::to_string(Seconds(n.duration)) + " ";
        SCOPED_TRACE(ours + "\naubionotes:\n" + text);
        ASSERT_EQ(f.notes.size(), std::size(keys) + c.extra);
        // Note for note: the written key, an onset within the flute's attack after the written
        // one, lasting to about the next; at least 90 % with the onset within 30 ms of aubionotes'.
        size_t next = 0;
        int agreed = 0;
        for (const Note& n : f.notes) {
            const double on = Seconds(n.tick);
            if (next == std::size(keys) || n.key != keys[next]) {
                EXPECT_LE(n.duration, GetDetectPitchProps().minDuration.m_value);
                continue;
            }
            SCOPED_TRACE(next);
            EXPECT_GE(on, 0.5 * next);
            EXPECT_LE(on, 0.5 * next + 0.12);
            EXPECT_GE(Seconds(n.duration), 0.3);
            EXPECT_LE(Seconds(n.duration), 0.55);
            for (const auto& [theirOn, key] : theirs)
                if (key == keys[next] && std::fabs(theirOn - 0.5 * next - 0.05) < 0.1) {
                    agreed += std::fabs(on - theirOn) <= 0.030;
                    break;
                }
            ++next;
        }
        EXPECT_EQ(next, std::size(keys));
        EXPECT_GE(agreed, int(std::ceil(0.9 * std::size(keys))));
    }
}

TEST_F(CmdAudPitchDetectTest, TheFirstRunProposesTheFirstEmptyTrack)
{
    AddClip(0, {0, 10});
    AddClip(1, {0});
    CTrack::Create(song, 2); // no events
    EXPECT_EQ(CCmdAudPitchDetect::ProposeDestination(song), 3);
}

TEST_F(CmdAudPitchDetectTest, OlderPresetsKeepTheirDefaultsAndLoad)
{
    struct Case {
        const char* name;
        std::vector<int32_t> values;   // the records' values
        std::vector<int32_t> expected; // the seven settings
    } cases[] = {
        {"every record", {40, 80, 70, 30, 12, 5, 9}, {40, 80, 70, 30, 12, 5, 9}},
        // Missing records keep 45, 93, 85, 15, 2, 1, -1; the destination's -1 would not load.
        {"three records", {50, 90, 60}, {50, 90, 60, 15, 2, 1, 1}},
        {"none", {}, {45, 93, 85, 15, 2, 1, 1}},
        {"out of range", {-3, 200, 101, -1, 0, 1000, 300}, {0, 127, 100, 0, 1, 100, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> legacy = LegacyPresetRecords(c.values, 0xEE);
        CMemFile out;
        ASSERT_TRUE(CCmdAudPitchDetect().ConvertLegacyPreset(legacy.data(), legacy.size(), out));
        // Read back in order as the page loads a preset, each value accepted.
        out.SeekToBegin();
        GetDetectPitchProps() = CDetectPitchProps{};
        CProperty* all[CDetectPitchProps::kCount];
        GetDetectPitchProps().All(all);
        std::vector<int32_t> got;
        for (CProperty* p : all) {
            CVariant v;
            ASSERT_TRUE(v.ReadFrom(out));
            EXPECT_TRUE(p->SetVariant(v));
            p->GetVariant(v);
            got.push_back(v.lVal);
        }
        EXPECT_EQ(got, c.expected);
    }
}
