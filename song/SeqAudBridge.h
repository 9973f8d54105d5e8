// Keeps the audio engine's document of a song in step with the song's audio tracks and clips, and
// holds the song's link to its engine. This base keeps no document: the song model calls it at
// every point where the audio engine must follow, and the engine bridge overrides what it needs and
// installs itself with SetFactory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CEvent;
class CSeq;
class CStream;
class CTrack;
class ISeqEngineLink;
class ISeqTransport;

class CSeqAudBridge {
public:
    // Makes the bridge of a new song; it may carry what its bridges reach (the engine bridge's
    // link to its engine).
    using Factory = std::function<CSeqAudBridge*(CSeq* song)>;

    // The bridge for a new song: the installed factory's, else this do-nothing base. Null when out of memory.
    static CSeqAudBridge* Create(CSeq* song);
    static void Destroy(CSeqAudBridge* bridge) { delete bridge; }
    static void SetFactory(Factory factory);

    explicit CSeqAudBridge(CSeq* song, std::shared_ptr<ISeqEngineLink> engine = nullptr);
    virtual ~CSeqAudBridge();
    CSeqAudBridge(const CSeqAudBridge&) = delete;
    CSeqAudBridge& operator=(const CSeqAudBridge&) = delete;

    CSeq* GetSeq() const { return m_song; }

    // The engine the song reaches: the one it was made under until an engine that plays it binds
    // it to its own (on the user-interface thread, while that engine does not play). The
    // transport is that engine's while it is open, null without an engine or once it has closed;
    // it is read on any thread.
    void SetEngineLink(std::shared_ptr<ISeqEngineLink> link);
    ISeqTransport* GetSeqTransport() const;

    // The tempo map changed: the clips' sample positions follow (ReplaceAudioTracks), at once
    // or, while a hold is on (a song being loaded), once when the last hold ends.
    void OnTempoMapChanged();
    class CRefillHold {
    public:
        explicit CRefillHold(CSeqAudBridge* bridge);
        ~CRefillHold();
        CRefillHold(const CRefillHold&) = delete;
        CRefillHold& operator=(const CRefillHold&) = delete;

    private:
        CSeqAudBridge* m_bridge;
    };

    // Clips and their audio events.
    virtual void RegisterAudioEvent(CStream* /*clip*/, const CEvent* /*event*/) {}
    virtual void UnregisterAudioEvent(CStream* /*clip*/, const CEvent* /*event*/) {}
    virtual void ReplaceAudioTracks() {}
    virtual void MoveAudioEvents(CStream* /*clip*/, int32_t /*oldStartOffset*/, int64_t /*deltaSamples*/) {}
    virtual bool HasAudio() const { return false; }

    // Tracks.
    virtual void EnsureAudioTrack(CTrack* /*track*/) {}
    virtual void DestroyTrack(CTrack* /*track*/) {}
    virtual void RenumberTrack(int /*oldNumber*/, int /*newNumber*/) {}
    virtual void SwapTrackDocument(CTrack* /*track*/, CSeqAudBridge* /*to*/) {}
    virtual void CopyTrackProps(CTrack* /*from*/, CTrack* /*to*/) {}
    virtual void SwapTrackProps(CTrack* /*a*/, CTrack* /*b*/) {}
    // The track's value as the song now stores it, stored in the audio engine's document (the
    // mixer builds every mix from it); none of these reaches playback at once.
    virtual void SyncOutput(CTrack* /*track*/) {}
    virtual void SyncMute(CTrack* /*track*/) {}
    virtual void SyncAllMutes() {}
    virtual void SyncArchive(CTrack* /*track*/) {}
    virtual void SyncVelPlus(CTrack* /*track*/) {}
    virtual void SyncVolume(CTrack* /*track*/) {}
    virtual void SyncPan(CTrack* /*track*/) {}
    virtual bool GetUseAuxBus(CTrack* /*track*/, int /*bus*/) const { return false; }
    virtual bool SetUseAuxBus(CTrack* /*track*/, int /*bus*/, bool /*use*/) { return false; }

    // Makes ready what the audio engine mixes the song's audio document by besides its tracks'
    // stored values (the mix automation of its controllers), from the song as it is now: before a
    // play or a mix of the song, with or without an engine. False when it could not be built.
    virtual bool PrepareMix() { return true; }

    // Effects of the audio engine; none until the engine has them.
    virtual bool GetFxInsert(CTrack* /*track*/, void** insert, void** chain, bool /*create*/)
    {
        if (insert)
            *insert = nullptr;
        if (chain)
            *chain = nullptr;
        return false;
    }
    virtual bool GetFxLoop(int /*index*/, void** loop, void** chain)
    {
        if (loop)
            *loop = nullptr;
        if (chain)
            *chain = nullptr;
        return false;
    }
    virtual bool GetFxMaster(int /*index*/, void** master, void** chain)
    {
        if (master)
            *master = nullptr;
        if (chain)
            *chain = nullptr;
        return false;
    }

private:
    CSeq* m_song;
    // The link keeps what its engine leaves behind alive for the song; the other threads read it
    // through the plain pointer.
    std::shared_ptr<ISeqEngineLink> m_engine;
    std::atomic<ISeqEngineLink*> m_engineNow{nullptr};
    int m_refillHolds = 0;
    bool m_refillPending = false;
};
