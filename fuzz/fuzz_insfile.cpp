// libFuzzer target: the instrument definition reader on arbitrary bytes, then the writer on what
// it read, which must read back to the same text.
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Reset()
{
    ExitInstruments();
    for (int k = 0; k < nlKindCount; ++k) {
        CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(k));
        for (int i = lists.GetCount() - 1; i >= 0; --i)
            if (i < lists.GetCount() && !lists.GetAt(i)->IsReadOnly())
                delete lists.GetAt(i);
    }
    InitInstruments();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        InitInstruments();
        InstallPitchTexts(true);
        return true;
    }();
    (void)started;
    Reset();
    ReadInstrumentDefinitionsText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written = FormatInstrumentDefinitions();
    // Walk every name the way views do.
    for (int k = 0; k < nlKindCount; ++k) {
        CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(k));
        for (int i = 0; i < lists.GetCount(); ++i)
            for (int n = -1; n < 130; ++n)
                (void)lists.GetAt(i)->GetItemName(n);
    }
    Reset();
    ReadInstrumentDefinitionsText(written);
    if (FormatInstrumentDefinitions() != written)
        std::abort();
    return 0;
}
