// Options of the Standard MIDI File reader and writer.
#include "song/SmfOptions.h"

#include "platform/profile/PrivateProfile.h"

#include <algorithm>
#include <mutex>

namespace {

std::once_flag g_readOnce;
SmfOptions g_options;

int ReadFlag(const char* key, int defaultValue)
{
    // Any nonzero number counts as on, -1 included.
    return GetPrivateProfileInt("Options", key, defaultValue, "RODOVI.INI") != 0 ? 1 : 0;
}

} // namespace

SmfOptions SmfOptions::Read()
{
    SmfOptions o;
    o.rolandStyleLyrics = ReadFlag("RolandStyleLyrics", 1);
    o.generalMidiSmfs = ReadFlag("GeneralMidiSMFs", 1);
    o.useSysxBanksInSetup = ReadFlag("UseSysxBanksInSetup", 1);
    o.bankSysxInSameBeat = ReadFlag("BankSysxInSameBeat", 1);
    o.forceGmSystem = ReadFlag("ForceGMSystem", 0);
    o.useCableMetaEvents = ReadFlag("UseCableMetaEvents", 1);
    // The key counts from 1: 4 gives 3, 0 gives -1 and is raised to 0, 300 gives 299 and is cut to
    // 255.
    o.lyricTrack = std::clamp(GetPrivateProfileInt("Options", "LyricTrack", 4, "RODOVI.INI") - 1, 0, 255);
    return o;
}

const SmfOptions& SmfOptions::Get()
{
    std::call_once(g_readOnce, [] { g_options = Read(); });
    return g_options;
}

void SmfOptions::Set(const SmfOptions& options)
{
    // Uses up the flag without reading, so a later first Get() cannot overwrite these options with
    // the file's.
    std::call_once(g_readOnce, [] {});
    g_options = options;
}
