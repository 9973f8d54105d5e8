/*
 * Mirrors a growing take by repeated reads: each Follow drops the unsettled tail of the list and
 * appends it afresh from the cursor.
 */
#include "views/timeline/RecordedNotes.h"

#include "views/base/ViewTransport.h"

void CRecordedNotes::Clear()
{
    m_take = nullptr;
    m_cursor = 0;
    m_settled = m_firstChanged = 0;
    m_notes.clear();
}

bool CRecordedNotes::Follow(CSeq* song, int track)
{
    IPlayTransport& transport = SongTransport(song);
    if (!song || !transport.IsRecording() || !transport.ReadRecordingTake(song, m_cursor, m_read) ||
        (track >= 0 && m_read.track != track)) {
        Clear();
        return false;
    }
    // That read began at the old take's cursor, so unless the cursor was 0 the new take is read
    // again from the start. Clear resets the cursor, hence the test before it.
    if (m_read.take != m_take) {
        // Another take (a loop pass, or the first read): start again from its first event.
        const bool fromStart = m_cursor == 0;
        Clear();
        m_take = m_read.take;
        if (!fromStart && (!transport.ReadRecordingTake(song, 0, m_read) || m_read.take != m_take)) {
            Clear();
            return false;
        }
    }
    m_track = m_read.track;
    m_notes.resize(m_settled);
    m_firstChanged = m_settled;
    for (const SRecordedEvent& r : m_read.events) {
        const bool sustain = m_keepSustain && r.event.GetType() == CEvent::Control && r.event.GetData1() == 64;
        if (r.event.GetType() != CEvent::Note && !sustain)
            continue;
        const int duration = sustain ? 0 : r.event.GetDuration();
        m_notes.push_back({r.event.GetTime(), r.event.GetKey(), duration,
                           !sustain && duration == SRecordedEvent::kHeldDuration, r.event});
        // With events 0 to 2 all notes and settled at 2, two notes stay and the third is read
        // again next time.
        if (r.index < m_read.settled)
            m_settled = m_notes.size();
    }
    m_cursor = m_read.settled;
    return true;
}
