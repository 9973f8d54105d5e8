// SoundFont banks: a song names SoundFont files for banks 1..127 of the SoundFont synthesizer on
// a MIDI output port (in its numbered texts, absolute or relative to the project's folder); they
// load whenever the song's hardware state is sent, and the preset names of every loaded bank
// become the patch names of the instrument "SoundFont Device" on all 16 channels of that port.
//
// Loads run on the synthesizer's thread: the user-interface thread never waits for one. Each
// bank keeps the file it holds by path and write time, so a song with the same banks loads
// nothing again. The state (the device, the song whose banks are loaded, the files loaded) is a
// CSoundFontBanks object's, which the program (or a test) makes and owns; it belongs to the
// user-interface thread.
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMidiPorts;
class CSeq;
class ISoundFontOps;

// What the bank support asks of the application.
class ISoundFontHost : public CInstalled<ISoundFontHost> {
public:
    virtual ~ISoundFontHost() = default;
    // The status bar's text ("" clears it).
    virtual void SetStatusText(const std::string& /*text*/) {}
    // A load error's message (a string id) as a warning.
    virtual void Warning(int /*stringId*/) {}
    // Runs fn later on the user-interface thread; by default at once, on the caller's thread.
    virtual void Post(std::function<void()> fn) { fn(); }
    // The songs folder's default, "SearchFolders" (folders separated by ";") and "SFSynthEmu".
    virtual std::string GetSongsFolder() { return {}; }
    virtual std::string GetSearchFolders() { return {}; }
    virtual uint32_t GetSynthEmulation() { return 0; }
};

class CSoundFontBanks {
public:
    // A load still running when the object goes answers into nothing; Stop comes first, while
    // the operations are there.
    CSoundFontBanks();
    ~CSoundFontBanks();
    CSoundFontBanks(const CSoundFontBanks&) = delete;
    CSoundFontBanks& operator=(const CSoundFontBanks&) = delete;

    // Start-up: takes the operations and the engine's ports (kept until Stop) and opens the
    // device of the first output port that carries a SoundFont device's name. False without a
    // device.
    bool Start(ISoundFontOps* ops, const CMidiPorts& ports);
    // Exit: clears the banks, closes the device, forgets the song, the operations and the ports.
    void Stop();
    bool OpenDevice();
    void CloseDevice();
    // After the MIDI ports changed: the device again, and the remembered song's banks on it.
    void PortsChanged();

    // The port the open device belongs to (-1 none) and the song whose banks are loaded.
    int GetPort() const;
    CSeq* GetSong() const;
    // A song about to be destroyed is forgotten, so that nothing reaches it later.
    void ForgetSong(const CSeq* song);

    // At each hardware-state send: finds and loads the song's bank files. True when banks were
    // named.
    bool LoadSongSoundFonts(const std::string& projectPath, CSeq* song);
    // Queues a load (status text 17123 while it runs); done, when given, gets whether it worked.
    bool LoadBank(const std::string& path, int bank, std::function<void(bool)> done = nullptr);
    void ClearBank(int bank);
    void ClearAllBanks();
    void BuildInstrument();
    // Loads still running.
    int GetPendingLoads() const;

    // The dialog's actions: a chosen file attached to a bank (stored, loaded, the instrument
    // rebuilt), and a bank detached. Both leave marking the document modified to the caller.
    bool Attach(CSeq* song, const std::string& projectPath, int bank, const std::string& chosen);
    bool Detach(CSeq* song, int bank);

    struct State;

private:
    // Shared with the loads under way, which hold it weakly: one that ends after this object has
    // gone finds nothing to answer.
    std::shared_ptr<State> m_state;
};

// The instrument's patch names of a bank, and the instrument, removed.
void RemoveBankNames(int bank);
void RemoveSoundFontInstrument();

// The bank's file as the song stores it ("" none).
std::string GetSongSoundFont(const CSeq& song, int bank);
// The stored name of a chosen file: relative to the project's folder when it lies in that folder
// or below (judged on whole path components), else the path as chosen.
std::string StoredSoundFontName(const std::string& projectPath, const std::string& chosen);
// A stored name as a path: a relative one is taken against the project's folder.
std::string ResolveSoundFontName(const std::string& projectPath, const std::string& stored);

