// Fuzzes the settings-file and INI readers: any bytes must parse without a crash, and what the
// writer makes of the result must read back to the same text.
#include "platform/profile/ProfileFile.h"
#include "platform/registry/RegTree.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    CRegTree tree;
    tree.Parse(text);
    std::string once = tree.Format();
    CRegTree again;
    bool damaged = true;
    again.Parse(once, &damaged);
    if (damaged || again.Format() != once)
        std::abort();

    CProfileFile ini;
    ini.Parse(text);
    for (const std::string& section : ini.GetSectionNames())
        for (const std::string& key : ini.GetKeys(section))
            ini.GetValue(section, key, nullptr);
    std::string written = ini.Format();
    CProfileFile ini2;
    ini2.Parse(written);
    if (ini2.Format() != written)
        std::abort();
    return 0;
}
