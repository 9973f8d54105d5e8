// The console's song items read from any bytes: every reader stays inside the input, and what it
// read, written and read again, writes the same bytes.
#include "console/AuxCustomNames.h"
#include "console/ConsoleItems.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

template <class Read, class Write>
void Stable(const uint8_t* data, size_t size, Read read, Write write)
{
    const std::vector<uint8_t> once = write(read(data, size));
    Check(write(read(once.data(), once.size())) == once);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IsCurrentConsoleVersion(data, size);
    // Strip records of either version are written in the current one.
    for (bool current : {true, false}) {
        const std::vector<uint8_t> once = WriteStripRecords(ReadStripRecords(data, size, current));
        Check(WriteStripRecords(ReadStripRecords(once.data(), once.size(), true)) == once);
    }
    Stable(data, size, ReadRemoteRecords, WriteRemoteRecords);
    Stable(data, size, ReadControlConfigs, WriteControlConfigs);
    Stable(data, size, ReadAuxCustomNames, WriteAuxCustomNames);
    SConsoleGroups groups;
    if (ReadConsoleGroups(data, size, &groups)) {
        const std::vector<uint8_t> once = WriteConsoleGroups(groups);
        SConsoleGroups again;
        Check(ReadConsoleGroups(once.data(), once.size(), &again));
        Check(WriteConsoleGroups(again) == once);
    }
    return 0;
}
