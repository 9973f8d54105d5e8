/*
 * Finds the two grid points around a time and moves it toward the nearer one. The grid restarts at
 * each measure and runs in pairs of cells, with the swing point dividing each pair; offset shifts
 * the whole grid. The window then decides whether the time moves and the strength how far.
 */
#include "editing/QuantizeTime.h"

#include <algorithm>
#include <climits>

#include "song/MeterKeyMap.h"

int64_t Blend(int64_t a, int64_t b, int s)
{
    if (s == 0)
        return a;
    if (s == 100)
        return b;
    return a + (b - a) * s / 100;
}

namespace {

// The first tick of the measure holding u; before the song's start, whole measures of the first
// measure's length counted back from 0.
int64_t MeasureBase(const CMeterKeyMap& map, int64_t u)
{
    if (u >= 0) {
        int tick = static_cast<int>(std::min<int64_t>(u, INT_MAX));
        int measure = 0, beat = 0, ticks = 0;
        map.TicksToMBT(tick, measure, beat, ticks);
        return map.MBTToTicks(measure, 1, 0);
    }
    // Division truncates toward zero, hence the extra -1: with measures of 1920 ticks, u = -100
    // gives -1920.
    int64_t l = map.MBTToTicks(2, 1, 0);
    return l == 0 ? 0 : l * (u / l - 1);
}

} // namespace

SQuantizeResult QuantizeTime(const CMeterKeyMap& map, int64_t t, int64_t r, int strength, int swing, int window,
                             int64_t offset)
{
    SQuantizeResult out;
    out.time = t;
    if (r < 1)
        return out;
    int64_t u = t - offset;
    int64_t b = MeasureBase(map, u);
    int64_t p = 2 * r;
    int64_t d = b + ((u - b) / p) * p + offset;
    // The pair starts at d and g is its swing point. With r = 240, swing 50 puts g 240 ticks after
    // d, swing 66 puts it 316 after.
    int64_t g = d + p * swing / 100;
    int64_t lower = g < t ? g : d;
    int64_t upper = g < t ? d + p : g;
    int64_t dl = t - lower, du = upper - t;
    int64_t move, distance;
    // For r = 240, swing 50 and t = 250, the neighbours are 240 and 480, so move is -10 and next
    // is 480. A tie goes to the later point.
    if (dl < du) {
        move = -dl;
        distance = dl;
        out.next = upper;
    } else {
        move = du;
        distance = du;
        out.next = g < t ? d + p + p * swing / 100 : d + p;
    }
    // The window is a percentage of the gap between the neighbours: a gap of 240 and window 10
    // allow a distance of 24.
    if ((upper - lower) * window / 100 < distance)
        return out;
    out.inside = true;
    out.time = std::max<int64_t>(0, t + Blend(0, move, strength));
    return out;
}
