// libFuzzer target: the kept LV2 plug-in list (lv2-plugins.cache) on arbitrary bytes. Whatever is
// read writes back to text that reads as the same key and plug-ins, and that text writes back
// byte for byte.
#include "plugins/Lv2PlugInCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool SamePlugIns(const std::vector<SLv2PlugInInfo>& a, const std::vector<SLv2PlugInInfo>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].uri != b[i].uri || a[i].name != b[i].name || a[i].clsid != b[i].clsid || a[i].comment != b[i].comment ||
            a[i].helpPage != b[i].helpPage || a[i].audioIns != b[i].audioIns || a[i].audioOuts != b[i].audioOuts ||
            a[i].missingFeatures != b[i].missingFeatures || a[i].audioIns <= 0 || a[i].audioOuts <= 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string key;
    std::vector<SLv2PlugInInfo> plugins;
    if (!ParseLv2PlugInCache(reinterpret_cast<const char*>(data), size, key, plugins))
        return 0;
    const std::string text = FormatLv2PlugInCache(key, plugins);
    std::string key2;
    std::vector<SLv2PlugInInfo> plugins2;
    if (!ParseLv2PlugInCache(text.data(), text.size(), key2, plugins2) || key2 != key || !SamePlugIns(plugins, plugins2))
        std::abort();
    if (FormatLv2PlugInCache(key2, plugins2) != text)
        std::abort();
    return 0;
}
