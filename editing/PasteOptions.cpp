/*
 * Keeps the paste settings for the run in one shared object, caches the stored advanced flag, and
 * measures a span in whole measures.
 */
#include "editing/PasteOptions.h"

#include <algorithm>
#include <climits>

#include "settings/RegKey.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"

namespace {

// -1 means not read yet; the first read or write replaces it with 0 or 1.
int g_advanced = -1;

} // namespace

CPasteOptions& GetPasteOptions()
{
    static CPasteOptions options;
    return options;
}

bool GetPasteAdvanced()
{
    if (g_advanced < 0) {
        CRegKey key;
        g_advanced = key.GetDword("PasteAdvanced", 0) != 0;
    }
    return g_advanced != 0;
}

void SetPasteAdvanced(bool advanced)
{
    g_advanced = advanced;
    CRegKey key(nullptr, CRegKey::modeCreate);
    key.SetDword("PasteAdvanced", advanced ? 1 : 0);
}

int32_t MeasureSpanLength(CSeq* song, int32_t start, int32_t length)
{
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    auto nearest = [map](int64_t tick) {
        tick = std::clamp<int64_t>(tick, 0, INT32_MAX / 2);
        // Adding half a measure rounds to the nearest one: with measures of 1920 ticks, tick 1000
        // probes 1960 and lands in the second measure. The clamps keep the sums within int.
        int64_t probe = tick + map->TicksPerMeasureAt(static_cast<int>(tick)) / 2;
        return map->MeasureAt(static_cast<int>(std::min<int64_t>(probe, INT32_MAX / 2)));
    };
    int m1 = nearest(start);
    int m2 = nearest(static_cast<int64_t>(start) + length);
    // A span whose ends round to the same measure still gets that measure's full length.
    if (m2 == m1)
        m2 = m1 + 1;
    return map->MBTToTicks(m2, 1, 0) - map->MBTToTicks(m1, 1, 0);
}
