/*
 * Walks the events of all clips of all tracks as one list in time order, without building that
 * list. Each clip has its own position, and the current row is the earliest event among those
 * positions. Rebuild collects the clips and applies the filter, a seek then sets the positions,
 * and Next and Prev move one clip at a time. Row look-ups move this shared cursor, so reading
 * neighbouring rows is cheap and far ones cost a search.
 */
#include "views/eventlist/EventListCursor.h"

#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

bool CEventListCursor::StreamPos::AtEnd() const
{
    return index >= clip->GetEventCount();
}

// A rank counts shown events, an index counts all events of the clip. A rank past the end gives
// the event count, which is what AtEnd tests for.
int CEventListCursor::StreamPos::IndexOfRank(int r) const
{
    if (filtered)
        return r < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(r)] : clip->GetEventCount();
    return std::min(r, clip->GetEventCount());
}

bool CEventListCursor::StreamPos::SeekFirst()
{
    rank = 0;
    index = IndexOfRank(0);
    return !AtEnd();
}

int CEventListCursor::StreamPos::CountBefore(int32_t time)
{
    int first = clip->FindTime(time);
    // If the clip shows indexes 1, 4 and 6 and the time falls at index 5, two shown events lie
    // before it: the rank is 2 and the index becomes 6.
    if (filtered)
        rank = static_cast<int>(std::lower_bound(shown.begin(), shown.end(), first) - shown.begin());
    else
        rank = first;
    index = IndexOfRank(rank);
    return rank;
}

bool CEventListCursor::StreamPos::StepForward()
{
    if (AtEnd())
        return false;
    index = IndexOfRank(++rank);
    return true;
}

bool CEventListCursor::StreamPos::StepBack()
{
    if (rank <= 0)
        return false;
    index = IndexOfRank(--rank);
    return true;
}

int CEventListCursor::StreamPos::CountShown() const
{
    return filtered ? static_cast<int>(shown.size()) : clip->GetEventCount();
}

int32_t CEventListCursor::StreamPos::HeadTime() const
{
    int32_t time = 0;
    clip->GetEventPtr(index, &time);
    return time;
}

int32_t CEventListCursor::StreamPos::PreviousTime() const
{
    int32_t time = 0;
    clip->GetEventPtr(IndexOfRank(rank - 1), &time);
    return time;
}

CEventListCursor::CEventListCursor(const CDict<int, CTrack*>* tracks) : m_tracks(tracks) {}

// Afterwards there is no current event until SeekTime runs, which is why RebuildAndSeek joins the
// two. It has to run again when tracks, clips or hidden kinds change, as the positions hold clip
// pointers and lists of indexes.
void CEventListCursor::Rebuild()
{
    m_positions.clear();
    m_current = -1;
    m_position = 0;
    m_total = 0;
    if (!m_tracks)
        return;
    const bool filtering = m_hidden.GetCount() > 0;
    for (int t = 0; t < m_tracks->GetCount(); ++t) {
        CTrack* track = m_tracks->GetValueAt(t);
        if (!track)
            continue;
        const CWArray<CStream*>& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            StreamPos pos;
            pos.clip = clips.GetAt(c);
            if (!pos.clip)
                continue;
            pos.filtered = filtering;
            if (filtering) {
                const int n = pos.clip->GetEventCount();
                for (int i = 0; i < n; ++i)
                    if (IsShown(pos.clip->GetEventPtr(i, nullptr)->GetType()))
                        pos.shown.push_back(i);
            }
            pos.SeekFirst();
            m_total += pos.CountShown();
            m_positions.push_back(std::move(pos));
        }
    }
}

// Goes backwards and accepts equal times, so among events of the same tick the first clip wins.
// Prev relies on this order.
int CEventListCursor::PickEarliest() const
{
    int best = -1;
    int32_t bestTime = 0;
    for (int i = static_cast<int>(m_positions.size()) - 1; i >= 0; --i) {
        const StreamPos& pos = m_positions[static_cast<size_t>(i)];
        if (pos.AtEnd())
            continue;
        int32_t time = pos.HeadTime();
        if (best < 0 || time <= bestTime) {
            best = i;
            bestTime = time;
        }
    }
    return best;
}

// The row is the sum of the shown events before the time in every clip. With 3 in one clip and 5
// in another the position is 8.
int CEventListCursor::SeekTime(int32_t time)
{
    m_position = 0;
    for (int i = static_cast<int>(m_positions.size()) - 1; i >= 0; --i)
        m_position += m_positions[static_cast<size_t>(i)].CountBefore(time);
    m_current = PickEarliest();
    if (m_current < 0)
        m_position = m_total;
    return m_position;
}

int CEventListCursor::RebuildAndSeek(int32_t time)
{
    Rebuild();
    return SeekTime(time);
}

bool CEventListCursor::Next()
{
    if (m_position >= m_total || m_current < 0)
        return false;
    m_positions[static_cast<size_t>(m_current)].StepForward();
    ++m_position;
    // Stepping past the last event still succeeds and leaves the cursor at m_total with no current
    // event.
    m_current = m_position < m_total ? PickEarliest() : -1;
    return true;
}

// The mirror of PickEarliest: it takes the latest preceding event and, on equal times, the last
// clip, so that it undoes Next exactly. It does not need m_current and therefore also works from
// the end.
bool CEventListCursor::Prev()
{
    if (m_position <= 0)
        return false;
    int best = -1;
    int32_t bestTime = 0;
    for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
        const StreamPos& pos = m_positions[static_cast<size_t>(i)];
        if (!pos.HasShownBefore())
            continue;
        int32_t time = pos.PreviousTime();
        if (best < 0 || time >= bestTime) {
            best = i;
            bestTime = time;
        }
    }
    if (best < 0)
        return false;
    --m_position;
    m_positions[static_cast<size_t>(best)].StepBack();
    m_current = best;
    return true;
}

int CEventListCursor::Seek(int row)
{
    if (row == m_position)
        return m_position;
    if (row <= 0)
        return SeekTime(INT32_MIN);
    // A far row (a thumb jump) is found by bisecting the time first: the last time whose seek
    // stays at or before the row, then single steps over the events of that tick.
    if (std::abs(row - m_position) > 64 && row < m_total) {
        int32_t lo = INT32_MIN / 2, hi = CEvent::MaxTime * 2;
        while (hi - lo > 1) {
            int32_t mid = lo + (hi - lo) / 2;
            if (SeekTime(mid) <= row)
                lo = mid;
            else
                hi = mid;
        }
        SeekTime(lo);
    }
    while (m_position < row)
        if (!Next())
            break;
    while (m_position > row)
        if (!Prev())
            break;
    return m_position;
}

bool CEventListCursor::GetCurrent(CStream** clip, int* index) const
{
    if (m_position >= m_total || m_current < 0)
        return false;
    const StreamPos& pos = m_positions[static_cast<size_t>(m_current)];
    if (clip)
        *clip = pos.clip;
    if (index)
        *index = pos.index;
    return true;
}

// A row beyond the end makes Seek stop short and return another number. A row equal to m_total is
// reached, but GetCurrent then refuses it.
bool CEventListCursor::GetAt(int row, CStream** clip, int* index)
{
    if (row < 0 || Seek(row) != row)
        return false;
    return GetCurrent(clip, index);
}

bool CEventListCursor::GetEventAt(int row, CEvent* out)
{
    CStream* clip = nullptr;
    int index = 0;
    if (!GetAt(row, &clip, &index))
        return false;
    return clip->GetEvent(*out, index);
}

const CEvent* CEventListCursor::GetEventPtrAt(int row, int32_t* time)
{
    CStream* clip = nullptr;
    int index = 0;
    if (!GetAt(row, &clip, &index))
        return nullptr;
    return clip->GetEventPtr(index, time);
}

// Gives the row of an event, or m_total if it is hidden or not found. The seek lands on the first
// event of the tick, and the steps after it go through those sharing the time until clip and index
// both match.
int CEventListCursor::FindEvent(CStream* clip, int index)
{
    int32_t time = 0;
    const CEvent* event = clip ? clip->GetEventPtr(index, &time) : nullptr;
    if (!event || !IsShown(event->GetType()))
        return m_total;
    SeekTime(time);
    for (;;) {
        CStream* c = nullptr;
        int i = 0;
        if (!GetCurrent(&c, &i))
            return m_total;
        if (c == clip && i == index)
            return m_position;
        int32_t at = 0;
        c->GetEventPtr(i, &at);
        if (at > time || !Next())
            return m_total;
    }
}

// Changes only the set of hidden kinds; the rows stay as they were until the next Rebuild.
void CEventListCursor::SetKindShown(CEvent::Type kind, bool show)
{
    if (show)
        m_hidden.Remove(kind);
    else if (!m_hidden.Contains(kind))
        m_hidden.Add(kind);
}
