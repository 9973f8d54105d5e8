// The notes of the take being recorded into one track, followed while they arrive. What a read
// found settled is kept; the next read starts at the first note that was still held, so a long
// recording is copied once, not at every Now step.
#pragma once

#include "song/RecordingSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSeq;

class CRecordedNotes {
public:
    struct SNote {
        int32_t time = 0;
        int key = 0;
        int duration = 0;
        bool held = false;   // its note-off has not come yet
        CEvent event;        // the event itself, at its absolute time
    };

    // Reads on in the take being recorded into the song's track of that number (-1: whichever
    // track the take joins). False when none is (the notes are then dropped); `FirstChanged` says
    // where the notes this read found begin.
    bool Follow(CSeq* song, int track);
    void Clear();
    // Sustain pedal events (controller 64) are kept among the notes too, for the views that draw
    // them; off at first.
    void KeepSustain(bool keep) { m_keepSustain = keep; }
    // The track the take joins, -1 while none is followed.
    int GetTrack() const { return m_take ? m_track : -1; }
    const std::vector<SNote>& Notes() const { return m_notes; }
    size_t FirstChanged() const { return m_firstChanged; }
    bool IsFollowing() const { return m_take != nullptr; }

private:
    SRecordingSnapshot m_read;
    const void* m_take = nullptr;
    int m_track = -1;
    bool m_keepSustain = false;
    int m_cursor = 0;        // the take's index the next read starts at
    size_t m_settled = 0;    // notes in m_notes that came before the cursor
    size_t m_firstChanged = 0;
    std::vector<SNote> m_notes;
};
