// Range edits (copy, cut with or without closing the gap, paste) shared by the time maps whose
// entries sit at sorted, distinct positions: the tempo map by tick from 0, the meter/key map by
// measure from 1.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// Map befriends this template; it uses the map's entry storage and count, InsertRaw,
// ShrinkToFit and Recalc. Pos is the entry's position field, Origin the first position, and
// IndexAt the index of the entry in force at a position. Prepare readies a destination map
// before any entry goes into it.
template <class Map, class Entry, int Entry::*Pos, int Origin, int (Map::*IndexAt)(int) const>
struct TimeMapRangeEdit {
    // Removes the entries [first, last) with one move of those after them.
    static void Erase(Map& map, int first, int last)
    {
        if (last <= first)
            return;
        std::copy(map.m_pEntries + last, map.m_pEntries + map.m_count, map.m_pEntries + first);
        map.m_count -= last - first;
    }

    template <class Prepare>
    static bool Copy(const Map& src, Map& dest, int from, int thru, bool* touched,
                     Prepare prepare)
    {
        from = std::max(from, Origin);
        prepare(dest);
        bool ok = true;
        bool any = false;
        for (int i = (src.*IndexAt)(from); i < src.m_count && src.m_pEntries[i].*Pos <= thru;
             ++i) {
            Entry copy = src.m_pEntries[i];
            const bool inside = copy.*Pos >= from;
            copy.*Pos = inside ? copy.*Pos - from + Origin : Origin;
            if (!dest.InsertRaw(copy, nullptr)) {
                ok = false;
                break;
            }
            any = any || inside;
        }
        dest.Recalc(0);
        if (ok && touched)
            *touched = any;
        return ok;
    }

    template <class Prepare>
    static bool Cut(Map& map, Map* dest, int from, int thru, bool closeGap, bool* touched,
                    Prepare prepare)
    {
        // Positions start at Origin; an empty or reversed range cuts nothing, as closing its gap
        // would move the later entries forward.
        from = std::max(from, Origin);
        if (thru < from) {
            if (touched)
                *touched = false;
            return true;
        }
        if (dest)
            prepare(*dest);
        bool ok = true;
        bool any = false;
        // The entries that stay are moved down over the cut ones in one pass: removing them one
        // at a time would move the rest of the map once per entry.
        int i = (map.*IndexAt)(from);
        int read = i;
        while (read < map.m_count && map.m_pEntries[read].*Pos <= thru) {
            Entry copy = map.m_pEntries[read];
            const bool inside = copy.*Pos >= from;
            if (dest) {
                copy.*Pos = inside ? copy.*Pos - from + Origin : Origin;
                if (!dest->InsertRaw(copy, nullptr)) {
                    ok = false;
                    break;
                }
            }
            any = any || inside;
            if (!inside || read == 0)
                map.m_pEntries[i++] = map.m_pEntries[read];
            ++read;
        }
        Erase(map, i, read);
        if (closeGap && ok) {
            const int gap = thru - from + 1;
            while (i < map.m_count && map.m_pEntries[i].*Pos <= thru)
                ++i;
            int write = i;
            for (int j = i; j < map.m_count; ++j) {
                Entry moved = map.m_pEntries[j];
                moved.*Pos -= gap;
                // An entry landing on the position of the one before it takes that one's place;
                // two entries at one position would break the search order.
                if (write > 0 && moved.*Pos <= map.m_pEntries[write - 1].*Pos) {
                    moved.*Pos = map.m_pEntries[write - 1].*Pos;
                    map.m_pEntries[write - 1] = moved;
                } else {
                    map.m_pEntries[write++] = moved;
                }
            }
            map.m_count = write;
        }
        map.ShrinkToFit();
        map.Recalc(0);
        if (dest)
            dest->Recalc(0);
        if (ok && touched)
            *touched = any;
        return ok;
    }

    static bool Paste(Map& map, const Map& src, int at, int count, int length, bool insert)
    {
        if (count < 0 || length < 0)
            return false;
        at = std::max(at, Origin);
        const int64_t span = static_cast<int64_t>(count) * length;
        int i = (map.*IndexAt)(at);
        if (map.m_pEntries[i].*Pos < at)
            ++i;
        if (insert) {
            for (int j = i; j < map.m_count; ++j) {
                // What would move past the end of time falls off rather than piling up there.
                if (map.m_pEntries[j].*Pos + span > INT_MAX) {
                    map.m_count = std::max(j, 1);
                    break;
                }
                map.m_pEntries[j].*Pos = static_cast<int>(map.m_pEntries[j].*Pos + span);
            }
        } else {
            // Only what the pasted span covers goes; a change right after it stays.
            i = std::max(i, 1);
            int end = i;
            while (end < map.m_count && map.m_pEntries[end].*Pos < at + span)
                ++end;
            Erase(map, i, end);
        }
        for (int j = 0; j < count; ++j) {
            for (int k = 0; k < src.m_count; ++k) {
                Entry copy = src.m_pEntries[k];
                // At most about 2^62, so the sum cannot overflow before it is clamped.
                const int64_t pos = static_cast<int64_t>(at) + static_cast<int64_t>(j) * length +
                                    copy.*Pos - Origin;
                copy.*Pos = static_cast<int>(std::clamp<int64_t>(pos, INT_MIN, INT_MAX));
                if (!map.InsertRaw(copy, nullptr)) {
                    map.Recalc(0);
                    return false;
                }
            }
        }
        map.ShrinkToFit();
        map.Recalc(0);
        return true;
    }
};
