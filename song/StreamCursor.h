// CStreamCursor: the bank and patch in force on a track at a time, updated incrementally.
#pragma once

#include <cstdint>

class CSongIterator;
class CTrack;

class CStreamCursor {
public:
    // Brings bank and patch to the values in force at the time; the iterator walks only that track.
    void Update(const CTrack& track, CSongIterator& iterator, int32_t time);
    int GetBank() const { return m_bank; }
    int GetPatch() const { return m_patch; }
    void Reset() { m_resetNeeded = true; }

private:
    bool m_resetNeeded = true;
    bool m_found = false;
    int m_scannedUpTo = 0;
    int32_t m_time = 0;
    int m_bank = -1;
    int m_patch = -1;
};
