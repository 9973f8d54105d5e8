// The clock source that follows outside SMPTE time code (MTC): it chases the master's position,
// starts on the chased frame and stays locked to it; with MMC on it drives the machine too.
#pragma once

#include "engine/TimerManager.h"

struct SeqSmpteClock;
class CMmcSender;
class CSeq;

class CSmpteTimerManager final : public CTimerManager {
public:
    CSmpteTimerManager(ISeqCore& core, const CEnginePlayState& play, COutputBlocks& blocks, CMmcSender& mmc)
        : CTimerManager(core, play, blocks), m_mmc(mmc) {}
    bool WaitsForExternalMaster() const override { return true; }
    bool CanLoop() const override { return false; }
    bool CanCountIn() const override { return false; }
    bool HasMetronome() const override { return true; }
    bool SendsSongPositionAfterChase() const override { return true; }
    // The time code stopped coming.
    bool EndReached() override;
    bool Prepare() override;
    void Start(int32_t tick) override REQUIRES(FillLock());
    void Stop() override REQUIRES(FillLock());

    // The core's record of the song's SMPTE format and offset.
    static SeqSmpteClock ClockRecord(const CSeq& song);

private:
    CMmcSender& m_mmc;
};
