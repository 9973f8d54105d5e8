// Insert > Wave File: a stereo file split into two named, panned events on two new tracks as one
// undo step, a mono file as one centred event, an existing audio track left as it was, the
// internal clock moved to audio; and the open dialog's details of a file.
#include "EditFixture.h"
#include "support/TestPaths.h"

#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"
#include "editing/ImportWaveFile.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "support/CommandLine.h"
#include "support/TrackEvents.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Checks wave import by generating real files with sox, importing them into the fixture's song and
// reading back the tracks, the audio events and the undo history. Wave() makes the input and
// Events() reduces a track to names and sample counts that can be compared directly. The audio
// store folder and the stereo split setting are shared by the whole program, so both are set
// around each test rather than kept in the document. The last test leaves the process and drives
// the command line tools, comparing their results with the input file.
class ImportWave : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        CAudStore::SetFolder(home.File("audio"));
    }
    void TearDown() override
    {
        // The folder and the split flag outlive the fixture, so a test that turned splitting off
        // would otherwise change what the next one imports.
        CAudStore::SetFolder("");
        SetStereoSplit(true);
        EditFixture::TearDown();
    }
    // sox: the format options, then the "synth" effect that makes the samples.
    std::string Wave(const std::string& name, const std::string& sox)
    {
        // The name may hold spaces, because the path is single-quoted for the shell, but not a
        // single quote.
        const std::string path = home.File(name);
        // sox takes format options before the output file and effects after it, so the string is
        // cut at "synth". The word must be present: without it the second substr would throw. -D
        // turns dithering off, which keeps the samples repeatable.
        const size_t effect = sox.find("synth");
        auto [out, status] = RunCommandLine("sox -D -n " + sox.substr(0, effect) + " '" + path + "' " +
                                            sox.substr(effect) + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        return path;
    }
    // The audio events of a track: (name, samples).
    std::vector<std::pair<std::string, int64_t>> Events(int number)
    {
        std::vector<std::pair<std::string, int64_t>> out;
        // Events that are not audio are passed over, so notes already on the track do not count.
        for (const TrackEvent& e : EventsOnTrack(song->GetTrack(number)))
            if (const CAudEvent* a = e.event->GetAudEvent())
                out.emplace_back(a->GetDescription(), a->GetDuration());
        return out;
    }
};

using EventList = std::vector<std::pair<std::string, int64_t>>;

} // namespace

TEST_F(ImportWave, AStereoFileSplitsOntoTwoNewTracksAsOneStep)
{
    const std::string path = Wave("Drum Loop.wav", "-r 44100 -c 2 -b 16 synth 0.5 sine 300 sine 500");
    ASSERT_EQ(song->GetClock(), CSeq::Internal);
    // Track 3, tick 480, with the transport stopped (the last argument). The split needs two
    // tracks, so the right channel goes to track 4.
    ASSERT_EQ(ImportWaveFile(doc.get(), 3, 480, path, -1, false), waveImported);
    // Half a second at 44100 Hz is 22050 samples, and each half keeps the full length because the
    // channels are separated, not cut in time.
    EXPECT_EQ(Events(3), (EventList{{"Drum Loop1", 22050}}));
    EXPECT_EQ(Events(4), (EventList{{"Drum Loop2", 22050}}));
    // The tracks made for the file are named as their events are.
    EXPECT_STREQ(song->GetTrack(3)->GetName(), "Drum Loop1");
    EXPECT_STREQ(song->GetTrack(4)->GetName(), "Drum Loop2");
    // The left channel is panned to 0 and the right to 127, the two ends of the range, so together
    // they sound like the stereo file.
    for (auto [number, pan] : {std::pair{3, 0}, std::pair{4, 127}}) {
        EXPECT_EQ(song->GetTrack(number)->GetPort(), -1);
        EXPECT_EQ(song->GetTrack(number)->GetPan(), pan);
        EXPECT_EQ(song->GetTrack(number)->GetVolume(), 127);
    }
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    // The name is read from the newest entry, the last in the history.
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(doc->GetUndoHistory().GetCount() - 1)->GetName(), "Insert Event");
    // One undo takes both events out; the tracks stay.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_TRUE(Events(3).empty());
    EXPECT_TRUE(Events(4).empty());
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Events(4).size(), 1u);
}

TEST_F(ImportWave, OneEventForAMonoFileOrWithoutSplit)
{
    struct Case {
        const char* what;
        const char* sox;
        bool split;
        bool existing; // an audio track with its own settings and name is there already
    } cases[] = {
        {"mono", "-r 44100 -c 1 -b 16 synth 1 sine 300", true, false},
        {"stereo, split off", "-r 44100 -c 2 -b 16 synth 1 sine 300", false, false},
        {"existing audio track", "-r 44100 -c 2 -b 24 synth 1 sine 300", true, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tracks 2, 4 and 6 are used, which leaves the following track free for the second half of
        // a split, as in the last case.
        number += 2;
        SetStereoSplit(c.split);
        // These values all differ from what a new track gets (-1, 64, 127 and the event's name),
        // so an import that overwrote one of them would show.
        if (c.existing) {
            AddClip(number, {0});
            CTrack* t = song->GetTrack(number);
            t->SetPort(-2);
            t->SetPan(20);
            t->SetVolume(90);
            t->SetName("Bass");
        }
        const std::string path = Wave("take.wav", c.sox);
        ASSERT_EQ(ImportWaveFile(doc.get(), number, 0, path, -1, true), waveImported);
        const EventList events = Events(number);
        ASSERT_EQ(events.size(), 1u);
        // Only the last case is both stereo and split, so only there does the name gain a channel
        // number. The mono case has splitting on and still stays "take".
        EXPECT_EQ(events[0].first, c.existing && c.split ? "take1" : "take");
        EXPECT_EQ(song->GetTrack(number)->GetPort(), c.existing ? -2 : -1);
        EXPECT_EQ(song->GetTrack(number)->GetPan(), c.existing ? 20 : 64);
        EXPECT_EQ(song->GetTrack(number)->GetVolume(), c.existing ? 90 : 127);
        EXPECT_STREQ(song->GetTrack(number)->GetName(), c.existing ? "Bass" : "take");
        // The transport ran: the clock stays.
        EXPECT_EQ(song->GetClock(), CSeq::Internal);
    }
}

TEST_F(ImportWave, FailuresInsertNothing)
{
    const std::string text = home.File("notes.wav");
    { std::ofstream(text) << "not a wave"; }
    // A file that is not a wave and a file that does not exist give the same result.
    EXPECT_EQ(ImportWaveFile(doc.get(), 1, 0, text, -1, false), waveImportFailed);
    EXPECT_EQ(ImportWaveFile(doc.get(), 1, 0, home.File("none.wav"), -1, false), waveImportFailed);
    // Created and closed without writing samples, this is a valid wave with nothing in it. It has
    // a result of its own, apart from a failed import.
    CAudWaveWriter empty;
    ASSERT_TRUE(empty.Create(home.File("empty.wav"), 1, 8000, audFmtPcm16));
    ASSERT_TRUE(empty.Close());
    EXPECT_EQ(ImportWaveFile(doc.get(), 1, 0, home.File("empty.wav"), -1, false), waveNothing);
    EXPECT_TRUE(Events(1).empty());
    // An empty history shows that no failed attempt left an undo step behind.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(ImportWave, TheDialogsDetailsOfAFile)
{
    struct Case {
        const char* sox;
        const char* tag;
        const char* format;
        const char* length;
    } cases[] = {
        {"-r 44100 -c 1 -b 16 synth 1 sine 300", "PCM", "44100 Hz, 16 Bits, Mono", "44100 Samples (1.00 Seconds)"},
        {"-r 44100 -c 2 -b 24 synth 1.05 sine 300", "Extensible PCM", "44100 Hz, 24 Bits, Stereo",
         "46305 Samples (1.05 Seconds)"},
        {"-r 48000 -c 2 -e floating-point -b 32 synth 47999s sine 300", "IEEE Float", "48000 Hz, 32 Bits, Stereo",
         "47999 Samples (0.99 Seconds)"},
    };
    // The length is cut to two decimals, not rounded: 47999 / 48000 is 0.99998 seconds and reads
    // 0.99. In the second case 1.05 * 44100 gives 46305 samples.
    for (const Case& c : cases) {
        const SWaveFileDetails d = DescribeWaveFile(Wave("d.wav", c.sox));
        EXPECT_EQ(d.tag, c.tag);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.length, c.length);
    }
    EXPECT_TRUE(DescribeWaveFile(home.File("none.wav")).format.empty());
}

// From outside: songcmd imports and saves, songdump names the store files the project uses (what
// a script needs to find unused ones), and the saved clip exports equal to the file, in the
// program and through songcmd's --export-audio (which fails where it cannot write).
TEST_F(ImportWave, SongcmdImportsAndTheSavedClipExportsEqual)
{
    const std::string tools = hd::test::BuildPath() + "/tools";
    const std::string in = home.File("empty.sqp"), out = home.File("with-audio.sqp"), store = home.File("store");
    ASSERT_EQ(SaveSongToPath(song, in), sfsSuccess);
    // At the song's rate, so that the store keeps the samples as they are.
    const std::string wave = Wave("Voice.wav", "-r 44100 -c 1 -b 16 synth 0.25 sine 220");
    // The import argument is track:time:path. The quoted path joins the unquoted prefix into one
    // shell word.
    auto [text, status] = RunCommandLine(tools + "/songcmd/songcmd '" + in + "' --audio-folder '" + store +
                                         "' --import-wave 2:0:'" + wave + "' --save '" + out + "' 2>&1");
    ASSERT_EQ(status, 0) << text;
    auto [json, dumped] = RunCommandLine(tools + "/songdump/songdump '" + out + "'");
    ASSERT_EQ(dumped, 0);
    // The quoted EOF keeps the shell from expanding anything in the JSON, which reaches Python on
    // standard input. The script prints the file of each segment.
    auto [files, listed] = RunCommandLine(
        "/usr/bin/python3 -c \"import json, sys\n"
        "song = json.load(sys.stdin)\n"
        "for t in song['tracks']:\n"
        "    for c in t['clips']:\n"
        "        for e in c['events']:\n"
        "            for s in e.get('segments', []):\n"
        "                print(s[0])\" <<'EOF'\n" + json + "\nEOF");
    ASSERT_EQ(listed, 0) << files;
    // Compares only the leading folder, as the store picks the file name. With no segments the
    // output is empty and this fails too.
    ASSERT_EQ(files.substr(0, store.size()), store) << json;

    CSeq* back = CSeq::Create();
    ASSERT_EQ(LoadSongFromPath(back, out), sfsSuccess);
    ASSERT_EQ(back->GetClock(), CSeq::AudioClock);
    const CAudEvent* clip = back->GetTrack(2)->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetAudEvent();
    ASSERT_NE(clip, nullptr);
    // The clip belongs to the loaded song, so it has to be exported before the song is destroyed.
    ASSERT_TRUE(clip->ExportRiffWave(44100, home.File("export.wav").c_str()));
    CSeq::Destroy(back);
    // Compares sample rate and decoded samples instead of bytes, so differences in the headers do
    // not matter.
    auto [same, compared] = RunCommandLine(
        "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
        "a, ra = sf.read(sys.argv[1], dtype='int16'); b, rb = sf.read(sys.argv[2], dtype='int16')\n"
        "sys.exit(0 if ra == rb and np.array_equal(a, b) else 1)\" '" + wave + "' '" + home.File("export.wav") + "'");
    EXPECT_EQ(compared, 0) << same;

    auto [exported, exportStatus] =
        RunCommandLine(tools + "/songcmd/songcmd '" + out + "' --export-audio '" + home.File("exports") + "' 2>&1");
    ASSERT_EQ(exportStatus, 0) << exported;
    auto bytes = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // A file that cannot be opened reads as an empty string, so without this check two missing
    // exports would compare equal.
    ASSERT_FALSE(bytes(home.File("export.wav")).empty());
    EXPECT_EQ(bytes(home.File("exports/2-0-0.wav")), bytes(home.File("export.wav")));
    // The target lies beneath an ordinary file, where no folder can be made, so the export has to
    // fail whatever the user's rights are.
    auto [refused, refusedStatus] =
        RunCommandLine(tools + "/songcmd/songcmd '" + out + "' --export-audio '" + wave + "/exports' 2>&1");
    EXPECT_EQ(refusedStatus, 1);
    EXPECT_NE(refused.find("export-audio: cannot make"), std::string::npos) << refused;
}
