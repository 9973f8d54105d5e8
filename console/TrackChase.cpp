/*
 * Finds the controller values in force at a moment by scanning one track's events backwards, so
 * the first match met is the latest. Chase and ChaseEach share m_lastIndex and m_lastTime: each
 * call reads from the current position down to the mark the last call left, then moves the mark. A
 * value reported once is therefore not found again until the scan restarts, and mixing both
 * methods on one object makes each skip what the other passed.
 */
#include "console/TrackChase.h"

#include "song/Event.h"
#include "song/SongIterator.h"
#include "song/Track.h"

#include <new>

CTrackChase::CTrackChase() = default;
CTrackChase::~CTrackChase() = default;

void CTrackChase::Reset(CTrack* track)
{
    // The iterator is built over m_oneTrack, so it goes before the dictionary is emptied.
    m_iterator.reset();
    m_oneTrack.RemoveAll();
    m_track = track;
    if (!track)
        return;
    m_oneTrack.SetAt(track->GetNumber(), track);
    // A failed allocation leaves no iterator, which the methods below treat as a track without
    // events.
    m_iterator.reset(new (std::nothrow) CSongIterator(m_oneTrack));
    if (m_iterator)
        m_iterator->SeekTime(0);
}

SChaseValues CTrackChase::Chase(int32_t now, bool force)
{
    SChaseValues v;
    int i = m_iterator ? m_iterator->IndexAfterTime(now) : 0;
    bool wentBack = now < m_lastTime;
    if (wentBack)
        m_lastIndex = 0;
    if (i != m_lastIndex || wentBack || force) {
        int found = 0;
        // With the mark at 10 and 14 events up to now, indexes 13 down to 10 are read. Without an
        // iterator i is 0, so k starts at -1 and the iterator is not touched.
        for (int k = i - 1; k >= m_lastIndex && found < 4; --k) {
            const CEvent* e = m_iterator->PeekEventAt(k, nullptr);
            if (!e || e->GetType() != CEvent::Control)
                continue;
            int* slot = nullptr;
            switch (e->GetParamNumber()) {
            case 7: slot = &v.volume; break;
            case 10: slot = &v.pan; break;
            case 91: slot = &v.reverb; break;
            case 93: slot = &v.chorus; break;
            default: break;
            }
            if (slot && *slot == -1) {
                *slot = e->GetParamValue();
                ++found;
            }
        }
        // Scanned from the first event: the track's own settings stand before any controller.
        if (m_lastIndex == 0 && m_track) {
            // Reverb and chorus take nothing from the track here and stay -1 unless forced.
            if (v.volume == -1)
                v.volume = m_track->GetVolume();
            if (v.pan == -1)
                v.pan = m_track->GetPan();
        }
        if (force) {
            if (v.volume == -1)
                v.volume = 127;
            if (v.pan == -1)
                v.pan = 64;
            if (v.chorus == -1)
                v.chorus = 0;
            if (v.reverb == -1)
                v.reverb = 0;
        }
    }
    m_lastIndex = i;
    m_lastTime = now;
    return v;
}

bool CTrackChase::ChaseEach(int32_t now, bool force, bool fromStart, const SWanted* wanted, int* values, int count)
{
    for (int w = 0; w < count; ++w)
        values[w] = -1;
    int i = m_iterator ? m_iterator->IndexAfterTime(now) : 0;
    bool wentBack = now < m_lastTime;
    if (wentBack || fromStart)
        m_lastIndex = 0;
    bool walked = false;
    if (i != m_lastIndex || wentBack || fromStart || force) {
        walked = true;
        int found = 0;
        for (int k = i - 1; k >= m_lastIndex && found < count; --k) {
            const CEvent* e = m_iterator->PeekEventAt(k, nullptr);
            if (!e || e->GetType() != CEvent::Control)
                continue;
            for (int w = 0; w < count; ++w) {
                // No break after a match: one event can fill several entries, as {7, -1} and {7,
                // 0} both take a controller 7 on channel 0.
                if (values[w] != -1 || e->GetParamNumber() != wanted[w].controller ||
                    (wanted[w].channel != -1 && e->GetChannel() != wanted[w].channel))
                    continue;
                values[w] = e->GetParamValue();
                ++found;
            }
        }
    }
    m_lastIndex = i;
    m_lastTime = now;
    return walked;
}

bool CTrackChase::HasControllerBefore(int32_t time, int number)
{
    if (!m_iterator)
        return false;
    int end = m_iterator->IndexAfterTime(time);
    // The mark stays where it is, so a later chase still reports the event found here.
    for (int k = end - 1; k >= m_lastIndex; --k) {
        const CEvent* e = m_iterator->PeekEventAt(k, nullptr);
        if (e && e->GetType() == CEvent::Control && e->GetParamNumber() == number)
            return true;
    }
    return false;
}
