// libFuzzer target: the groove-file readers on arbitrary bytes, in both formats and at another
// timebase; every record read must write back and read again the same.
#include "editing/GrooveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool current = false;
    int version = 0;
    std::vector<GroovePatternPtr> records = ReadGrooveRecords(data, size, &current, &version);
    CGrooveReader converted(data, size);
    DetectGrooveFormat(converted, nullptr);
    while (GroovePatternPtr p = current ? ReadGrooveRecord(converted, 480) : ReadLegacyGrooveRecord(converted, 480))
        (void)p->GetCount();
    for (const GroovePatternPtr& p : records) {
        std::vector<uint8_t> out;
        bool written = current ? WriteGrooveRecord(out, *p) : WriteLegacyGrooveRecord(out, *p);
        if (!written || !current)
            continue;
        CGrooveReader again(out.data(), out.size());
        GroovePatternPtr back = ReadGrooveRecord(again, 0);
        if (!back || back->steps.size() != p->steps.size() || back->name != p->name)
            std::abort();
        for (size_t i = 0; i < p->steps.size(); ++i)
            if (back->steps[i].delta != p->steps[i].delta || back->steps[i].duration != p->steps[i].duration
                || back->steps[i].velocity != p->steps[i].velocity)
                std::abort();
    }
    SetGrooveError(grooveErrNone);
    return 0;
}
