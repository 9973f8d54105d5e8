/*
 * Keeps two on/off layout options in memory and writes each change through to the settings, while
 * the last panel path stays in memory only. The getters answer from the variables without opening
 * the key, so stored values count only once Read has run.
 */
#include "document/WindowLayoutOptions.h"

#include "settings/RegKey.h"

namespace {

bool g_loadFromSqpFiles = true;
bool g_onLoadCloseOld = true;
std::string g_lastPanelFile;
constexpr const char* kKey = "Window Layouts";

void Store(const char* name, bool on)
{
    CRegKey key(kKey, CRegKey::modeCreate);
    key.SetDword(name, on ? 1 : 0);
}

} // namespace

bool CWindowLayoutOptions::LoadFromSqpFiles() { return g_loadFromSqpFiles; }
bool CWindowLayoutOptions::OnLoadCloseOld() { return g_onLoadCloseOld; }

void CWindowLayoutOptions::Read()
{
    CRegKey key(kKey);
    // Any nonzero stored number counts as on, though Store itself writes just 0 or 1.
    g_loadFromSqpFiles = key.GetDword("LoadFromSqpFiles", 1) != 0;
    g_onLoadCloseOld = key.GetDword("OnLoadCloseOld", 1) != 0;
}

void CWindowLayoutOptions::SetLoadFromSqpFiles(bool on)
{
    g_loadFromSqpFiles = on;
    Store("LoadFromSqpFiles", on);
}

void CWindowLayoutOptions::SetOnLoadCloseOld(bool on)
{
    g_onLoadCloseOld = on;
    Store("OnLoadCloseOld", on);
}

const std::string& CWindowLayoutOptions::GetLastPanelFile()
{
    return g_lastPanelFile;
}

void CWindowLayoutOptions::SetLastPanelFile(const std::string& path)
{
    g_lastPanelFile = path;
}
