// Reading and writing large instrument definition files, and name look-ups through BasedOn chains.
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"
#include "instruments/RealNameList.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Deletes the lists that are not read-only from the name list array of each kind, between
// ExitInstruments and InitInstruments, so that each benchmark starts from the same set-up.
void ResetInstruments()
{
    ExitInstruments();
    for (int k = 0; k < nlKindCount; ++k) {
        // Walks from the end, so a list that leaves the array does not shift those still to visit.
        // The count is read again at each step because a delete can lower it: an index now past
        // the end is skipped, not read.
        CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(k));
        for (int i = lists.GetCount() - 1; i >= 0; --i)
            if (i < lists.GetCount() && !lists.GetAt(i)->IsReadOnly())
                delete lists.GetAt(i);
    }
    InitInstruments();
}

// About 2 MB: many patch lists based on one another, RPN lists and instruments using them all.
std::string MakeLargeFile()
{
    std::string text = ".Patch Names\n";
    int lists = 0;
    // The size is tested only before a section starts, so each part overruns its limit by at most
    // one whole section.
    while (text.size() < 1400000) {
        text += "[Bank " + std::to_string(lists) + "]\n";
        if (lists)
            text += "BasedOn=Bank " + std::to_string(lists - 1) + "\n";
        for (int n = 0; n < 128; ++n)
            text += std::to_string(n) + "=Patch name number " + std::to_string(n) + " of bank " + std::to_string(lists) + "\n";
        ++lists;
    }
    text += ".RPN Names\n";
    for (int l = 0; text.size() < 1900000; ++l) {
        text += "[Rpn " + std::to_string(l) + "]\n";
        // Steps of 3 from 0 to 16383 give 5462 names, about 113 KB a list, so a few lists fill
        // this part.
        for (int n = 0; n < 16384; n += 3)
            text += std::to_string(n) + "=Parameter " + std::to_string(n) + "\n";
    }
    text += ".Instrument Definitions\n";
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i) {
        text += "[Instrument " + std::to_string(i) + "]\nBankSelMethod=1\nRPN=Rpn 0\n";
        // The remainder wraps past the last bank, so each name refers to a bank written above:
        // with 300 lists, instrument 290 takes banks 290 to 299, then 0 to 5.
        for (int b = 0; b < 16; ++b)
            text += "Patch[" + std::to_string(b) + "]=Bank " + std::to_string((i + b) % lists) + "\n";
        text += "Drum[0,*]=1\n";
    }
    return text;
}

void BM_ReadDefinitionFile2MB(benchmark::State& state)
{
    InitInstruments();
    InstallPitchTexts(true);
    const std::string text = MakeLargeFile();
    char path[] = "/tmp/hd-bench-XXXXXX.ins";
    // The 4 is the length of ".ins", which stays as it is; mkstemps writes the name it chose into
    // path, which the loop then reads.
    int fd = mkstemps(path, 4);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        SkipRun(state, "cannot write the test file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        // Clearing the last pass's definitions stays outside the timing.
        state.PauseTiming();
        ResetInstruments();
        state.ResumeTiming();
        if (!ReadInstrumentDefinitions(path))
            state.SkipWithError("cannot read the test file");
    }
    unlink(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    ResetInstruments();
}
BENCHMARK(BM_ReadDefinitionFile2MB)->Unit(benchmark::kMillisecond);

void BM_WriteDefinitionFile2MB(benchmark::State& state)
{
    InitInstruments();
    ResetInstruments();
    // Parsed once before the loop, so only the formatting is timed.
    ReadInstrumentDefinitionsText(MakeLargeFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatInstrumentDefinitions());
    ResetInstruments();
}
BENCHMARK(BM_WriteDefinitionFile2MB)->Unit(benchmark::kMillisecond);

void BM_ItemNameThroughEightBasedOn(benchmark::State& state)
{
    InitInstruments();
    ResetInstruments();
    CNameList* previous = nullptr;
    // Nine lists make eight links: previous ends as "Chain 8", based in steps on "Chain 0".
    for (int i = 0; i < 9; ++i) {
        auto* list = new CRealNameList(128, "Chain " + std::to_string(i), previous);
        GetPatchNameLists().AddSorted(list);
        previous = list;
    }
    // The first list of the chain holds the names; the last one asks.
    GetPatchNameLists().GetAt(0)->SetItem(64, "found at the end");
    int n = 0;
    for (auto _ : state) {
        // The mask keeps the item within 0 to 127, the list's size; one look-up in 128 asks for
        // item 64.
        benchmark::DoNotOptimize(previous->GetItemName(n & 127));
        ++n;
    }
    // This deletes lists the array still holds, so previous must not be used after it.
    ResetInstruments();
}
BENCHMARK(BM_ItemNameThroughEightBasedOn);

} // namespace
