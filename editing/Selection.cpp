/*
 * Answers which tempo changes, meter changes and markers fall in the selection's time range, and
 * walks them for callbacks. Small switches on the map kind hide the differences between the three
 * lists, so a single range test and a single walk serve them all. The range comes from the virtual
 * GetFrom and GetThru, so derived selections supply the times. The sinks told of the selection's
 * end are kept here too.
 */
#include "editing/Selection.h"

#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

CSelection::CSelection(CSeq* song, ISongDocument* owner) : m_song(song), m_owner(owner) {}

CSelection::~CSelection()
{
    // While this is set, AddSink and RemoveSink refuse, so a sink's callback cannot shift the set
    // under the index loop.
    m_deleting = true;
    for (int i = 0; i < m_sinks.GetCount(); ++i)
        m_sinks.GetAt(i)->OnSelectionDeleted(this);
    m_deleting = false;
}

bool CSelection::AddSink(ISelectionAdviseSink* sink)
{
    if (m_deleting)
        return false;
    m_sinks.Add(sink, false);
    // Answers whether the set holds the sink now, so adding one already present also gives true.
    return m_sinks.Contains(sink);
}

bool CSelection::RemoveSink(ISelectionAdviseSink* sink)
{
    if (m_deleting)
        return false;
    return m_sinks.Remove(sink);
}

void CSelection::SelectSampleRange(int64_t from, int64_t thru)
{
    SelectTimeRange(m_song->SamplesToTicks(from), m_song->SamplesToTicks(thru));
}

int CSelection::MapCount(EMap map) const
{
    switch (map) {
    case tempoMap: return m_song->GetTempoMap()->GetCount();
    case meterMap: return m_song->GetMeterKeyMap()->GetCount();
    default: return m_song->GetMarkers()->GetCount();
    }
}

int CSelection::MapIndexAt(EMap map, int32_t tick) const
{
    switch (map) {
    case tempoMap: return m_song->GetTempoMap()->IndexAtTick(tick);
    case meterMap: return m_song->GetMeterKeyMap()->IndexAtTick(tick);
    default: return m_song->GetMarkers()->IndexAtTick(tick);
    }
}

int32_t CSelection::MapTime(EMap map, int index) const
{
    switch (map) {
    case tempoMap: return m_song->GetTempoMap()->GetEntry(index).tick;
    case meterMap: return m_song->GetMeterKeyMap()->GetEntry(index).start;
    default: {
        CMarkerList* markers = m_song->GetMarkers();
        return markers->GetTime(markers->GetEntry(index));
    }
    }
}

// Looks only at the entry found for from and, if that lies earlier, the one after it. With entries
// at 0, 960 and 1920 and a range of 1000 to 2000, a lookup landing on 960 steps to 1920, which is
// inside.
bool CSelection::HasInRange(EMap map)
{
    int32_t from = GetFrom();
    int count = MapCount(map);
    int i = MapIndexAt(map, from);
    if (i < 0)
        i = 0;
    if (i >= count)
        return false;
    if (MapTime(map, i) < from)
        ++i;
    return i < count && MapTime(map, i) <= GetThru();
}

bool CSelection::IsInRange(EMap map, int index)
{
    // Tested before MapTime, which reads the entry without checking the index.
    if (index < 0 || index >= MapCount(map))
        return false;
    int32_t time = MapTime(map, index);
    return GetFrom() <= time && time <= GetThru();
}

// Calls back for the entries in the range, in list order; false only when a callback stops the
// walk. The count is taken once at the start, so a callback that removes its entry must report
// walkRemoved.
template <class F>
bool CSelection::ForEachInRange(EMap map, F&& call)
{
    int32_t from = GetFrom();
    int count = MapCount(map);
    int i = MapIndexAt(map, from);
    if (i < 0)
        i = 0;
    // Entries may share a tick, so the walk backs up to the first one at from: with times 0, 500,
    // 500 and from 500, a lookup of 2 goes back to 1. The test against count avoids reading past
    // the end.
    if (i < count && MapTime(map, i) < from)
        ++i;
    else
        while (i > 0 && i - 1 < count && MapTime(map, i - 1) == from)
            --i;
    while (i < count && MapTime(map, i) <= GetThru()) {
        switch (call(i)) {
        // After a removal the next entry has moved into place i, so only the count changes;
        // advancing would skip it.
        case walkRemoved: --count; break;
        case walkStop: return false;
        default: ++i; break;
        }
    }
    return true;
}

bool CSelection::HasTempoInRange() { return HasInRange(tempoMap); }
bool CSelection::IsTempoInRange(int index) { return IsInRange(tempoMap, index); }
bool CSelection::ForEachTempo(IForEachTempo* callback)
{
    return ForEachInRange(tempoMap, [&](int i) { return callback->OnTempo(this, i); });
}
bool CSelection::HasMeterInRange() { return HasInRange(meterMap); }
bool CSelection::IsMeterInRange(int index) { return IsInRange(meterMap, index); }
bool CSelection::ForEachMeter(IForEachMeter* callback)
{
    return ForEachInRange(meterMap, [&](int i) { return callback->OnMeter(this, i); });
}
bool CSelection::HasMarkerInRange() { return HasInRange(markerList); }
bool CSelection::IsMarkerInRange(int index) { return IsInRange(markerList, index); }
bool CSelection::ForEachMarker(IForEachMarker* callback)
{
    return ForEachInRange(markerList, [&](int i) { return callback->OnMarker(this, i); });
}
