// What a bar's time field last wrote, so that the idle update formats a time only when its text
// can have changed: the value, the time-display mode and the song position it names (its
// measure:beat:tick or its SMPTE frame), which a meter or tempo edit may move.
#pragma once

#include <cstdint>

class CFakeEdit;
class CSeq;

class CTimeFieldCache {
public:
    // Writes the time into the field as measure:beat:tick or SMPTE when anything it shows changed.
    // True when the text was written.
    bool Show(CFakeEdit* field, CSeq* song, int32_t value);

private:
    int32_t m_value = -1;
    int m_mode = 0;  // 0 measure:beat:tick, 1 SMPTE
    const CSeq* m_song = nullptr;
    int m_place[3] = {};
};
