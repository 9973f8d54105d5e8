// Options of the Standard MIDI File reader and writer.
#include "song/SmfOptions.h"

#include <mutex>

namespace {

std::once_flag g_readOnce;
SmfOptions g_options;

} // namespace

SmfOptions SmfOptions::Read()
{
    SmfOptions o;
    return o;
}

const SmfOptions& SmfOptions::Get()
{
    std::call_once(g_readOnce, [] { g_options = Read(); });
    return g_options;
}

void SmfOptions::Set(const SmfOptions& options)
{
    std::call_once(g_readOnce, [] {});
    g_options = options;
}
