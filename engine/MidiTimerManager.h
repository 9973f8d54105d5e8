// The clock source that follows an outside MIDI clock: start, continue, song position pointer
// and the pace of the clocks come from the master; it neither loops nor counts in.
#pragma once

#include "engine/TimerManager.h"

class CMidiTimerManager final : public CTimerManager {
public:
    using CTimerManager::CTimerManager;
    bool WaitsForExternalMaster() const override { return true; }
    bool CanLoop() const override { return false; }
    bool CanCountIn() const override { return false; }
    bool HasMetronome() const override { return true; }
    bool SendsSongPositionAfterChase() const override { return false; }
    // The master sent stop.
    bool EndReached() override;
    bool Prepare() override;
    void Start(int32_t tick) override REQUIRES(FillLock());
    void Stop() override REQUIRES(FillLock());
};
