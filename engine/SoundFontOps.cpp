// The engine's SoundFont operations (see SoundFontOps.h).
#include "engine/SoundFontOps.h"

#include "engine/core/SeqCore.h"
#include "engine/core/SoundFontSynth.h"

// Counts only output devices that have voices: if ids 0 to 3 have 0, 64, 0 and 32 voices, device 1
// is id 3. The ids are walked anew on each call, so a device's number shifts when a synthesizer
// before it comes or goes.
int32_t CEngineSoundFontOps::CoreDevice(int device)
{
    int n = 0;
    for (int32_t id = 0; id < m_core.GetMidiOutDevCount(); ++id)
        if (m_core.GetMidiOutDevVoices(id) > 0 && n++ == device)
            return id;
    return -1;
}

int CEngineSoundFontOps::GetDeviceCount()
{
    int n = 0;
    for (int32_t id = 0; id < m_core.GetMidiOutDevCount(); ++id)
        n += m_core.GetMidiOutDevVoices(id) > 0;
    return n;
}

std::string CEngineSoundFontOps::GetDeviceName(int device)
{
    const int32_t id = CoreDevice(device);
    return id < 0 ? std::string() : m_core.GetMidiOutDevName(id);
}

// Opens nothing itself: it succeeds when the core has a synthesizer for that id at this moment.
bool CEngineSoundFontOps::OpenDevice(int device)
{
    const int32_t id = CoreDevice(device);
    return id >= 0 && m_core.GetSoundFontSynth(id) != nullptr;
}

bool CEngineSoundFontOps::IsBankLoaded(int device, int bank)
{
    const int32_t id = CoreDevice(device);
    CSoundFontSynth* synth = id < 0 ? nullptr : m_core.GetSoundFontSynth(id);
    return synth && synth->IsBankLoaded(bank);
}

// A bad device or bank is answered on the caller's thread before this returns; otherwise the
// answer comes from the synthesizer's callback. Its loadFailed becomes -1, and other results pass
// through unchanged.
void CEngineSoundFontOps::LoadBank(int device, int bank, const std::string& path, std::function<void(int)> done)
{
    const int32_t id = CoreDevice(device);
    CSoundFontSynth* synth = id < 0 ? nullptr : m_core.GetSoundFontSynth(id);
    if (!synth) {
        if (done)
            done(errBadDevice);
        return;
    }
    if (bank < 1 || bank > CSoundFontSynth::MaxBank) {
        if (done)
            done(errBadBank);
        return;
    }
    synth->LoadBankAsync(bank, path, [done = std::move(done)](int result) {
        if (done)
            done(result == CSoundFontSynth::loadFailed ? -1 : result);
    });
}

// Clearing is a load of an empty path without a callback, so the caller is not told when it is
// done.
void CEngineSoundFontOps::ClearBank(int device, int bank)
{
    const int32_t id = CoreDevice(device);
    if (CSoundFontSynth* synth = id < 0 ? nullptr : m_core.GetSoundFontSynth(id))
        if (bank >= 1 && bank <= CSoundFontSynth::MaxBank)
            synth->LoadBankAsync(bank, std::string(), nullptr);
}

// Without a synthesizer, *name is emptied rather than left alone, and the result is 0.
int CEngineSoundFontOps::GetPresetName(int device, int bank, int preset, std::string* name)
{
    const int32_t id = CoreDevice(device);
    CSoundFontSynth* synth = id < 0 ? nullptr : m_core.GetSoundFontSynth(id);
    std::string text = synth ? synth->PresetName(bank, preset) : std::string();
    if (name)
        *name = text;
    return static_cast<int>(text.size());
}
