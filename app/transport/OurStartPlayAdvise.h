// The progress of a starting playback on the status line: the count-in beat, the wait for MIDI
// sync or SMPTE/MTC and the chase position, in the cancel mode; Escape, Enter or Space cancels.
#pragma once

#include "engine/SeqStartPlayAdvise.h"

#include <cstdint>

class COurStartPlayAdvise : public ISeqStartPlayAdvise {
public:
    // smpteFormat: the SMPTE format of the active song's tempo map (for the waiting text).
    COurStartPlayAdvise(int smpteFormat, bool foregroundForSmpte);
    // Leaves the cancel mode when it is active.
    ~COurStartPlayAdvise() override;

    int OnCountIn(int beat) override;
    int OnWaitForMidiSync() override;
    int OnWaitForSmpte(int smpteFormat) override;
    int OnSmptePosition(int hours, int minutes, int seconds, int frames) override;
    int OnIdle() override;

private:
    int32_t m_lastCountInBeat = -1;
    int32_t m_lastChaseFrame = -1;
    char m_chaseFormat[128];
    int32_t m_foregroundForSmpte;
    int m_smpteFormat;
};
