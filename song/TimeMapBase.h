// What the tempo map and the meter/key map share: the song that owns the map, the entry array,
// and making a map that is never empty or not made at all.
#pragma once

#include <new>

#include "song/SeqHeap.h"
#include "song/TimeMapArray.h"
#include "song/TimeMapHost.h"

// Map derives from this and befriends it, so that Make and Destroy reach its private
// constructor and destructor; Map has Recalc(int from), which every change of entries calls.
template <class Map, class Entry, int Entry::*Pos, ESeqHeap Heap>
class TimeMapBase {
public:
    TimeMapBase(const TimeMapBase&) = delete;
    TimeMapBase& operator=(const TimeMapBase&) = delete;

    static void Destroy(Map* map) { delete map; }

    CSeq* GetSong() const { return m_pHost ? m_pHost->GetHostSong() : nullptr; }
    ITimeMapHost* GetHost() const { return m_pHost; }
    int GetCount() const { return m_entries.Count(); }
    const Entry& GetEntry(int index) const { return m_entries[index]; }

    // The last remaining entry is never removed.
    bool RemoveEntry(int index)
    {
        if (index < 0 || index >= m_entries.Count() || m_entries.Count() == 1)
            return false;
        m_entries.Erase(index, index + 1);
        m_entries.ShrinkToFit();
        static_cast<Map*>(this)->Recalc(index);
        return true;
    }

protected:
    explicit TimeMapBase(ITimeMapHost* host) : m_pHost(host) {}
    ~TimeMapBase() = default;

    // A map of the host whose entries fill puts in, recomputed; null when memory runs out (fill
    // answers false then).
    template <class Fill>
    static Map* Make(ITimeMapHost* host, Fill fill)
    {
        Map* map = new (std::nothrow) Map(host);
        if (!map)
            return nullptr;
        if (!fill(*map)) {
            delete map;
            return nullptr;
        }
        map->Recalc(0);
        return map;
    }

    // Ticks per quarter; a map without a host (or a host without a timebase) counts 120.
    int Timebase() const
    {
        const int ppq = m_pHost ? m_pHost->GetHostTimebase() : 120;
        return ppq > 0 ? ppq : 120;
    }

    ITimeMapHost* m_pHost;
    TimeMapArray<Entry, Pos, Heap> m_entries;
};
