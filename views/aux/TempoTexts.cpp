/*
 * Formats the tempo texts through the property classes, both with a range of 0 to INT_MAX, and
 * joins time and tempo with a tab for a list row.
 */
#include "views/aux/TempoTexts.h"

#include <climits>

#include "props/PropIntFix100.h"
#include "props/PropTime.h"
#include "song/TempoMap.h"

std::string TempoTimeText(CSeq* song, int tick)
{
    std::string out;
    CPropTime(tick, 0, INT_MAX).Format(out, song);
    return out;
}

std::string TempoValueText(int tempo)
{
    std::string out;
    CPropIntFix100(tempo, 0, INT_MAX).Format(out, nullptr);
    return out;
}

std::string TempoRowText(CSeq* song, const TempoEntry& entry)
{
    return TempoTimeText(song, entry.tick) + "\t" + TempoValueText(entry.tempo);
}
