// The two output blocks shared with the sequencer core and how they are filled: while the core
// plays one, the next stretch of song time ("PumpDataMsec" of it) is rendered into the other.
// Seek blocks rebuild the play-stream list and rendering state; loop-restart blocks start again
// at the loop's from tick.
// Threads: one thread fills at a time, holding the fill lock (the play thread's pump, or a caller
// that seeks, starts, stops or pumps by hand); the rendering state it shares is under the
// renderer's and the play-stream list's locks.
#pragma once

#include "platform/sys/CritSec.h"

#include <cstdint>

class CEngineThreads;
class CMidiPorts;
class CMidiRenderer;
class CSeq;
class CPlayStreamList;
class ISeqCore;
struct CEnginePlayState;
struct SeqOutputBlock;
struct SeqPlayControl;

class COutputBlocks {
public:
    // The blocks are filled for the engine's play song from its play-stream list by its renderer;
    // what the core does not play goes to the engine's ports at once.
    COutputBlocks(const CEnginePlayState& play, CMidiRenderer& renderer, CPlayStreamList& streams,
                  const CMidiPorts& ports)
        : m_play(play), m_renderer(renderer), m_streams(streams), m_ports(ports) {}
    COutputBlocks(const COutputBlocks&) = delete;
    COutputBlocks& operator=(const COutputBlocks&) = delete;

    // Maps the play control block and both output blocks of the engine's core (once per core); each
    // block holds the stretch of time the engine's threads' "PumpDataMsec" gives.
    bool Attach(ISeqCore& core, CEngineThreads& threads) REQUIRES(m_fillLock);
    bool IsAttached() const { return m_control != nullptr; }
    void Detach() REQUIRES(m_fillLock);
    // Held by the one thread that fills: the clock sources' steps that fill need it.
    CMutex& FillLock() const RETURN_CAPABILITY(m_fillLock) { return m_fillLock; }
    // The engine's threads while attached (null otherwise): the song model's requests for input
    // pulses reach the running input thread through them.
    CEngineThreads* GetThreads() const { return m_threads; }
    SeqPlayControl* GetControl() const { return m_control; }
    SeqOutputBlock* GetBlockA() const REQUIRES(m_fillLock) { return m_a; }
    SeqOutputBlock* GetBlockB() const REQUIRES(m_fillLock) { return m_b; }

    // The seek step of every clock source: block A filled from the tick as a seek block.
    void SeekFill(int32_t tick) REQUIRES(m_fillLock);
    // Ready flags and selector cleared (stop).
    void ResetBlocks() REQUIRES(m_fillLock);
    void FillOutputBlock(SeqOutputBlock* block, int32_t from, bool seek, bool loopRestart) REQUIRES(m_fillLock);
    void RenderOutputBlock(SeqOutputBlock* block) REQUIRES(m_fillLock);
    // The pump's refill; false when the control block's stop flag is set.
    bool RefillOutputBlocks() REQUIRES(m_fillLock);
    // At a start from tick 0: the controllers at tick 0 of clips on audio-port tracks.
    void SendControllersAtZero() REQUIRES(m_fillLock);

    int32_t GetPlayTick() const;
    void SetStopFlag(bool stop);
    // Guards the renderer's queues (and the recorder's change of record track).
    CCritSec& RenderLock();
    // True when the play song's loop is active with a clock source that can loop.
    bool IsLoopActive() const;

private:
    CSeq* PlaySong() const;
    bool Playing() const;

    const CEnginePlayState& m_play;
    CMidiRenderer& m_renderer;
    CPlayStreamList& m_streams;
    const CMidiPorts& m_ports;
    mutable CMutex m_fillLock;
    // Set from Attach to Detach (the user-interface thread, holding the fill lock): the play song
    // is filled for only while attached. The fill reads them under the lock, that thread's getters
    // without it.
    bool m_attached = false;
    CEngineThreads* m_threads = nullptr;
    ISeqCore* m_mappedCore = nullptr;
    SeqPlayControl* m_control = nullptr;
    SeqOutputBlock* m_a GUARDED_BY(m_fillLock) = nullptr;
    SeqOutputBlock* m_b GUARDED_BY(m_fillLock) = nullptr;
    // Where the last rendering window ended: a block cut short for want of room must not render
    // the same stretch of the clips twice.
    int32_t m_renderedEnd GUARDED_BY(m_fillLock) = 0;
};
