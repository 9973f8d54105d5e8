// The SoundFont devices' operations as one small interface: what the bank support asks of a
// synthesizer (device count and names, open and close, banks loaded, cleared and queried, preset
// names). The engine's built-in synthesizers answer through CEngineSoundFontOps; tests fake it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ISeqCore;

class ISoundFontOps {
public:
    // Error codes of a bank load (0 is success; anything not listed is undefined).
    enum ELoadError : int {
        errNone = 0, errBadBank = 106, errBadPath = 107, errBadDevice = 113, errInUse = 202,
        errNoMemory = 203, errNoSystemMemory = 204, errNoSoundFontMemory = 205,
    };

    virtual ~ISoundFontOps() = default;
    virtual int GetDeviceCount() = 0;
    // The device's name, which the MIDI output port it belongs to carries.
    virtual std::string GetDeviceName(int device) = 0;
    virtual bool OpenDevice(int device) = 0;
    virtual void CloseDevice(int device) = 0;
    virtual void SetSynthEmulation(int device, uint32_t value) = 0;
    virtual bool IsBankLoaded(int device, int bank) = 0;
    // Loads path into bank 1..127 off the calling thread; done gets the error code, on any thread.
    virtual void LoadBank(int device, int bank, const std::string& path, std::function<void(int)> done) = 0;
    virtual void ClearBank(int device, int bank) = 0;
    // The preset's name in *name; its length (0 when it has none).
    virtual int GetPresetName(int device, int bank, int preset, std::string* name) = 0;
};

// The operations on the core's built-in synthesizers: device n is the n-th output device that is
// a synthesizer; it opens while a MIDI output port of it is open.
class CEngineSoundFontOps : public ISoundFontOps {
public:
    explicit CEngineSoundFontOps(ISeqCore& core) : m_core(core) {}
    int GetDeviceCount() override;
    std::string GetDeviceName(int device) override;
    bool OpenDevice(int device) override;
    void CloseDevice(int /*device*/) override {}
    // Kept and handed over; it means nothing to these synthesizers yet.
    void SetSynthEmulation(int /*device*/, uint32_t value) override { m_emulation = value; }
    bool IsBankLoaded(int device, int bank) override;
    void LoadBank(int device, int bank, const std::string& path, std::function<void(int)> done) override;
    void ClearBank(int device, int bank) override;
    int GetPresetName(int device, int bank, int preset, std::string* name) override;

private:
    // The core's device id of SoundFont device n, or -1.
    int32_t CoreDevice(int device);
    ISeqCore& m_core;
    uint32_t m_emulation = 0;
};
