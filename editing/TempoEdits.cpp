#include "editing/TempoEdits.h"

#include <algorithm>
#include <new>

#include "editing/AddTempo.h"
#include "editing/ModifyTempo.h"
#include "song/Seq.h"

bool InsertTempoEntries(CTempoMap& map, std::vector<TempoEntry> entries)
{
    if (entries.empty())
        return true;
    for (TempoEntry& e : entries)
        e.tick = std::max(e.tick, 0);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TempoEntry& a, const TempoEntry& b) { return a.tick < b.tick; });
    // Of entries at one tick the last one holds it.
    size_t write = 0;
    for (size_t r = 0; r < entries.size(); ++r) {
        if (write > 0 && entries[write - 1].tick == entries[r].tick)
            entries[write - 1] = entries[r];
        else
            entries[write++] = entries[r];
    }
    entries.resize(write);
    // A scratch map holds them from tick 0 and is pasted over the map in one merge: inserting
    // them one at a time would move the rest of the map once per entry.
    CTempoMap* batch = CTempoMap::Create(nullptr);
    if (!batch)
        return false;
    const int at = entries.front().tick;
    bool ok = true;
    TempoEntry first = entries.front();
    first.tick = 0;
    batch->ResetTo(first);
    for (size_t i = 1; i < entries.size() && ok; ++i) {
        TempoEntry e = entries[i];
        e.tick -= at;
        ok = batch->InsertEntry(e);
    }
    ok = ok && map.PasteRange(*batch, at, 1, 0, false);
    CTempoMap::Destroy(batch);
    return ok;
}

int TapTempo(uint32_t ms)
{
    const int64_t interval = ms == 0 ? 1 : ms;
    const int64_t tempo = 60000 / interval * 100;
    return static_cast<int>(std::clamp<int64_t>(tempo, kTempoMin, kTempoMax));
}

bool CTapTempo::Tap(uint32_t nowMs, int& tempo)
{
    const bool second = m_last >= 0;
    if (second)
        tempo = TapTempo(nowMs - static_cast<uint32_t>(m_last));
    m_last = nowMs;
    return second;
}

bool SetTempoAt(CSeq* song, int tick, int tempo, bool insert, CView* sender)
{
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (!map)
        return false;
    TempoEntry entry;
    entry.tick = std::max(tick, 0);
    entry.tempo = tempo;
    const int index = map->IndexAtTick(entry.tick);
    if (insert && map->GetEntry(index).tick != entry.tick)
        return AddTempoUndoable(song, entry, sender);
    // The map's first change stays at tick 0.
    if (index == 0)
        entry.tick = 0;
    return ModifyTempoUndoable(song, index, entry, sender);
}

bool StretchAudioForTempoEdit(CSeq*, const CTempoMap&, const CTempoMap&)
{
    return true;
}

bool StretchAudioForFitToTime(const CTempoMap&, const CTempoMap&, int)
{
    return true;
}
