// songcmd's audio path on sox-made 48 kHz waves, as the program runs without audio devices: an
// import keeps the file's frames and the song takes its rate, the tracks keep their audio port
// through a save and a load, an LV2 amplifier at -6 dB gives lv2apply's gain, Mixdown gives the
// sum of the tracks, Split cuts at a time and Remove Silence cuts out the silence its settings
// find, Pitch Detection finds a sine sequence's notes, and a command that changes nothing leaves
// no undo step. Every check reads what songcmd wrote: its wave exports, songdump, mido.
#include "PlugInFixture.h"

#include "../editing/AudioEditFixture.h"

#include "audio/AudGain.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

namespace songcmdaudio {

class SongcmdAudio : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        // A song of nothing at 120 beats a minute, 120 ticks a beat: 200 samples a tick at 48 kHz.
        empty = File("empty.mid");
        Sh("/usr/bin/python3 -c \"import sys, mido\n"
           "s = mido.MidiFile(type=1, ticks_per_beat=120)\n"
           "s.tracks.append(mido.MidiTrack([mido.MetaMessage('end_of_track', time=0)]))\n"
           "s.save(sys.argv[1])\" '" + empty + "'");
        store = home.File("store");
    }
    // songcmd with the arguments (the audio folder first); its output and exit status.
    std::pair<std::string, int> Songcmd(const std::string& in, const std::string& args)
    {
        return RunCommandLine(hd::test::BuildPath() + "/tools/songcmd/songcmd '" + in + "' --audio-folder '" + store +
                              "' " + args + " 2>&1");
    }
    // A sox-made mono or stereo 16-bit wave at 48 kHz.
    std::string Sox(const std::string& name, const std::string& args)
    {
        const std::string path = File(name);
        Sh("sox -D -n -r 48000 -b 16 " + args.substr(0, args.find("synth")) + "'" + path + "' " +
           args.substr(args.find("synth")));
        return path;
    }
    // A wave's rate and frames, by soundfile.
    static std::string RateAndFrames(const std::string& wave)
    {
        return ShellOutput("/usr/bin/python3 -c \"import sys, soundfile as sf\n"
                           "i = sf.info(sys.argv[1]); print(i.samplerate, i.frames)\" '" + wave + "'");
    }
    std::string Exported(const std::string& dir, int track, int clip, int event)
    {
        return File(dir) + "/" + std::to_string(track) + "-" + std::to_string(clip) + "-" + std::to_string(event) + ".wav";
    }

    std::string empty, store;
};

// The import keeps the file's samples bit for bit at its own rate, which becomes the song's (the
// song had no device and no audio); the tracks' audio port -1 is saved, and a load and save
// without devices writes the same bytes.
TEST_F(SongcmdAudio, ImportKeepsTheFileAndItsRateAndTheTracksKeepTheirPort)
{
    const std::string wave = Sox("in.wav", "-c 2 synth 1.5 sine 300 sine 500 vol 0.5");
    auto [text, status] = Songcmd(empty, "--import-wave 1:0:'" + wave + "' --export-audio '" + File("out") +
                                             "' --save '" + File("a.sqp") + "'");
    ASSERT_EQ(status, 0) << text;
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        const std::string exported = Exported("out", side, 0, 0), ref = File("side.wav");
        EXPECT_EQ(RateAndFrames(exported), "48000 72000\n");
        Sh("sox -D '" + wave + "' '" + ref + "' remix " + std::to_string(side));
        EXPECT_EQ(Difference(exported, ref, true), 0.0);
    }
    const std::string dump = ShellOutput(hd::test::BuildPath() + "/tools/songdump/songdump '" + File("a.sqp") + "'");
    size_t audioPorts = 0;
    for (size_t at = dump.find("\"port\": -1,"); at != std::string::npos; at = dump.find("\"port\": -1,", at + 1))
        ++audioPorts;
    EXPECT_EQ(audioPorts, 2u) << dump;
    auto [again, s2] = Songcmd(File("a.sqp"), "--save '" + File("b.sqp") + "'");
    ASSERT_EQ(s2, 0) << again;
    EXPECT_TRUE(plugtest::FileBytes(File("b.sqp")) == plugtest::FileBytes(File("a.sqp"))) << "the second save differs";
}

// On a project saved and opened again: the LV2 amplifier at -6 dB multiplies by 0.501187 as
// lv2apply does, and Mixdown's two tracks each hold the sum of the two centred tracks.
TEST_F(SongcmdAudio, AnEffectAndAMixdownOnAProjectOpenedAgain)
{
    if (!plugtest::PackageInstalled("swh-lv2"))
        GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
    const hd::test::Lv2Path lv2(home.File("lv2"), {"swh-lv2"});
    const std::string a = Sox("a.wav", "-c 1 synth 1 sine 440 vol 0.4"), b = Sox("b.wav", "-c 1 synth 0.5 sine 660 vol 0.4");
    auto [made, s0] = Songcmd(empty, "--import-wave 1:0:'" + a + "' --import-wave 3:0:'" + b + "' --save '" +
                                         File("two.sqp") + "'");
    ASSERT_EQ(s0, 0) << made;

    auto [text, status] = Songcmd(File("two.sqp"), std::string("--select 1 --audio-effect '") + plugtest::kAmpUri +
                                                       ";gain=-6' --history --export-audio '" + File("amp") + "'");
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(text.rfind("* ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1), "  <start>\n") << text;
    auto [ref, refStatus] = RunCommandLine("LV2_PATH='" + lv2.Folder() + "' lv2apply -i '" + a + "' -o '" +
                                           File("ref.wav") + "' -c gain -6 " + plugtest::kAmpUri + " 2>&1");
    ASSERT_EQ(refStatus, 0) << ref;
    const std::string amplified = Exported("amp", 1, 0, 0);
    EXPECT_LE(Difference(amplified, File("ref.wav"), true), 1.0);
    Sh("sox -D '" + a + "' -e float -b 32 '" + File("gain.wav") + "' vol 0.501187");
    EXPECT_LE(Difference(amplified, File("gain.wav"), true), 1.0);

    // Tracks 1 and 3 are taken: the mix goes to the first free pair, 4 and 5.
    auto [mixed, s1] = Songcmd(File("two.sqp"), "--do 32938 --history --export-audio '" + File("mix") + "'");
    ASSERT_EQ(s1, 0) << mixed;
    EXPECT_EQ(mixed, "* Mixdown Audio\n  <start>\n");
    Sh("sox -D -m -v 1 '" + a + "' -v 1 '" + b + "' -e float -b 32 '" + File("sum.wav") + "'");
    for (int track : {4, 5}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(RateAndFrames(Exported("mix", track, 0, 0)), "48000 48000\n");
        EXPECT_LE(Difference(Exported("mix", track, 0, 0), File("sum.wav"), true), 1.0);
    }
}

// Mixdown right after the imports, in the session that made them, mixes by the volume, pan and
// mute the song stores, as after a save and a load: a mono wave on track 1 and a stereo wave split
// on tracks 3 and 4, as imported (centre, left, right, full volume) and with pans 0, 64 and 127,
// volumes 127, 100 and 0 and a mute set by the track commands. Each side of the mix equals the
// sum of the sources at their volume's and pan's gains within a step of 16 bits.
TEST_F(SongcmdAudio, MixdownMixesByTheStoredVolumePanAndMuteAsAfterALoad)
{
    const std::string mono = Sox("mono.wav", "-c 1 synth 1 sine 440 vol 0.3");
    const std::string stereo = Sox("stereo.wav", "-c 2 synth 1 sine 300 sine 500 vol 0.3");
    struct Mix {
        int pan, volume;
        bool muted;
    };
    struct Case {
        const char* name;
        Mix tracks[3];  // 1 (mono), 3 and 4 (the stereo wave's sides); pan -1: as imported
    } cases[] = {
        {"imported", {{-1, -1, false}, {-1, -1, false}, {-1, -1, false}}},
        {"crossed", {{0, 100, false}, {127, 127, false}, {64, 0, false}}},
        {"centred", {{127, 0, false}, {64, 100, false}, {0, 100, false}}},
        {"muted", {{64, 100, true}, {0, 127, false}, {127, 100, false}}},
    };
    const int numbers[3] = {1, 3, 4};
    std::string args;
    for (const Case& c : cases) {
        if (!args.empty())
            args += " --reopen";
        args += " --import-wave 1:0:'" + mono + "' --import-wave 3:0:'" + stereo + "'";
        for (int t = 0; t < 3; ++t) {
            const Mix& m = c.tracks[t];
            const std::string number = std::to_string(numbers[t]);
            if (m.pan >= 0)
                args += " --do TrackPan:" + std::to_string(m.pan) + "," + number + " --do TrackVolume:" +
                        std::to_string(m.volume) + "," + number;
            if (m.muted)
                args += " --do TrackActive:0," + number;
        }
        args += " --save '" + File(std::string(c.name) + ".sqp") + "' --select all --do 32938:track=10 --export-audio '" +
                File(std::string(c.name) + "-fresh") + "'";
    }
    auto [made, status] = Songcmd(empty, args);
    ASSERT_EQ(status, 0) << made;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [again, s2] = Songcmd(File(std::string(c.name) + ".sqp"), "--select all --do 32938:track=10 --export-audio '" +
                                                                          File(std::string(c.name) + "-loaded") + "'");
        ASSERT_EQ(s2, 0) << again;
        // The gains of each source on each side: as imported the mono track is centred and the
        // stereo sides panned apart, all at full volume.
        const Mix imported[3] = {{64, 127, false}, {0, 127, false}, {127, 127, false}};
        std::string gains;
        for (int t = 0; t < 3; ++t) {
            const Mix& m = c.tracks[t].pan >= 0 ? c.tracks[t] : imported[t];
            double left = 0, right = 0;
            AudPanToGains(m.pan, &left, &right);
            const double volume = m.muted ? 0.0 : AudMidiVolToGain(m.volume);
            gains += " " + std::to_string(volume * left) + " " + std::to_string(volume * right);
        }
        const std::string reference = File(std::string(c.name) + "-ref");
        Sh("/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
           "m, _ = sf.read(sys.argv[1], dtype='float64')\n"
           "s, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
           "g = [float(x) for x in sys.argv[4:10]]\n"
           "sources = [m, s[:, 0], s[:, 1]]\n"
           "for side in (0, 1):\n"
           "    mix = sum(src * g[2 * t + side] for t, src in enumerate(sources))\n"
           "    sf.write(sys.argv[3] + str(side) + '.wav', mix, 48000, subtype='FLOAT')\" '" +
           mono + "' '" + stereo + "' '" + reference + "'" + gains);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            const std::string want = reference + std::to_string(side) + ".wav";
            EXPECT_LE(Difference(Exported(std::string(c.name) + "-fresh", 9 + side, 0, 0), want, true), 1.0);
            EXPECT_LE(Difference(Exported(std::string(c.name) + "-loaded", 9 + side, 0, 0), want, true), 1.0);
        }
    }
}

// The volume and pan controllers of an audio track's clips are heard in a mixdown without an
// engine as the program's engine plays them: volume 64 from tick 120 (24000 samples) and pan 0
// from tick 180 (36000), fresh and after a save and a load.
TEST_F(SongcmdAudio, MixdownHearsTheVolumeAndPanControllersOfTheAudioTracks)
{
    const std::string mono = Sox("mono.wav", "-c 1 synth 1 sine 440 vol 0.5");
    auto [made, status] = Songcmd(empty, "--import-wave 1:0:'" + mono + "' --select 1:0-240 --do EditControlFill:120,120,7,1,64,64"
                                         " --do EditControlFill:180,180,10,1,0,0 --save '" + File("moves.sqp") +
                                         "' --select all --do 32938:track=10 --export-audio '" + File("fresh") + "'");
    ASSERT_EQ(status, 0) << made;
    auto [again, s2] = Songcmd(File("moves.sqp"), "--select all --do 32938:track=10 --export-audio '" + File("loaded") + "'");
    ASSERT_EQ(s2, 0) << again;
    const std::string reference = File("moves-ref");
    Sh("/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
       "m, _ = sf.read(sys.argv[1], dtype='float64')\n"
       "g = float(sys.argv[3])\n"
       "left, right = m.copy(), m.copy()\n"
       "left[24000:] *= g\n"
       "right[24000:36000] *= g\n"
       "right[36000:] = 0\n"
       "sf.write(sys.argv[2] + '0.wav', left, 48000, subtype='FLOAT')\n"
       "sf.write(sys.argv[2] + '1.wav', right, 48000, subtype='FLOAT')\" '" +
       mono + "' '" + reference + "' " + std::to_string(AudMidiVolToGain(64)));
    for (const char* run : {"fresh", "loaded"})
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(std::string(run) + " " + std::to_string(side));
            EXPECT_LE(Difference(Exported(run, 9 + side, 0, 0), reference + std::to_string(side) + ".wav", true), 1.0);
        }
}

// Split at tick 180 (36000 samples) by id with its script argument; Remove Silence with its
// seven settings cuts tone, silence, tone into the two tones; a Split where no event reaches over
// the time (the song's Now, 0, without an argument) and a Remove Silence that finds no silence
// change nothing and leave no undo step.
TEST_F(SongcmdAudio, SplitAndRemoveSilenceByIdWithTheirArguments)
{
    const std::string tone = Sox("tone.wav", "-c 1 synth 0.5 sine 440 vol 0.5");
    const std::string gap = File("gap.wav");
    Sh("sox -D '" + tone + "' '" + gap + "' pad 0 0.5");
    Sh("sox -D '" + gap + "' '" + tone + "' '" + File("gapped.wav") + "'");
    auto [made, s0] = Songcmd(empty, "--import-wave 1:0:'" + File("gapped.wav") + "' --import-wave 2:0:'" + tone +
                                         "' --save '" + File("gapped.sqp") + "'");
    ASSERT_EQ(s0, 0) << made;

    auto [split, s1] = Songcmd(File("gapped.sqp"), "--select 1 --do 32955:180 --do 32955 --history --export-audio '" +
                                                       File("split") + "'");
    ASSERT_EQ(s1, 0) << split;
    EXPECT_EQ(split, "* Split\n  <start>\n");
    struct Piece {
        int event;
        const char* trim;
    } pieces[] = {{0, "0 36000s"}, {1, "36000s"}};
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.event);
        Sh("sox -D '" + File("gapped.wav") + "' '" + File("piece.wav") + "' trim " + p.trim);
        EXPECT_EQ(Difference(Exported("split", 1, 0, p.event), File("piece.wav"), true), 0.0);
    }

    auto [removed, s2] = Songcmd(File("gapped.sqp"), "--select 1-2 --do 32854:-40,-45,0,0,0,10,1 --history "
                                                     "--export-audio '" + File("sounding") + "'");
    ASSERT_EQ(s2, 0) << removed;
    EXPECT_EQ(removed, "* Remove Silence\n  <start>\n");
    for (int event : {0, 1}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(Difference(Exported("sounding", 1, 0, event), tone, true), 0.0);
    }
    EXPECT_FALSE(std::filesystem::exists(Exported("sounding", 1, 0, 2)));
    EXPECT_EQ(Difference(Exported("sounding", 2, 0, 0), tone, true), 0.0);

    auto [none, s3] = Songcmd(File("gapped.sqp"), "--select 2 --do 32854:-40,-45,0,0,0,10,1 --history");
    ASSERT_EQ(s3, 0) << none;
    EXPECT_EQ(none, "* <start>\n");
}

// Pitch Detection by id, with the program's settings, on A4, C5 and E5 of half a second each (a
// short fade in and out, a tenth of a second apart): one note each into track 0 (the settings'
// destination), as mido reads the saved file.
TEST_F(SongcmdAudio, PitchDetectionFindsTheNotesOfASineSequence)
{
    std::string sines;
    for (const char* hz : {"440", "523.2511", "659.2551"})
        sines += " '" + Sox(std::string(hz) + ".wav", std::string("-c 1 synth 0.5 sine ") + hz +
                                                          " vol 0.5 fade 0.01 0.5 0.01 pad 0 0.1") + "'";
    Sh("sox -D" + sines + " '" + File("seq.wav") + "'");
    auto [text, status] = Songcmd(empty, "--import-wave 1:0:'" + File("seq.wav") + "' --select 1 --do 32856 --history "
                                         "--save '" + File("notes.mid") + "'");
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(text, "* Pitch Detection\n  Insert Event\n  <start>\n");
    // Note-ons and note-offs of the first track of the file (the song's track 0), in order.
    const std::string notes = ShellOutput(
        "/usr/bin/python3 -c \"import sys, mido\n"
        "t = mido.MidiFile(sys.argv[1]).tracks[1]\n"
        "print(' '.join(('on' if m.type == 'note_on' and m.velocity else 'off') + str(m.note)\n"
        "               for m in t if m.type in ('note_on', 'note_off')))\" '" + File("notes.mid") + "'");
    EXPECT_EQ(notes, "on69 off69 on72 off72 on76 off76\n");
}

}  // namespace songcmdaudio
