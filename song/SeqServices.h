// What the song model asks of the subsystems above it (transport and sequencer core, instruments,
// MIDI effects, system-exclusive banks, MIDI output devices). Each interface has a default that does
// nothing, so the model runs headless. A song reaches the transport of its engine through the link
// its audio bridge holds; the instruments and the other services are installed at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CEvent;
class CMidiEcho;
class CMidiFxInsert;
class CSeq;
class CSysxBank;
class CTrack;

// A MIDI output device that can cache patches (the Linux devices cannot, so there are none by default).
class IPatchCacheDevice {
public:
    enum { CacheBestFit = 2, CacheQuery = 3, CacheUncache = 4 };
    virtual ~IPatchCacheDevice() = default;
    virtual int GetPort() const = 0;
    // Arrays of 128 channel masks; false when the device refuses.
    virtual bool CachePatches(int bank, uint16_t* patches, int flags) = 0;
    virtual bool CacheDrumPatches(int patch, uint16_t* keys, int flags) = 0;
};

// The transport and the sequencer core, as far as songs and tracks drive them.
class ISeqTransport {
public:
    virtual ~ISeqTransport() = default;
    // True when the song is the transport's play song and the transport plays.
    virtual bool IsPlaying(const CSeq* /*song*/) const { return false; }
    // True when the song is the transport's play song (playing or not).
    virtual bool IsPlaySong(const CSeq* /*song*/) const { return false; }
    virtual int32_t GetNowTick() const { return 0; }
    // The audio outputs are the ports -count to -1; none until the engine says otherwise.
    virtual int GetAudioOutputCount() const { return 0; }
    // Sends an event at once through the track's port and channel (the views' auditions until
    // they reach playback through their document's transport).
    virtual void SendTrackEventNow(const CTrack* /*track*/, const CEvent& /*event*/) {}
    // Held around every change of the song's track list (a track made, removed, renumbered or
    // moved to another song): the engine's threads look the play song's tracks up while it
    // plays. True when it locked; UnlockTracks follows only then.
    virtual bool LockTracks(const CSeq* /*song*/) { return false; }
    virtual void UnlockTracks() {}
    // A MIDI effect wants (or no longer wants) a regular pulse from the engine's input thread;
    // nothing while no engine is open.
    virtual void AddInputPulseClient() {}
    virtual void RemoveInputPulseClient() {}
    // The engine's output devices that can cache patches.
    virtual int GetPatchCacheDeviceCount() const { return 0; }
    virtual IPatchCacheDevice* GetPatchCacheDevice(int /*index*/) const { return nullptr; }

    // The transport of no engine: every answer above as it is by default.
    static ISeqTransport& None();
};

// What a song reaches of the engine it was made under or that played it last. The engine sets
// its transport while it is open and clears it as it closes, so a song that outlives it reaches
// nothing. Threads: set on the user-interface thread, read on any.
class ISeqEngineLink {
public:
    virtual ~ISeqEngineLink() = default;
    // The engine's transport while it is open; null otherwise.
    virtual ISeqTransport* GetSeqTransport() const = 0;
};

// The track list of a song locked against the threads of its engine for the guard's life.
class CSeqTracksGuard {
public:
    explicit CSeqTracksGuard(const CSeq* song);
    ~CSeqTracksGuard();
    CSeqTracksGuard(const CSeqTracksGuard&) = delete;
    CSeqTracksGuard& operator=(const CSeqTracksGuard&) = delete;

private:
    ISeqTransport* m_locked;
};

// The instruments assigned to output ports and channels.
class ISeqInstruments {
public:
    virtual ~ISeqInstruments() = default;
    // Bank-select method (0-3) of the instrument assigned to the port and channel (-1 any).
    virtual int GetBankSelectMethod(int /*port*/, int /*channel*/) const { return 0; }
    // True when the instrument assigned to the port and channel uses notes as controllers.
    virtual bool UsesNotesAsControllers(int /*port*/, int /*channel*/) const { return false; }
};

inline constexpr int kMidiFxDescriptorSize = 152;

// MIDI-effect inserts of MIDI tracks and system-exclusive banks, owned by the song but made elsewhere.
class ISeqMidiHost {
public:
    virtual ~ISeqMidiHost() = default;
    virtual CMidiFxInsert* CreateMidiFxInsert(CSeq* /*song*/, int /*trackNumber*/) { return nullptr; }
    virtual void DeleteMidiFxInsert(CMidiFxInsert* /*insert*/) {}
    virtual void* GetMidiFxChain(CMidiFxInsert* /*insert*/) { return nullptr; }
    // The effects of an insert as the project file keeps them: each has a descriptor of
    // kMidiFxDescriptorSize bytes that begins with its class id, and its saved settings.
    virtual int GetMidiFxCount(CMidiFxInsert* /*insert*/) { return 0; }
    virtual bool GetMidiFxDescriptor(CMidiFxInsert* /*insert*/, int /*index*/, uint8_t* /*descriptor*/) { return false; }
    virtual bool SaveMidiFxState(CMidiFxInsert* /*insert*/, int /*index*/, std::vector<uint8_t>& /*state*/)
    {
        return false;
    }
    // Makes an effect of the descriptor's class at the index; false when discovery did not find
    // the class or the effect refuses.
    virtual bool InsertMidiFx(CMidiFxInsert* /*insert*/, int /*index*/, const uint8_t* /*descriptor*/) { return false; }
    virtual bool LoadMidiFxState(CMidiFxInsert* /*insert*/, int /*index*/, const uint8_t* /*state*/, size_t /*size*/)
    {
        return false;
    }
    // The song owns its banks: by default they are freed with it and marked ones are chosen for
    // sending; the engine that plays the song sends them to its ports.
    virtual void DestroySysxBank(CSysxBank* bank);
    virtual bool IsAutoSendBank(const CSysxBank* bank) const;
};

// The installed services; null arguments restore the do-nothing defaults. Threads: installed on
// the user-interface thread, read on any (the slots are atomic; an installed object outlives its use).
class CSeqServices {
public:
    static ISeqInstruments& Instruments();
    static ISeqMidiHost& MidiHost();
    static void SetInstruments(ISeqInstruments* instruments);
    static void SetMidiHost(ISeqMidiHost* host);
};
