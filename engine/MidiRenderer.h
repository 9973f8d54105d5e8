// Turns the play song's clips into output-block entries: events a window ahead of the block go
// into per-track queues, through each track's MIDI-effect chain, and are merged in time order with
// the tempo and meter changes. Also the echo path of live input through one track's chain, the
// plug-ins' start, loop and stop notices, and the searchback at a seek.
// Threads: the play thread renders under RenderLock(), the input thread runs live input under
// LiveInputLock(), the user-interface thread starts, stops and seeks under RenderLock().
// Lock order of the play path, outermost first: the play and input threads' pass locks and the
// play thread's pump lock (EngineThread.h), the output blocks' fill lock (OutputBlocks.h),
// LiveInputLock(), RenderLock(), the play-stream list's (take) lock, the core's port lock. A thread
// holding one never takes an earlier one; the song's track guard takes LiveInputLock() and
// RenderLock(), so no track is made or destroyed under the take lock.
#pragma once

#include "engine/PlayStreamList.h"
#include "engine/core/SeqCore.h"
#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class CMidiDataQueue;
class CMidiEventQueue;
class CMidiFxChain;
class CMidiPorts;
class CSeq;
class CStream;
class CTrack;
struct MfxEvent;
struct SeqOutputBlock;

class CDeferredEvents;
class ISeqCore;
struct CEnginePlayState;

class CMidiRenderer {
public:
    // Renders the engine's play song from its play-stream list to its ports; events the core
    // cannot play go to its deferred events.
    CMidiRenderer(const CEnginePlayState& play, CPlayStreamList& streams, CDeferredEvents& deferred,
                  const CMidiPorts& ports)
        : m_play(play), m_streams(streams), m_deferred(deferred), m_ports(ports) {}
    CMidiRenderer(const CMidiRenderer&) = delete;
    CMidiRenderer& operator=(const CMidiRenderer&) = delete;

    // The engine's core while it is open (null at close).
    void SetCore(ISeqCore* core);
    // Guards the queues against the live-input path and the idle step (the output blocks' render
    // lock).
    CCritSec& RenderLock() RETURN_CAPABILITY(m_renderLock) { return m_renderLock; }
    // Held while live input runs through the live track's chain (it looks the track up): taken
    // first, before the render lock, by whoever adds tracks to the play song while it plays.
    CCritSec& LiveInputLock() RETURN_CAPABILITY(m_lock) { return m_lock; }

    void SetSong(CSeq* song) REQUIRES(m_renderLock) { m_song = song; }
    CSeq* GetSong() const REQUIRES(m_renderLock) { return m_song; }
    void FreeQueues() REQUIRES(m_renderLock);
    void ClearQueues() REQUIRES(m_renderLock);
    bool EnsureTrackQueues(int track, CMidiEventQueue** fill, CMidiEventQueue** rendered) REQUIRES(m_renderLock);
    // The listed clips from the first unfinished one into their tracks' queues, for the window;
    // takes the play-stream list's lock (after the render lock).
    void RenderClips(int32_t start, int32_t end) REQUIRES(m_renderLock);
    void RunEffects(int32_t start, int32_t end) REQUIRES(m_renderLock);
    void WriteBlock(SeqOutputBlock* block) REQUIRES(m_renderLock);
    void OnPlayStart(int32_t tick) REQUIRES(m_renderLock);
    void OnPlayLoop(int32_t from, int32_t thru) REQUIRES(m_renderLock);
    void OnPlayStop(int32_t tick) REQUIRES(m_renderLock);
    bool AllQueuesEmpty() const REQUIRES(m_renderLock);
    // True when every queue is empty and the last entry written (with its note length) lies
    // before the tick.
    bool IsPlayedOut(int32_t tick) const;
    void SetLiveTrack(int track);
    // Live input through the live track's chain to the core; at most 4096 messages per call.
    void RunLiveInput(const std::vector<std::pair<int32_t, uint32_t>>& input, int32_t earliest);
    // Sends what is in force at the tick on every listed clip's port and channel.
    void RunSearchback(int32_t tick);
    // The chain of a track that plays on a MIDI port and has plug-ins; null otherwise.
    static CMidiFxChain* GetActiveChain(CSeq* song, const CTrack* track);

private:
    enum ENotify { notifyStart, notifyLoop, notifyStop };
    struct Queues {
        CMidiEventQueue* fill;
        CMidiEventQueue* rendered;
    };
    void NotifyFilters(ENotify what, int32_t a, int32_t b) REQUIRES(m_renderLock);
    // True when the clip has nothing left after the window.
    bool RenderClip(CStream* clip, int32_t start, int32_t end) REQUIRES(m_renderLock, m_streams.Lock());
    // Writes one record; false when the block has no room for it (nothing written then).
    bool WriteRecord(SeqOutputBlock* block, const CTrack& track, const MfxEvent& r, int32_t tick)
        REQUIRES(m_renderLock);

    std::atomic<ISeqCore*> m_core{nullptr};
    const CEnginePlayState& m_play;
    CPlayStreamList& m_streams;
    CDeferredEvents& m_deferred;
    const CMidiPorts& m_ports;
    // The live-input lock: live input's track look-up and the core it sends to.
    CCritSec m_lock ACQUIRED_BEFORE(m_renderLock);
    // The render lock: the song rendered, the queues and the tempo and meter positions. The fill
    // adds a track's queues on the play thread while the idle step's end check walks them.
    CCritSec m_renderLock ACQUIRED_BEFORE(m_streams.Lock());
    CSeq* m_song GUARDED_BY(m_renderLock) = nullptr;
    std::map<int, Queues> m_queues GUARDED_BY(m_renderLock);
    int m_tempoIndex GUARDED_BY(m_renderLock) = 0;
    int m_meterIndex GUARDED_BY(m_renderLock) = 0;
    int m_liveTrack GUARDED_BY(m_lock) = -1;
    // Live input's entries on their way to the core: kept so that a call allocates nothing once
    // it has grown, emptied on every call.
    std::vector<SeqBlockEntry> m_liveEntries GUARDED_BY(m_lock);
    std::atomic<int64_t> m_lastSound{0};
};
