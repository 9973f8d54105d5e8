// SoundFont support in the program (see SoundFontSupport.h).
#include "app/SoundFontSupport.h"

#include "app/AppUserFolders.h"
#include "app/TunemillApp.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/SoundFontOps.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
std::unique_ptr<CEngineSoundFontOps> g_ops;
CSoundFontBanks g_banks;
}  // namespace

CSoundFontBanks& AppSoundFontBanks() { return g_banks; }

void CAppSoundFontHost::SetStatusText(const std::string& text)
{
    m_app.SetStatusText("%s", text.c_str());
}

void CAppSoundFontHost::Warning(int stringId)
{
    m_app.WarningMessage(stringId);
}

void CAppSoundFontHost::Post(std::function<void()> fn)
{
    // Loads end on the synthesizer's thread; what they change belongs to this one.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

std::string CAppSoundFontHost::GetSongsFolder()
{
    const CUserPath* songs = GetAppUserFolder("SqpFolder");
    return songs ? songs->GetDefault() : std::string();
}

std::string CAppSoundFontHost::GetSearchFolders()
{
    return CRegKey("SoundFonts").GetStringEx("SearchFolders", "");
}

uint32_t CAppSoundFontHost::GetSynthEmulation()
{
    return CRegKey("SoundFonts").GetDword("SFSynthEmu", 0);
}

void StartAppSoundFonts(CEngine& engine)
{
    StopAppSoundFonts(&engine);
    if (ISeqCore* core = engine.GetCore()) {
        g_ops = std::make_unique<CEngineSoundFontOps>(*core);
        g_banks.Start(g_ops.get(), engine.GetMidiPorts());
        // "MIDI Ports" OK: the device again on the new ports, and the song's banks on it.
        engine.GetMidiPorts().SetSoundFontPortsHook([] { g_banks.PortsChanged(); });
    }
}

void StopAppSoundFonts(CEngine* engine)
{
    if (engine)
        engine->GetMidiPorts().SetSoundFontPortsHook(nullptr);
    g_banks.Stop();
    g_ops.reset();
}
