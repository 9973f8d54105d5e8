// A clock source: how playback is clocked and what the engine does at seek, start, each pump,
// stop and recording. The engine makes its clock sources at open with its core and play state,
// and picks one by the song's clock; the play thread pumps it.
#pragma once

#include "engine/OutputBlocks.h"
#include "platform/sys/ThreadSafety.h"

#include <cstdint>

class ISeqCore;
struct CEnginePlayState;

class CTimerManager {
public:
    CTimerManager(ISeqCore& core, const CEnginePlayState& play, COutputBlocks& blocks)
        : m_core(core), m_play(play), m_blocks(blocks) {}
    virtual ~CTimerManager() = default;
    CTimerManager(const CTimerManager&) = delete;
    CTimerManager& operator=(const CTimerManager&) = delete;

    virtual bool WaitsForExternalMaster() const = 0;
    virtual bool CanLoop() const = 0;
    virtual bool CanCountIn() const = 0;
    virtual bool HasMetronome() const = 0;
    virtual bool SendsSongPositionAfterChase() const = 0;
    virtual bool EndReached() = 0;
    // Selects the clock in the core; false when the shared blocks cannot be had.
    virtual bool Prepare() = 0;
    virtual void Release() {}
    // The steps that fill the output blocks: the caller holds their fill lock (FillLock).
    virtual void Seek(int32_t tick) REQUIRES(FillLock());
    virtual void Start(int32_t tick) REQUIRES(FillLock()) = 0;
    // Keeps the output blocks filled; false when playback must stop.
    virtual bool Pump() REQUIRES(FillLock());
    virtual void Stop() REQUIRES(FillLock());
    CMutex& FillLock() const RETURN_CAPABILITY(m_blocks.FillLock()) { return m_blocks.FillLock(); }
    virtual bool RecordingStarted(bool /*playing*/) { return true; }
    virtual bool RecordingStopped(bool /*playing*/) { return true; }
    virtual void SetTempoRatio(int /*ratio*/) {}

    bool IsPositioned() const { return m_positioned; }
    bool IsAudioActive() const { return m_audioActive; }

protected:
    bool CommonPrepare();
    void CommonStop() REQUIRES(FillLock());
    void SetAudioActive(bool on);

    ISeqCore& m_core;
    const CEnginePlayState& m_play;
    COutputBlocks& m_blocks;
    bool m_positioned = false;
    bool m_audioActive = false;
    bool m_videoActive = false;
    bool m_loopBackArmed = false;
};
