// The clock source that runs on the core's own clock: it loops, counts in and follows the tempo
// ratio.
#pragma once

#include "engine/TimerManager.h"

class CInternalTimerManager final : public CTimerManager {
public:
    using CTimerManager::CTimerManager;
    bool WaitsForExternalMaster() const override { return false; }
    bool CanLoop() const override { return true; }
    bool CanCountIn() const override { return true; }
    bool HasMetronome() const override { return true; }
    bool SendsSongPositionAfterChase() const override { return true; }
    // Without audio or video taking part, the end is whenever the song's events are played.
    bool EndReached() override { return true; }
    bool Prepare() override;
    void Start(int32_t tick) override REQUIRES(FillLock());
    void Stop() override REQUIRES(FillLock());
    void SetTempoRatio(int ratio) override;
};
