// Our reading of MIDI files compared with python3-mido's reading of the same files (after the
// mapping our reader documents), and note times in seconds of the files we write from them.
// Skipped when /usr/bin/python3 with mido is not installed.
#include "SmfTestSupport.h"
#include "support/TestPaths.h"

#include "platform/sys/File.h"
#include "song/MeterKeyMap.h"
#include "song/SeqFile.h"
#include "song/SongJson.h"
#include "song/TempoMap.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A full path is needed because execv does not search PATH.
const char* kPython = "/usr/bin/python3";
// Built during static initialisation, so DataPath must not rely on statics of other source files
// being ready.
const std::string kScript = hd::test::DataPath() + "/smf/mido_reference.py";

// Runs a program with an argument vector (no shell) and gives its standard output; the exit
// status goes to *code.
std::string RunProgram(const std::vector<std::string>& args, int* code)
{
    // The child writes its output to fds[1] and the parent reads it from fds[0].
    int fds[2];
    if (pipe(fds) != 0) {
        *code = -1;
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        // The child's error output is discarded, so a failed import in HaveMido prints no
        // traceback among the test results.
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, 2);
        // Standard output is now a copy of the write end, so both original descriptors can go.
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. The other pointers lead into
        // args, which stays alive until the program is replaced.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it inherited from the test program.
        _exit(127);
    }
    // The parent has to give up its own write end, or the read loop would never see the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is emptied before waitpid: a child blocked on a full pipe would never exit, and
    // both sides would wait for each other.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Looks for the interpreter first, then lets it import the module and judges by the exit code,
// which is not 0 when the import fails.
bool HaveMido()
{
    if (access(kPython, X_OK) != 0)
        return false;
    int code = 0;
    RunProgram({kPython, "-c", "import mido"}, &code);
    return code == 0;
}

// Our song in the lines the reference script prints.
std::string OurReading(CSeq& song)
{
    std::ostringstream out;
    out << "timebase " << song.GetTimebase() << "\n";
    const CTempoMap* tempo = song.GetTempoMap();
    for (int i = 0; i < tempo->GetCount(); ++i)
        out << "tempo " << tempo->GetEntry(i).tick << " " << tempo->GetEntry(i).tempo << "\n";
    const CMeterKeyMap* meters = song.GetMeterKeyMap();
    for (int i = 0; i < meters->GetCount(); ++i) {
        const MeterKeyEntry& e = meters->GetEntry(i);
        // beatValue is a power of two: 3 gives 1 << 3, an eighth.
        out << "timesig " << e.start << " " << e.beats << "/" << (1 << e.beatValue) << "\n";
    }
    // An entry prints a key only when it differs from the one before, since an entry may change
    // just the meter. Keys 0, 0, 2, 2 give a single line, and a song that starts in key 0 prints
    // none for it.
    int lastKey = 0;
    for (int i = 0; i < meters->GetCount(); ++i) {
        const MeterKeyEntry& e = meters->GetEntry(i);
        if (e.key != lastKey)
            out << "keysig " << e.start << " " << e.key << "\n";
        lastKey = e.key;
    }
    for (int n : TrackNumbers(song)) {
        CTrack* t = song.GetTrack(n);
        out << "track " << n << " channel " << t->GetChannel() << " patch " << t->GetPatch() << " volume "
            << t->GetVolume() << " pan " << t->GetPan() << "\n";
        for (const std::string& e : Events(t))
            out << "  " << e << "\n";
    }
    return out.str();
}

// Gives one row of time in seconds, channel and key for each note the script lists. The exit code
// is checked with EXPECT because ASSERT needs a function that returns void.
std::vector<std::vector<double>> Seconds(const std::string& path)
{
    int code = 0;
    std::istringstream in(RunProgram({kPython, kScript, "seconds", path}, &code));
    EXPECT_EQ(code, 0);
    std::vector<std::vector<double>> rows;
    double s, ch, key;
    while (in >> s >> ch >> key)
        rows.push_back({s, ch, key});
    return rows;
}

// Has the script write its MIDI files into a temporary folder before each test and removes the
// folder afterwards. A derived fixture chooses another set of files by overriding Command; SetUp
// runs after construction, so the override is the one called.
class SmfMido : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveMido())
            GTEST_SKIP() << "python3-mido is not installed";
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("hd_smf_mido_" + std::to_string(getpid()));
        fs::create_directories(dir);
        int code = 0;
        std::istringstream names(RunProgram({kPython, kScript, Command(), dir.string()}, &code));
        ASSERT_EQ(code, 0);
        for (std::string name; std::getline(names, name);)
            files.push_back((dir / name).string());
        // With no files the loops in the tests would pass without checking anything.
        ASSERT_FALSE(files.empty());
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when dir was never set.
        if (!dir.empty())
            fs::remove_all(dir);
    }
    // The script's command that writes the files.
    virtual const char* Command() const { return "make"; }

    fs::path dir;
    std::vector<std::string> files;
};

// Files made the way real ones were found: tempo in other tracks than the first, note-offs
// without note-ons.
class SmfMidoCases : public SmfMido {
protected:
    const char* Command() const override { return "cases"; }

    // Finds a made file by its bare name. A missing one is recorded as a failure and gives an
    // empty path.
    std::string File(const std::string& name) const
    {
        for (const std::string& f : files)
            if (fs::path(f).filename() == name)
                return f;
        ADD_FAILURE() << name << " was not made";
        return {};
    }
};

TEST_F(SmfMido, OurReadingMatchesMidos)
{
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(file, bytes));
        int status = -1;
        SmfSongPtr song = ReadBytes(bytes, status);
        ASSERT_EQ(status, sfsSuccess);
        int code = 0;
        std::string expected = RunProgram({kPython, kScript, "expect", file}, &code);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(OurReading(*song), expected);
    }
}

TEST_F(SmfMido, FilesWeWriteKeepTheNoteTimes)
{
    for (const std::string& file : files) {
        // Each song is written in both formats, whatever format it was read from, so the note
        // times must survive the change between one track and several.
        for (int format : {0, 1}) {
            SCOPED_TRACE(file + " as format " + std::to_string(format));
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadWholeFile(file, bytes));
            int status = -1;
            SmfSongPtr song = ReadBytes(bytes, status);
            ASSERT_EQ(status, sfsSuccess);
            std::string ours = (dir / ("ours_" + std::to_string(format) + ".mid")).string();
            std::vector<uint8_t> written = WriteBytes(*song, format);
            ASSERT_TRUE(WriteWholeFileSafely(ours, written.data(), written.size()));
            std::vector<std::vector<double>> want = Seconds(file);
            std::vector<std::vector<double>> got = Seconds(ours);
            // Has to stop the test on a mismatch, because the loop below indexes both lists by the
            // same position.
            ASSERT_EQ(got.size(), want.size());
            // Timebase scaling truncates to whole ticks and tempos are kept in hundredths of BPM,
            // so a note may move by less than one tick of the song.
            const double tickSeconds = 60.0 / 40.0 / song->GetTimebase();
            for (size_t i = 0; i < want.size(); ++i) {
                // The bound is one tick at 40 BPM, where a beat lasts 1.5 seconds: with a timebase
                // of 480 that is 3.125 ms. Channel and key have to match exactly.
                EXPECT_NEAR(got[i][0], want[i][0], tickSeconds) << i;
                EXPECT_EQ(got[i][1], want[i][1]) << i;
                EXPECT_EQ(got[i][2], want[i][2]) << i;
            }
        }
    }
}

TEST_F(SmfMido, ReadWriteReadGivesTheSameSongDump)
{
    // Loads a song from bytes and gives its JSON dump together with the song itself; the file kind
    // found goes to the second argument.
    auto load = [](const std::vector<uint8_t>& bytes, int& kind) {
        SmfSongPtr song = NewSong();
        CMemFile file(bytes);
        int status = LoadSong(song.get(), file, nullptr);
        kind = song->GetFileKind();
        // std::move is only a cast here, so *song is still valid whichever argument is evaluated
        // first. The song is moved when the pair is built.
        return std::make_pair(SongToJson(*song, status), std::move(song));
    };
    for (const std::string& path : files) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        int kind = -1;
        auto [first, song] = load(bytes, kind);
        const int riff = kind == CSeq::Smf0 ? CSeq::Riff0 : CSeq::Riff1;
        // Saves the song in its own kind and in the RIFF kind of the same format, so a file read
        // as Smf0 is tried as Smf0 and Riff0.
        for (int as : {kind, riff}) {
            SCOPED_TRACE(path + " as kind " + std::to_string(as));
            song->SetFileKind(as);
            CMemFile out;
            ASSERT_EQ(SaveSong(song.get(), out), sfsSuccess);
            int again = -1;
            // The same dump is expected for both kinds, so the kind itself is checked separately
            // below.
            EXPECT_EQ(load(out.Data(), again).first, first);
            EXPECT_EQ(again, as);
            // A second save must give the same bytes, which shows that saving leaves nothing
            // changed in the song that alters the output.
            CMemFile twice;
            ASSERT_EQ(SaveSong(song.get(), twice), sfsSuccess);
            EXPECT_EQ(twice.Data(), out.Data());
        }
    }
}

TEST_F(SmfMidoCases, OurReadingMatchesMidos)
{
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        SmfSongPtr song = NewSong();
        // These files go through the loader that takes a path, while the test above hands over
        // bytes.
        ASSERT_EQ(LoadSongFromPath(song.get(), file), sfsSuccess);
        int code = 0;
        std::string expected = RunProgram({kPython, kScript, "expect", file}, &code);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(OurReading(*song), expected);
    }
}

// The tempo map a file loads with, and its notes against mido's count of the file's note-ons and
// note-offs: every note-on one note, every note-off ending one, the rest dropped.
TEST_F(SmfMidoCases, TempoFromTheRightTrackAndOneNotePerPair)
{
    struct Case {
        const char* file;
        std::vector<std::pair<int, int>> tempos; // tick, hundredths of BPM
        int strayOffs;
    } cases[] = {
        {"tempo_in_tracks_2_and_3.mid", {{0, 8000}}, 0},
        {"tempo_changes_in_track_2.mid", {{0, 13000}, {192, 14000}}, 0},
        {"tempo_in_tracks_1_and_2.mid", {{0, 10000}, {1920, 9000}}, 0},
        {"stray_note_offs_format_0.mid", {{0, 12000}}, 3},
        {"stray_note_offs_format_1.mid", {{0, 12000}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = File(c.file);
        SmfSongPtr song = NewSong();
        ASSERT_EQ(LoadSongFromPath(song.get(), path), sfsSuccess);
        const CTempoMap* map = song->GetTempoMap();
        std::vector<std::pair<int, int>> tempos;
        for (int i = 0; i < map->GetCount(); ++i)
            tempos.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
        // The whole map is compared, so one tempo entry too many fails as well as a wrong one.
        EXPECT_EQ(tempos, c.tempos);

        int code = 0, ons = 0, offs = 0;
        std::istringstream counted(RunProgram({kPython, kScript, "count", path}, &code));
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(counted >> ons >> offs);
        // Checks the file itself first: with 3 strays it must hold three more note-offs than
        // note-ons, or the case would prove nothing.
        ASSERT_EQ(offs, ons + c.strayOffs);
        int notes = 0, zeroLength = 0;
        for (int n : TrackNumbers(*song))
            for (const TrackEvent& e : EventsOnTrack(song->GetTrack(n)))
                if (e.event->GetType() == CEvent::Note) {
                    ++notes;
                    zeroLength += e.event->GetDuration() == 0;
                }
        // A stray note-off turned into a note would push the count above the note-ons. Notes left
        // without a length would not show in the count, so they are checked on their own.
        EXPECT_EQ(notes, ons);
        EXPECT_EQ(zeroLength, 0);
    }
}

} // namespace
