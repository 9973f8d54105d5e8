// Range edits (copy, cut with or without closing the gap, paste) shared by the time maps whose
// entries sit at sorted, distinct positions: the tempo map by tick from 0, the meter/key map by
// measure from 1.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

// Map befriends this template; it uses the map's entry array (m_entries, a TimeMapArray) and
// Recalc. Pos is the entry's position field and Origin the first position. Prepare readies a
// destination map before any entry goes into it; Sanitize(map, entry) makes an entry what the map
// stores.
//
// Entries go into a map in one merge: inserting them one by one would move the rest of the map
// once per entry, which takes minutes on a large map.
template <class Map, class Entry, int Entry::*Pos, int Origin>
struct TimeMapRangeEdit {
    // Merges entries sorted by distinct positions into the map, whose storage already holds
    // room for them; each takes the place of the map's entry at its position.
    static void MergeReserved(Map& map, const std::vector<Entry>& in)
    {
        // From the back, so that nothing is overwritten before it is read.
        const int64_t total =
            static_cast<int64_t>(map.m_entries.Count()) + static_cast<int64_t>(in.size());
        int64_t write = total;
        int64_t m = map.m_entries.Count() - 1;
        int64_t k = static_cast<int64_t>(in.size()) - 1;
        while (k >= 0) {
            const int pos = in[static_cast<size_t>(k)].*Pos;
            if (m >= 0 && map.m_entries[m].*Pos > pos) {
                map.m_entries[--write] = map.m_entries[m--];
                continue;
            }
            if (m >= 0 && map.m_entries[m].*Pos == pos)
                --m;
            map.m_entries[--write] = in[static_cast<size_t>(k--)];
        }
        // What is left of the map is in place already; entries that were replaced leave a gap.
        const int64_t gap = write - (m + 1);
        if (gap > 0)
            std::copy(map.m_entries.Data() + write, map.m_entries.Data() + total,
                      map.m_entries.Data() + m + 1);
        map.m_entries.SetCount(static_cast<int>(total - gap));
    }

    // Merge with its room; false, the map unchanged, when there is no room to be had.
    static bool Merge(Map& map, const std::vector<Entry>& in)
    {
        const int64_t total =
            static_cast<int64_t>(map.m_entries.Count()) + static_cast<int64_t>(in.size());
        if (total > INT_MAX || !map.m_entries.Reserve(static_cast<int>(total)))
            return false;
        MergeReserved(map, in);
        return true;
    }

    // The entries of src in [from, thru] as a destination holds them: the one in force at from
    // at Origin, the others as far after it as they are after from.
    template <class Sanitize>
    static bool Gather(const Map& src, const Map& dest, int from, int thru, Sanitize sanitize,
                       std::vector<Entry>& out, bool& inside)
    {
        inside = false;
        try {
            for (int i = src.m_entries.IndexAtPos(from);
                 i < src.m_entries.Count() && src.m_entries[i].*Pos <= thru; ++i) {
                Entry copy = sanitize(dest, src.m_entries[i]);
                const bool in = src.m_entries[i].*Pos >= from;
                copy.*Pos = in ? src.m_entries[i].*Pos - from + Origin : Origin;
                out.push_back(copy);
                inside = inside || in;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    template <class Prepare, class Sanitize>
    static bool Copy(const Map& src, Map& dest, int from, int thru, bool* touched,
                     Prepare prepare, Sanitize sanitize)
    {
        from = std::max(from, Origin);
        prepare(dest);
        std::vector<Entry> copied;
        bool any = false;
        const bool ok = Gather(src, dest, from, thru, sanitize, copied, any) && Merge(dest, copied);
        dest.Recalc(0);
        if (ok && touched)
            *touched = any;
        return ok;
    }

    template <class Prepare, class Sanitize>
    static bool Cut(Map& map, Map* dest, int from, int thru, bool closeGap, bool* touched,
                    Prepare prepare, Sanitize sanitize)
    {
        // Positions start at Origin; an empty or reversed range cuts nothing, as closing its gap
        // would move the later entries forward.
        from = std::max(from, Origin);
        if (thru < from) {
            if (touched)
                *touched = false;
            return true;
        }
        bool any = false;
        if (dest) {
            prepare(*dest);
            // Nothing is cut when the destination cannot take it.
            std::vector<Entry> copied;
            const bool ok = Gather(map, *dest, from, thru, sanitize, copied, any) && Merge(*dest, copied);
            dest->Recalc(0);
            if (!ok)
                return false;
        }
        // The entries that stay are moved down over the cut ones in one pass: removing them one
        // at a time would move the rest of the map once per entry.
        int i = map.m_entries.IndexAtPos(from);
        int read = i;
        while (read < map.m_entries.Count() && map.m_entries[read].*Pos <= thru) {
            const bool inside = map.m_entries[read].*Pos >= from;
            any = any || inside;
            if (!inside || read == 0)
                map.m_entries[i++] = map.m_entries[read];
            ++read;
        }
        map.m_entries.Erase(i, read);
        if (closeGap) {
            // The range may span more than an int (from far below the origin); what moves lands at
            // from or later, which always fits.
            const int64_t gap = int64_t(thru) - from + 1;
            while (i < map.m_entries.Count() && map.m_entries[i].*Pos <= thru)
                ++i;
            int write = i;
            for (int j = i; j < map.m_entries.Count(); ++j) {
                Entry moved = map.m_entries[j];
                moved.*Pos = static_cast<std::remove_reference_t<decltype(moved.*Pos)>>(moved.*Pos - gap);
                // An entry landing on the position of the one before it takes that one's place;
                // two entries at one position would break the search order.
                if (write > 0 && moved.*Pos <= map.m_entries[write - 1].*Pos) {
                    moved.*Pos = map.m_entries[write - 1].*Pos;
                    map.m_entries[write - 1] = moved;
                } else {
                    map.m_entries[write++] = moved;
                }
            }
            map.m_entries.SetCount(write);
        }
        map.m_entries.ShrinkToFit();
        map.Recalc(0);
        if (touched)
            *touched = any;
        return true;
    }

    // The entries of `count` copies of src, the first at `at` and each `length` after the one
    // before, sorted by position, as inserting them one by one in order would leave them: where
    // copies overlap, the later copy's entry holds the position, and positions past the end of
    // time pile up on the last one, which the last entry put there holds. So a copy that a later
    // one covers exactly (a length of 0) or that lies wholly past the end of time, but for the
    // last copy, leaves nothing and is skipped.
    template <class Sanitize>
    static bool Repeat(const Map& map, const Map& src, int at, int count, int length,
                       Sanitize sanitize, std::vector<Entry>& out)
    {
        if (count == 0)
            return true;
        int64_t first = 0;
        int64_t inTime = count; // copies starting at or before the end of time
        if (length == 0)
            first = count - 1;
        else
            inTime = std::min<int64_t>(count, (static_cast<int64_t>(INT_MAX) - at) / length + 1);
        const bool pastEnd = inTime < count;
        const int64_t copies = std::max<int64_t>(inTime - first, 0) + (pastEnd ? 1 : 0);
        if (copies * src.m_entries.Count() > INT_MAX)
            return false;
        try {
            out.reserve(static_cast<size_t>(copies * src.m_entries.Count()));
        } catch (const std::bad_alloc&) {
            return false;
        }
        auto append = [&](int64_t j) {
            for (int k = 0; k < src.m_entries.Count(); ++k) {
                Entry e = sanitize(map, src.m_entries[k]);
                // At most about 2^62, so the sum cannot overflow before it is clamped.
                const int64_t pos = static_cast<int64_t>(at) + j * length + (e.*Pos - Origin);
                e.*Pos = static_cast<int>(std::min<int64_t>(pos, INT_MAX));
                out.push_back(e);
            }
        };
        for (int64_t j = first; j < inTime; ++j)
            append(j);
        if (pastEnd)
            append(count - 1);
        const auto byPos = [](const Entry& a, const Entry& b) { return a.*Pos < b.*Pos; };
        if (!std::is_sorted(out.begin(), out.end(), byPos))
            std::stable_sort(out.begin(), out.end(), byPos);
        // Of entries at one position the one put last holds it.
        size_t write = 0;
        for (size_t r = 0; r < out.size(); ++r) {
            if (write > 0 && out[write - 1].*Pos == out[r].*Pos)
                out[write - 1] = out[r];
            else
                out[write++] = out[r];
        }
        out.resize(write);
        return true;
    }

    template <class Sanitize>
    static bool Paste(Map& map, const Map& src, int at, int count, int length, bool insert,
                      Sanitize sanitize)
    {
        if (count < 0 || length < 0)
            return false;
        at = std::max(at, Origin);
        const int64_t span = static_cast<int64_t>(count) * length;
        // Everything that can fail comes before the map changes.
        std::vector<Entry> pasted;
        if (!Repeat(map, src, at, count, length, sanitize, pasted))
            return false;
        const int64_t total =
            static_cast<int64_t>(map.m_entries.Count()) + static_cast<int64_t>(pasted.size());
        if (total > INT_MAX || !map.m_entries.Reserve(static_cast<int>(total)))
            return false;
        int i = map.m_entries.IndexAtPos(at);
        if (map.m_entries[i].*Pos < at)
            ++i;
        if (insert) {
            for (int j = i; j < map.m_entries.Count(); ++j) {
                // What would move past the end of time falls off rather than piling up there.
                if (map.m_entries[j].*Pos + span > INT_MAX) {
                    map.m_entries.SetCount(std::max(j, 1));
                    break;
                }
                map.m_entries[j].*Pos = static_cast<int>(map.m_entries[j].*Pos + span);
            }
        } else {
            // Only what the pasted span covers goes; a change right after it stays.
            i = std::max(i, 1);
            int end = i;
            while (end < map.m_entries.Count() && map.m_entries[end].*Pos < at + span)
                ++end;
            map.m_entries.Erase(i, end);
        }
        MergeReserved(map, pasted);
        map.m_entries.ShrinkToFit();
        map.Recalc(0);
        return true;
    }
};
