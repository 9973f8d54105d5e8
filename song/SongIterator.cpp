// Merging the clips' sorted events: one cursor per clip, the earliest next event selected.
#include "song/SongIterator.h"

#include <algorithm>
#include <new>

#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

// Merges the events of many sorted clips by keeping, per clip, the index and absolute time of its
// next event and selecting the clip with the smallest time. The running index equals the sum of
// the cursors' indices, so a step either way moves one cursor and the index together. Rebuild only
// lists the clips and counts events; Position must follow to fill the times and the selection.
// SeekTime does both, and the other calls work on the clips it listed.
void CSongIterator::Rebuild()
{
    m_cursors.reset();
    m_nextTimes.reset();
    m_clipCount = 0;
    m_total = 0;
    int clips = 0;
    for (int t = 0; t < m_tracks.GetCount(); ++t)
        clips += m_tracks.GetValueAt(t)->GetStreams().GetCount();
    if (clips == 0)
        return;
    m_cursors.reset(new (std::nothrow) Cursor[static_cast<size_t>(clips)]);
    m_nextTimes.reset(new (std::nothrow) int32_t[static_cast<size_t>(clips)]);
    // When either array cannot be allocated both are dropped and the counts stay 0, so the song
    // then reads as having no events.
    if (!m_cursors || !m_nextTimes) {
        m_cursors.reset();
        m_nextTimes.reset();
        return;
    }
    int n = 0;
    for (int t = 0; t < m_tracks.GetCount(); ++t) {
        const CWArray<CStream*>& streams = m_tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < streams.GetCount(); ++c) {
            m_cursors[n] = {streams.GetAt(c), 0};
            m_total += streams.GetAt(c)->GetEventCount();
            ++n;
        }
    }
    m_clipCount = n;
}

int32_t CSongIterator::NextTimeOf(int entry) const
{
    // The time keeps this end value when the clip has no event left at its cursor.
    int32_t time = AtEnd;
    m_cursors[entry].clip->GetEventPtr(m_cursors[entry].next, &time);
    return time;
}

void CSongIterator::SelectNext()
{
    // Two plain passes (the smallest time, then its first clip) vectorise well over many clips.
    const int32_t* times = m_nextTimes.get();
    int32_t bestTime = AtEnd;
    for (int i = 0; i < m_clipCount; ++i)
        bestTime = std::min(bestTime, times[i]);
    // On equal times the lowest clip wins, and StepBack depends on that order.
    int best = -1;
    if (bestTime != AtEnd)
        for (int i = 0; i < m_clipCount; ++i)
            if (times[i] == bestTime) {
                best = i;
                break;
            }
    m_selected = best;
    if (best < 0)
        m_position = m_total;
}

void CSongIterator::Position(int32_t time)
{
    m_position = 0;
    for (int i = m_clipCount - 1; i >= 0; --i) {
        m_cursors[i].next = m_cursors[i].clip->FindTime(time);
        m_nextTimes[i] = NextTimeOf(i);
        // Each cursor counts its clip's events before the time: with 3 in one clip and 2 in
        // another, the index is 5.
        m_position += m_cursors[i].next;
    }
    SelectNext();
}

int CSongIterator::SeekTime(int32_t time)
{
    Rebuild();
    Position(time);
    return m_position;
}

int CSongIterator::Reseek(int32_t time)
{
    // Events may have been added or removed: recount, keeping the clips.
    m_total = 0;
    for (int i = 0; i < m_clipCount; ++i)
        m_total += m_cursors[i].clip->GetEventCount();
    Position(time);
    return m_position;
}

// With events at 0, 480, 480 and 960, a call for 480 lands on index 1, steps over both and returns
// 3.
int CSongIterator::IndexAfterTime(int32_t time)
{
    Reseek(time);
    while (m_selected >= 0 && m_nextTimes[m_selected] == time)
        StepForward();
    return m_position;
}

bool CSongIterator::StepForward()
{
    if (m_position >= m_total || m_selected < 0)
        return false;
    ++m_cursors[m_selected].next;
    m_nextTimes[m_selected] = NextTimeOf(m_selected);
    ++m_position;
    SelectNext();
    return true;
}

bool CSongIterator::StepBack()
{
    if (m_position <= 0)
        return false;
    int best = -1;
    int32_t bestTime = -1;
    for (int i = 0; i < m_clipCount; ++i) {
        if (m_cursors[i].next == 0)
            continue;
        int32_t time = 0;
        m_cursors[i].clip->GetEventPtr(m_cursors[i].next - 1, &time);
        // On equal times the last clip wins, the reverse of SelectNext: if clips 0 and 1 were read
        // in that order at 480, clip 1 is undone first.
        if (time >= bestTime) {
            bestTime = time;
            best = i;
        }
    }
    if (best < 0)
        return false;
    --m_position;
    --m_cursors[best].next;
    m_nextTimes[best] = bestTime;
    m_selected = best;
    return true;
}

bool CSongIterator::GetAt(int index, CStream** clip, int* indexInClip)
{
    if (index < 0 || index >= m_total)
        return false;
    // Asking for neighbouring indices costs one step each; a distant index is walked to event by
    // event, except 0, which repositions directly.
    if (index != m_position) {
        if (index == 0) {
            Position(0);
        } else {
            while (m_position < index && StepForward()) {
            }
            while (m_position > index && StepBack()) {
            }
        }
    }
    if (m_position != index || m_selected < 0)
        return false;
    if (clip)
        *clip = m_cursors[m_selected].clip;
    if (indexInClip)
        *indexInClip = m_cursors[m_selected].next;
    return true;
}

bool CSongIterator::GetEventAt(CEvent& out, int index)
{
    CStream* clip = nullptr;
    int i = 0;
    return GetAt(index, &clip, &i) && clip->GetEvent(out, i);
}

const CEvent* CSongIterator::PeekEventAt(int index, int32_t* absoluteTime)
{
    CStream* clip = nullptr;
    int i = 0;
    return GetAt(index, &clip, &i) ? clip->GetEventPtr(i, absoluteTime) : nullptr;
}
