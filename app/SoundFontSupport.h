// SoundFont support in the program: the bank support's host (status bar, warnings, the settings
// key "SoundFonts", the songs folder, the user-interface thread) and its start and stop on the
// engine's built-in synthesizers.
#pragma once

#include "engine/SoundFontBanks.h"

#include <memory>

class CEngine;
class CEngineSoundFontOps;
class CTunemillApp;

class CAppSoundFontHost final : public ISoundFontHost {
public:
    explicit CAppSoundFontHost(CTunemillApp& app) : m_app(app) {}
    void SetStatusText(const std::string& text) override;
    void Warning(int stringId) override;
    void Post(std::function<void()> fn) override;
    std::string GetSongsFolder() override;
    std::string GetSearchFolders() override;
    uint32_t GetSynthEmulation() override;

private:
    CTunemillApp& m_app;
};

// Start-up step 7 and exit: the operations on the engine's synthesizers, and the device.
void StartAppSoundFonts(CEngine& engine);
void StopAppSoundFonts(CEngine* engine);
// The program's banks: the device, the song whose banks are loaded (kept across a restart of the
// engine).
CSoundFontBanks& AppSoundFontBanks();
