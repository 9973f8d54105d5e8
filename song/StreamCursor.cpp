// The patch cursor scans only the events passed since its last time; going back rescans.
#include "song/StreamCursor.h"

#include "song/Event.h"
#include "song/SongIterator.h"
#include "song/Track.h"

void CStreamCursor::Update(const CTrack& track, CSongIterator& iterator, int32_t time)
{
    if (iterator.GetCount() == 0) {
        m_bank = track.GetBank();
        m_patch = track.GetPatch();
        return;
    }
    if (m_resetNeeded) {
        m_scannedUpTo = 0;
        m_found = false;
        m_bank = m_patch = -1;
        m_resetNeeded = false;
    } else if (time == m_time) {
        return;
    } else if (time < m_time) {
        m_scannedUpTo = 0;
        m_found = false;
    }
    // Going back with m_found cleared makes the track's own values apply when no patch event
    // precedes the new time.
    m_time = time;
    int i = iterator.IndexAfterTime(time);
    if (i >= iterator.GetCount())
        i = iterator.GetCount() - 1;
    int from = m_scannedUpTo;
    m_scannedUpTo = i;
    // The latest patch wins, so the scan runs backwards. The event at i may lie after time and be
    // passed over, so the next scan includes that index again. If nothing new is found, an earlier
    // found patch stays in force.
    for (int k = i; k >= from; --k) {
        int32_t at = 0;
        const CEvent* event = iterator.PeekEventAt(k, &at);
        if (event && event->GetType() == CEvent::Patch && at <= time) {
            m_bank = event->GetBank();
            m_patch = event->GetPatch();
            m_found = true;
            return;
        }
    }
    if (!m_found) {
        m_bank = track.GetBank();
        m_patch = track.GetPatch();
    }
}
