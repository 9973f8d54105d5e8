// Markers: an exact-size array from the markers heap, kept sorted by effective time.
#include "song/MarkerList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "song/Seq.h"
#include "song/SeqHeap.h"
#include "song/TempoMap.h"

namespace {
size_t MarkerBytes(int count)
{
    return static_cast<size_t>(count) * sizeof(CMarker);
}
} // namespace

CMarkerList* CMarkerList::Create(CSeq* song)
{
    return new (std::nothrow) CMarkerList(song);
}

// The stored times are copied as they are, so locked markers take their ticks from the tempo map
// of the new song.
CMarkerList* CMarkerList::Clone(CSeq* song) const
{
    CMarkerList* copy = Create(song);
    if (!copy)
        return nullptr;
    if (!copy->SetCount(m_count)) {
        Destroy(copy);
        return nullptr;
    }
    for (int i = 0; i < m_count; ++i)
        copy->m_markers[i] = m_markers[i];
    copy->m_letter = m_letter;
    copy->m_number = m_number;
    return copy;
}

void CMarkerList::Destroy(CMarkerList* list)
{
    delete list;
}

CMarkerList::~CMarkerList()
{
    SetCount(0);
}

// Destroys the surplus markers or adds empty ones, and resizes the array to fit. When growing
// fails, the old array and count stay as they were.
bool CMarkerList::SetCount(int count)
{
    if (count < 0)
        count = 0;
    // Markers own only a name pointer, so the array can move as raw memory.
    for (int i = count; i < m_count; ++i)
        m_markers[i].~CMarker();
    if (count == 0) {
        SeqHeapFree(ESeqHeap::Markers, m_markers, MarkerBytes(m_count));
        m_markers = nullptr;
        m_count = 0;
        return true;
    }
    void* grown = SeqHeapRealloc(ESeqHeap::Markers, m_markers, MarkerBytes(m_count), MarkerBytes(count));
    if (!grown) {
        if (count < m_count) {
            // The dropped entries are gone already; keep the array as it is, just shorter in use.
            m_count = count;
            return true;
        }
        return false;
    }
    m_markers = static_cast<CMarker*>(grown);
    // m_count still holds the old count here, so only the added slots are constructed.
    for (int i = m_count; i < count; ++i)
        new (&m_markers[i]) CMarker;
    m_count = count;
    return true;
}

// Without resort the caller has to call Sort before the searches are used again, as they rely on
// the order. With it, the marker may end up at another index.
bool CMarkerList::SetEntry(int index, const CMarker& marker, bool resort)
{
    if (index < 0 || index >= m_count)
        return false;
    m_markers[index] = marker;
    if (resort)
        Sort();
    return true;
}

int32_t CMarkerList::GetTime(const CMarker& marker) const
{
    if (!marker.IsLocked())
        return marker.GetTime();
    const CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    if (!map)
        return marker.GetTime();
    // The tick nearest the frame, but one that gives this frame back where there is one: where a
    // frame lies halfway between two ticks, rounding both ways alike would move a locked marker
    // by a tick on every save and load.
    const int frames = marker.GetTime();
    const int nearest = map->FramesToTicks(frames, CTempoMap::roundNearest);
    if (map->TicksToFrames(nearest) == frames)
        return nearest;
    // The lower neighbour is tried first. The sum is done in 64 bits because nearest + 1 could
    // overflow an int32_t.
    for (int64_t t : {int64_t(nearest) - 1, int64_t(nearest) + 1})
        if (t >= 0 && t <= INT32_MAX && map->TicksToFrames(static_cast<int>(t)) == frames)
            return static_cast<int32_t>(t);
    return nearest;
}

// The counterpart of GetTime: takes ticks and stores frames for a locked marker. It does not
// re-sort, so callers that can change the order must do so.
void CMarkerList::SetTime(CMarker& marker, int32_t ticks) const
{
    const CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    marker.SetTime(marker.IsLocked() && map ? map->TicksToFrames(ticks) : ticks);
}

// Gives the last marker at or before ticks. With markers at 0, 480 and 960, tick 500 gives index
// 1. An empty list also gives 0, so callers must check the count before using the index.
int CMarkerList::IndexAtTick(int32_t ticks) const
{
    if (m_count == 0 || ticks >= GetTime(m_markers[m_count - 1]))
        return m_count ? m_count - 1 : 0;
    int lo = 0, hi = m_count - 1; // time(hi) > ticks
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (GetTime(m_markers[mid]) <= ticks)
            lo = mid;
        else
            hi = mid;
    }
    return lo; // 0 also when ticks lies before every marker
}

int CMarkerList::Find(const CMarker& marker) const
{
    int32_t t = GetTime(marker);
    // Starting from t - 1 makes sure that no marker at t is skipped, since IndexAtTick gives the
    // last of several at one tick. With markers at 0, 480 and 480, the search for 480 starts at
    // index 0.
    for (int i = t > 0 ? IndexAtTick(t - 1) : 0; i < m_count; ++i) {
        int32_t ti = GetTime(m_markers[i]);
        if (ti > t)
            break;
        if (m_markers[i] == marker)
            return i;
    }
    return -1;
}

bool CMarkerList::Insert(const CMarker& marker)
{
    // The copy comes first because marker may lie in this very array, which SetCount can move.
    CMarker copy(marker);
    // A name that is lost in copying means memory ran out.
    if (marker.GetName()[0] && !copy.GetName()[0])
        return false;
    int32_t t = GetTime(copy);
    int at = m_count;
    // Stops behind markers of equal time, so those keep the order in which they were inserted.
    while (at > 0 && GetTime(m_markers[at - 1]) > t)
        --at;
    if (!SetCount(m_count + 1))
        return false;
    CMarker& slot = m_markers[m_count - 1]; // a fresh empty marker
    slot.~CMarker();
    // The raw move hands each name pointer on to the next slot, so the slot at the insertion point
    // must be constructed anew, not assigned to. Inserting at index 2 of three markers makes
    // m_count 4 and moves 4 - 1 - 2 = 1 marker.
    std::memmove(static_cast<void*>(m_markers + at + 1), m_markers + at, MarkerBytes(m_count - 1 - at));
    new (&m_markers[at]) CMarker(std::move(copy));
    return true;
}

void CMarkerList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_markers[index].~CMarker();
    std::memmove(static_cast<void*>(m_markers + index), m_markers + index + 1, MarkerBytes(m_count - 1 - index));
    // After the move the last slot still holds the same name pointer as its neighbour. Overwriting
    // it with an empty marker keeps SetCount from freeing that name.
    new (&m_markers[m_count - 1]) CMarker;
    SetCount(m_count - 1);
}

void CMarkerList::Sort()
{
    // A stable sort keeps markers at the same tick in their present order.
    std::stable_sort(m_markers, m_markers + m_count,
                     [this](const CMarker& a, const CMarker& b) { return GetTime(a) < GetTime(b); });
}

// Brings markers with a negative effective time to tick 0; a locked one gets the frame of that
// tick.
void CMarkerList::MoveToSongStart()
{
    for (int i = 0; i < m_count; ++i)
        if (GetTime(m_markers[i]) < 0)
            SetTime(m_markers[i], 0);
    Sort();
}

// The song pointers stay where they are, so each list goes on using its own tempo map.
void CMarkerList::Swap(CMarkerList& other)
{
    std::swap(m_count, other.m_count);
    std::swap(m_markers, other.m_markers);
    std::swap(m_letter, other.m_letter);
    std::swap(m_number, other.m_number);
}

// Order counts, while the state of the automatic names does not.
bool CMarkerList::Differs(const CMarkerList& other) const
{
    if (m_count != other.m_count)
        return true;
    for (int i = 0; i < m_count; ++i)
        if (!(m_markers[i] == other.m_markers[i]))
            return true;
    return false;
}

// Both ends belong to the range, and times become relative to from: with from at 960, a marker at
// 1200 goes to tick 240. On failure the markers already inserted stay in destination and any is
// not set.
bool CMarkerList::CopyRange(CMarkerList& destination, int32_t from, int32_t to, bool* any) const
{
    bool found = false;
    for (int i = 0; i < m_count; ++i) {
        int32_t t = GetTime(m_markers[i]);
        if (t < from || t > to)
            continue;
        CMarker copy(m_markers[i]);
        destination.SetTime(copy, t - from);
        if (!destination.Insert(copy))
            return false;
        found = true;
    }
    if (any)
        *any = found;
    return true;
}

bool CMarkerList::CutRange(CMarkerList* destination, int32_t from, int32_t to, bool closeGap, bool* any)
{
    bool found = false;
    // Starts at the last marker at or before from. One that lies before the range is copied to
    // tick 0 of the destination but stays here and does not count as found.
    int i = IndexAtTick(from);
    while (i < m_count) {
        int32_t t = GetTime(m_markers[i]);
        if (t > to)
            break;
        bool before = t < from;
        if (!before)
            found = true;
        if (destination) {
            CMarker copy(m_markers[i]);
            destination->SetTime(copy, before ? 0 : t - from);
            if (!destination->Insert(copy))
                return false;
        }
        // The first marker of the list stays even when it is inside the range. RemoveAt brings the
        // next marker to index i, so i advances only past markers that stay.
        if (before || i == 0)
            ++i;
        else
            RemoveAt(i);
    }
    if (closeGap) {
        // The range includes to, hence the extra 1: cutting 500 to 1000 moves a marker from 1920
        // to 1419.
        int32_t delta = from - to - 1;
        for (; i < m_count; ++i)
            SetTime(m_markers[i], GetTime(m_markers[i]) + delta);
    }
    if (any)
        *any = found;
    return true;
}

bool CMarkerList::PasteRange(const CMarkerList& source, int32_t at, int repetitions, int32_t length, bool openGap)
{
    int64_t span = static_cast<int64_t>(repetitions) * length;
    // In an empty list IndexAtTick gives 0, which is no valid index.
    if (m_count > 0) {
        int i = IndexAtTick(at);
        // Makes i the first marker that is not before the paste position.
        if (GetTime(m_markers[i]) < at)
            ++i;
        if (openGap) {
            // All later markers move by the same span, so their order holds: two repetitions of
            // 480 pasted at 960 move a marker from 1000 to 1960.
            for (int k = i; k < m_count; ++k)
                SetTime(m_markers[k], static_cast<int32_t>(GetTime(m_markers[k]) + span));
        } else {
            // Without a gap the old markers up to and including at + span give way, except the
            // first of the list.
            while (i < m_count && GetTime(m_markers[i]) <= at + span) {
                if (i == 0)
                    ++i;
                else
                    RemoveAt(i);
            }
        }
    }
    for (int j = 0; j < repetitions; ++j) {
        for (int k = 0; k < source.m_count; ++k) {
            CMarker copy(source.m_markers[k]);
            // The source's tempo map gives the ticks and this list's map stores them. With at 960
            // and length 480, a source marker at 120 lands on 1560 in the second repetition.
            SetTime(copy, static_cast<int32_t>(at + static_cast<int64_t>(j) * length + source.GetTime(source.m_markers[k])));
            if (!Insert(copy))
                return false;
        }
    }
    return true;
}

void CMarkerList::NextAutoName(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    // Counting up before writing makes the first name of a letter end in 1.
    ++m_number;
    std::snprintf(buffer, size, "%c%i", 'A' + m_letter, m_number);
}

void CMarkerList::NextLetter()
{
    // A letter without any names yet is kept, so repeated calls do not skip letters. After C3 the
    // next name is D1, and Z is followed by A.
    if (m_number > 0) {
        m_letter = (m_letter + 1) % 26;
        m_number = 0;
    }
}
