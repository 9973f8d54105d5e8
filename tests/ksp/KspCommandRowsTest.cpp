// The edit and track rows through songcmd --ksp on a real MIDI file save the same bytes as the
// same command through songcmd --do on the same selection; the older layouts as their 40 forms
// after the same range; a wrong count is error 3, a refused value error 14 with its text.
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kCommandTool = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kRowsSong = "/usr/share/planetblupi/music/music000.mid";

class KspCommandRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kRowsSong))
            GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
        dir = fs::temp_directory_path() / ("hd-ksp-rows-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    bool SameFiles(const std::string& a, const std::string& b)
    {
        std::string bytes = ReadWholeFile(File(a));
        return !bytes.empty() && bytes == ReadWholeFile(File(b));
    }

    struct Run {
        std::string options, out, err;
        int status = -1;
    };
    // songcmd on the song for each run, on a few workers at once, each run to its own files.
    // Each start costs far more than an edit (the sanitizer's start and exit): with chain, a worker
    // does all its runs in one start, the song opened anew between them (--reopen). A chain that
    // fails runs again one run a start, so that each run has its own status and error output.
    void RunAll(std::vector<Run>& runs, bool chain = false)
    {
        const std::string start = kCommandTool + " " + kRowsSong;
        auto single = [&](size_t i) {
            Run& r = runs[i];
            const std::string err = "err" + std::to_string(i) + ".txt";
            auto result = RunCommandLine(start + " " + r.options + " --save " + File(r.out) + " 2>" + File(err) +
                                         " >/dev/null");
            r.status = result.second;
            r.err = ReadWholeFile(File(err));
        };
        unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
        if (chain)  // a start is worth several runs
            n = std::clamp(static_cast<unsigned>(runs.size() / 8), 1u, n);
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        if (chain) {
            for (unsigned w = 0; w < n; ++w)
                workers.emplace_back([&, w] {
                    std::string line = start;
                    std::vector<size_t> mine;
                    for (size_t i = w; i < runs.size(); i += n) {
                        line += (mine.empty() ? " " : " --reopen ") + runs[i].options + " --save " + File(runs[i].out);
                        mine.push_back(i);
                    }
                    const std::string err = "chain" + std::to_string(w) + ".txt";
                    if (mine.empty() ||
                        RunCommandLine(line + " 2>" + File(err) + " >/dev/null").second == 0) {
                        for (size_t i : mine)
                            runs[i].status = 0;
                        return;
                    }
                    for (size_t i : mine)
                        single(i);
                });
        } else {
            for (unsigned w = 0; w < n; ++w)
                workers.emplace_back([&] {
                    for (size_t i; (i = next++) < runs.size();)
                        single(i);
                });
        }
        for (std::thread& t : workers)
            t.join();
    }

    fs::path dir;
};

struct SameBytes {
    const char* select;  // the songcmd selection both runs start from
    const char* program;
    const char* done;  // the same through --do (and other options)
};

TEST_F(KspCommandRows, EveryRowSavesWhatSongcmdDoSaves)
{
    const char* range = "--select 1-3:480-9599";
    const char* tracks = "--select 1-3";
    const SameBytes cases[] = {
        {range, "(EditQuantize40 120 100 TRUE 1)", "--do EditQuantize40:120,100,1,1"},
        {range, "(EditQuantize40 60 80 1 0 (+ 30 30) 50 10)", "--do EditQuantize40:60,80,1,0,60,50,10"},
        {range, "(EditSlide40 480 1)", "--do EditSlide40:480,1"},
        {range, "(EditSlide40 1 0 1 0)", "--do EditSlide40:1,0,1,0"},
        {range, "(EditTranspose40 -5 0)", "--do EditTranspose40:-5,0"},
        {range, "(EditTranspose40 3 1 0)", "--do EditTranspose40:3,1,0"},
        {range, "(EditLength40 150 1 1)", "--do EditLength40:150,1,1"},
        {range, "(EditControlFill 480 9599 7 2 0 127)", "--do EditControlFill:480,9599,7,2,0,127"},
        {range, "(EditControlFill 480 9599 0 1 -8192 8191 0)", "--do EditControlFill:480,9599,0,1,-8192,8191,0"},
        {range, "(EditCut40 1 1 1 1 0)", "--do EditCut40:1,1,1,1,0"},
        {range, "(EditDelete40 1 1 1 1 1)", "--do EditDelete40:1,1,1,1,1"},
        {range, "(do (EditCopy40 1 1 1 1) (EditPaste40 19200 1 0 2 480 0 1 1 1 1))",
         "--do EditCopy40:1,1,1,1 --do EditPaste40:19200,1,0,2,480,0,1,1,1,1"},
        {tracks, "(TrackName \"Lead\" 2)", "--do TrackName:Lead,2"},
        {tracks, "(TrackActive 1 2)", "--do TrackActive:1,2"},
        {tracks, "(TrackArchive 0 3)", "--do TrackArchive:0,3"},
        {tracks, "(TrackKey+ 5 -1)", "--do TrackKey+:5,-1"},
        {tracks, "(TrackVel+ -10)", "--do TrackVel+:-10"},
        {tracks, "(TrackTime+ 30 1)", "--do TrackTime+:30,1"},
        {tracks, "(TrackPort 0 1)", "--do TrackPort:0,1"},
        {tracks, "(TrackChannel 3 1)", "--do TrackChannel:3,1"},
        {tracks, "(TrackBank 2 1)", "--do TrackBank:2,1"},
        {tracks, "(TrackPatch 10 2)", "--do TrackPatch:10,2"},
        {tracks, "(TrackVolume 90 1)", "--do TrackVolume:90,1"},
        {tracks, "(TrackPan 20 1)", "--do TrackPan:20,1"},
        // The rows the program records beyond the older table: without arguments too they run the
        // command's own KSP execution.
        {range, "(EditRetrograde40)", "--do EditRetrograde40"},
        {range, "(EditVelocityScale40 40 100 1)", "--do EditVelocityScale40:40,100,1"},
        {range, "(EditFitToTime40 9000 0)", "--do EditFitToTime40:9000,0"},
        // The older layouts: the range from arguments 1 and 2, the filter flag from 3.
        {tracks, "(EditQuantize 480 9599 0 120 100 1 1)", "--select 1-3:480-9599 --do EditQuantize40:120,100,1,1"},
        {tracks, "(EditQuantize 480 9599 0 60 80 1 0 60 50 10)",
         "--select 1-3:480-9599 --do EditQuantize40:60,80,1,0,60,50,10"},
        {tracks, "(EditQuantize 480 9599 0 60 80 1 0 60 50 10 0)",
         "--select 1-3:480-9599 --do EditQuantize40:60,80,1,0,60,50,10,0"},
        {tracks, "(EditQuantize 480 9599 0 60 80 1 0 60 50 10 1 0)",
         "--select 1-3:480-9599 --do EditQuantize40:60,80,1,0,60,50,10,1,0"},
        {tracks, "(EditSlide 480 9599 0 240 1)", "--select 1-3:480-9599 --do EditSlide40:240,1"},
        {tracks, "(EditSlide 480 9599 0 1 0 1 0)", "--select 1-3:480-9599 --do EditSlide40:1,0,1,0"},
        {tracks, "(EditTranspose 480 9599 0 -3 0)", "--select 1-3:480-9599 --do EditTranspose40:-3,0"},
        {tracks, "(EditTranspose 480 9599 0 4 1 0)", "--select 1-3:480-9599 --do EditTranspose40:4,1,0"},
        {tracks, "(EditLength 480 9599 0 50 1 1)", "--select 1-3:480-9599 --do EditLength40:50,1,1"},
        {tracks, "(EditLength 480 9599 0 50 1 1 0)", "--select 1-3:480-9599 --do EditLength40:50,1,1,0"},
        // EditCopy's argument 3 is the filter flag and the first copy option; argument 4 is unused.
        {tracks, "(do (EditCopy 480 9599 1 0 1 1 1) (EditPaste40 19200 1 0 1 480 0 1 1 1 1))",
         "--select 1-3:480-9599 --do EditCopy40:1,1,1,1 --do EditPaste40:19200,1,0,1,480,0,1,1,1,1"},
        {tracks, "(EditCut 480 9599 1 0 1 1 1 0)", "--select 1-3:480-9599 --do EditCut40:1,1,1,1,0"},
    };
    // The older layouts end in the same songcmd runs as their 40 forms: each distinct one runs once.
    std::vector<Run> runs;
    std::map<std::string, size_t> doneRun;
    std::vector<std::pair<size_t, size_t>> pairs;  // (done run, program run) of each case
    for (const SameBytes& c : cases) {
        const std::string done = std::string(c.select) + " " + c.done;
        auto [at, added] = doneRun.emplace(done, runs.size());
        if (added)
            runs.push_back({done, "done" + std::to_string(runs.size()) + ".mid"});
        pairs.emplace_back(at->second, runs.size());
        runs.push_back({std::string(c.select) + " --ksp-text '" + c.program + "'",
                        "ksp" + std::to_string(runs.size()) + ".mid"});
    }
    RunAll(runs, true);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Run& done = runs[pairs[i].first];
        const Run& ksp = runs[pairs[i].second];
        ASSERT_EQ(done.status, 0) << cases[i].done << ": " << done.err;
        EXPECT_EQ(ksp.status, 0) << cases[i].program << ": " << ksp.err;
        EXPECT_TRUE(SameFiles(ksp.out, done.out)) << cases[i].program;
    }
}

TEST_F(KspCommandRows, PasteBuildsItsArgumentsFromTheClipboard)
{
    // A clipboard of 96 ticks a quarter, read into the song's 120: its length, 250, is 312.
    const std::string small = File("small96.mid");
    auto [made, madeStatus] = RunCommandLine(
        "/usr/bin/python3 -c \"import mido, sys\n"
        "f = mido.MidiFile(ticks_per_beat=96)\nt = mido.MidiTrack()\nf.tracks.append(t)\n"
        "t += [mido.Message('note_on', note=60, velocity=90, time=0), mido.Message('note_off', note=60, time=48),\n"
        "      mido.Message('note_on', note=64, velocity=80, time=48), mido.Message('note_off', note=64, time=48),\n"
        "      mido.Message('control_change', control=7, value=99, time=106)]\n"
        "f.save(sys.argv[1])\" '" + small + "' 2>&1");
    ASSERT_EQ(madeStatus, 0) << made;
    const std::string clipboard = " --load-clipboard " + small;
    std::vector<Run> runs = {
        {"--select 1 --current 2" + clipboard + " --do EditPaste40:1920,2,0,3,312,0,1,1,1,1", "done.mid"},
        {"--select 1 --current 2" + clipboard + " --ksp-text '(EditPaste 1920 3 99 1 1 1 1)'", "ksp.mid"},
        {"--select 1" + clipboard + " --do EditPaste40:1920,5,1,3,312,0,1,1,1,1", "done-to-track.mid"},
        {"--select 1" + clipboard + " --ksp-text '(EditPasteToTrack 1920 3 99 1 1 1 1 5)'", "ksp-to-track.mid"},
        // An empty clipboard: nothing happens.
        {"--ksp-text '(EditPaste 1920 3 99 1 1 1 1)'", "ksp-empty.mid"},
        {"", "untouched.mid"},
    };
    RunAll(runs, true);
    for (const Run& r : runs)
        ASSERT_EQ(r.status, 0) << r.options << ": " << r.err;
    EXPECT_TRUE(SameFiles("ksp.mid", "done.mid"));
    EXPECT_TRUE(SameFiles("ksp-to-track.mid", "done-to-track.mid"));
    EXPECT_TRUE(SameFiles("ksp-empty.mid", "untouched.mid"));
}

TEST_F(KspCommandRows, CountsAreError3AndRefusedValuesError14)
{
    const struct {
        const char* program;
        const char* report;
    } cases[] = {
        {"(EditQuantize40 120 100 1 1 5)", "KSP Error 003:\n  Wrong number of arguments\nEditQuantize40"},
        {"(EditQuantize 480 960 0)", "KSP Error 003:\n  Wrong number of arguments\nEditQuantize"},
        {"(EditQuantize 480 960)", "KSP Error 003:\n  Wrong number of arguments\nEditQuantize"},
        {"(EditCopy 480 960 0 0 1 1)", "KSP Error 003:\n  Wrong number of arguments"},
        {"(EditPaste 1 2 3)", "KSP Error 003:\n  Wrong number of arguments"},
        {"(TrackVolume 300 1)", "KSP Error 014:\n  Value out of range\n300"},
        {"(TrackChannel 99)", "KSP Error 014:\n  Value out of range\n99"},
        {"(TrackVolume 90 (+ 300 1))", "KSP Error 014:\n  Value out of range\n(+ 300 1)"},
        {"(EditTranspose40 200 0)", "KSP Error 014:\n  Value out of range\n200"},
        {"(EditCopy40 1 1 7 1)", "KSP Error 014:\n  Value out of range\n7"},
        {"(EditControlFill 960 480 7 1 0 127)", "KSP Error 014:\n  Value out of range\n480"},
        {"(EditControlFill 480 960 7 1 0 200)", "KSP Error 014:\n  Value out of range\n200"},
    };
    std::vector<Run> runs;
    std::string chain = kCommandTool + " " + kRowsSong + " --keep-going", reports;
    for (const auto& c : cases) {
        runs.push_back({std::string("--select 1-3 --ksp-text '") + c.program + "'",
                        "ksp" + std::to_string(runs.size()) + ".mid"});
        chain += (reports.empty() ? " " : " --reopen ") + runs.back().options + " --save " + File(runs.back().out);
        reports += std::string(c.report) + "\n";
    }
    // One start for them all: each part fails with its own report, in turn. Anything else, and
    // each runs alone, for its own status and report.
    if (RunCommandLine(chain + " 2>" + File("chain.txt") + " >/dev/null").second == 1 &&
        ReadWholeFile(File("chain.txt")) == reports)
        return;
    RunAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].status, 1) << cases[i].program;
        EXPECT_EQ(runs[i].err, std::string(cases[i].report) + "\n") << cases[i].program;
    }
}

}  // namespace
