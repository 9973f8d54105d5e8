// The chord library's import of another library of 10,000 chords (ten groups of a thousand
// names, each with a grid) into an empty library and into one that holds them already (every
// chord then replaces its equal), the one save at the end included.
#include "BigSong.h"

#include "notation/ChordLibrary.h"
#include "song/Event.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kGroups = 10, kPerGroup = 1000;

// Builds the library file on the first call and hands out the same path afterwards. An empty path
// means that the save failed, which the caller has to check before its loop.
const std::string& SourceLibrary()
{
    static const std::string path = [] {
        const std::string file = BenchFilePath("chords-10000.liw");
        std::remove(file.c_str());
        auto library = CChordLibrary::Load(file);
        for (int g = 0; g < kGroups; ++g) {
            CStream* clip = CChordLibrary::GroupClip(library->AddGroup(("Group " + std::to_string(g)).c_str()));
            // A group without a clip is passed over.
            for (int i = 0; clip && i < kPerGroup; ++i) {
                static const char* roots[] = {"A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab"};
                // The number keeps the names in a group apart although the roots repeat every 12:
                // chord 0 is "Am7/0" and chord 12 is "Am7/12".
                const std::string name = std::string(roots[i % 12]) + "m7/" + std::to_string(i);
                CEvent chord;
                chord.InitText(CEvent::Chord, name.c_str());
                chord.SetChordStringCount(6);
                for (int s = 0; s < 6; ++s) {
                    // Frets and fingers run from 0 to 4 and shift with the chord: for i = 3 the
                    // six strings get 3, 4, 0, 1, 2, 3.
                    chord.SetChordFret(s, (i + s) % 5);
                    chord.SetChordFinger(s, (i + s) % 5);
                }
                CChordLibrary::StoreChord(clip, chord);
            }
        }
        return library->Save() ? file : std::string();
    }();
    return path;
}

void BM_ChordLibraryImport10000(benchmark::State& state)
{
    const std::string& source = SourceLibrary();
    if (source.empty()) {
        SkipRun(state, "the source library could not be written");
        return;
    }
    const std::string target = BenchFilePath("chords-target.liw");
    const bool intoFull = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The import saves into the target, so without this the next iteration would load the
        // chords of the last one and the empty case would no longer be empty.
        std::remove(target.c_str());
        std::unique_ptr<CChordLibrary> library = CChordLibrary::Load(target);
        // This import fills the library while the clock is stopped, so that the timed one below
        // finds an equal for every chord.
        if (intoFull && library->Import(source) != CChordLibrary::ImportDone) {
            state.SkipWithError("the first import failed");
            return;
        }
        state.ResumeTiming();
        if (library->Import(source) != CChordLibrary::ImportDone) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    // Each iteration counts as 10 * 1000 chords, which makes the reported rate chords per second.
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_ChordLibraryImport10000)->ArgName("into_full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
