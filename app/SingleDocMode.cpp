/*
 * Caches one stored flag on first use and lets a caller switch it off for a while without writing
 * to the settings.
 */
#include "app/SingleDocMode.h"

#include "settings/RegKey.h"

namespace {

bool g_loaded = false;
bool g_mode = false;
bool g_suspended = false;
bool g_saved = false;

void Load()
{
    if (g_loaded)
        return;
    g_loaded = true;
    CRegKey key;
    g_mode = key.GetDword("SingleDocMode", 0) != 0;
}

} // namespace

bool GetSingleDocMode()
{
    Load();
    return g_mode;
}

void SetSingleDocMode(bool on)
{
    Load();
    g_mode = on;
    CRegKey key(nullptr, CRegKey::modeCreate);
    key.SetDword("SingleDocMode", on ? 1 : 0);
}

void SuspendSingleDocMode(bool suspend)
{
    Load();
    // The g_suspended test lets suspends repeat: without it a second one would overwrite g_saved
    // with the false already in g_mode.
    if (suspend && !g_suspended) {
        g_saved = g_mode;
        g_mode = false;
        g_suspended = true;
    } else if (!suspend && g_suspended) {
        g_mode = g_saved;
        g_suspended = false;
    }
}
