// libFuzzer target: the stored key-binding list on arbitrary bytes. Whatever is read holds no
// name that could leave its folder, and writes back to a list that reads the same again.
#include "document/KeyBindings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* tag)
{
    return "/tmp/hd-fuzz-keybindings-" + std::to_string(getpid()) + "-" + tag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = TempPath("in"), out = TempPath("out");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CKeyBindings first;
    first.Load(in);
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        const BindingCode code = first.GetSlot(slot);
        if (IsFileBinding(code) && !IsSafeBindingName(GlobalGetAtomName(BindingAtom(code))))
            std::abort();
        if (code != kBindingEmpty && !IsFileBinding(code) && CKeyBindings::CommandAt(int(BindingLow(code))) <= 0)
            std::abort();
    }
    if (!first.Save(out))
        std::abort();
    CKeyBindings second;
    if (!second.Load(out))
        std::abort();
    for (int slot = 0; slot < kKeySlotCount; ++slot)
        if (first.GetSlot(slot) != second.GetSlot(slot))
            std::abort();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
