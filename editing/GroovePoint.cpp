/*
 * Finds the groove point nearest to an event's time, and makes a pattern from the event times of a
 * clip. The lookup treats the last step not as a point but as the close of the repetition: its
 * delta runs from the last point to the repetition's end, and its velocity belongs to that last
 * point. In the same way the velocity of any point is found in the step after it, which is how the
 * clip conversion stores it.
 */
#include "editing/GroovePoint.h"

#include <algorithm>
#include <vector>

#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Stream.h"

namespace {

int32_t ClampLength(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535));
}

} // namespace

SGroovePoint LookupGroovePoint(const GroovePattern& p, const CMeterKeyMap& map, int64_t time, int velocityIn)
{
    SGroovePoint out;
    out.time = time;
    size_t n = p.steps.size();
    int64_t span = 0;
    for (const GrooveStep& s : p.steps)
        span += s.delta;
    // Fewer than two steps hold no point, and a repetition of no length would never end.
    if (n < 2 || span <= 0)
        return out;
    size_t last = n - 2; // index of the last point
    int64_t closing = p.steps[n - 1].delta;

    uint32_t divisions = p.divisions ? p.divisions : 4;
    // Whole measures in a repetition: length 32 at 16 divisions gives 2. At least 1, since the
    // group's start is found by dividing by it.
    int64_t measures = std::max<int64_t>(1, p.length / divisions);
    int tick = static_cast<int>(std::clamp<int64_t>(time, 0, INT32_MAX));
    int measure = 0, beat = 0, ticks = 0;
    map.TicksToMBT(tick, measure, beat, ticks);
    // First measure of the group that holds the event, counted from 1: with groups of 2, measure 4
    // gives 2 * (3 / 2) + 1 = 3.
    int64_t groupMeasure = measures * ((measure - 1) / measures) + 1;
    int64_t anchor = map.MBTToTicks(static_cast<int>(std::min<int64_t>(groupMeasure, INT32_MAX)), 1, 0);

    // Whole repetitions before the time are skipped at once; the walk covers at most two.
    int64_t base = anchor;
    // Skips one repetition less than fits: with a span of 100 and a distance of 1050, base moves
    // by 900 and 150 is left to walk.
    if (time - base > 2 * span)
        base += ((time - base) / span - 1) * span;

    struct Point {
        int64_t time;
        size_t index;
    };
    // Starts from the last point of the repetition before, so that an event ahead of the first
    // point can still be drawn back to it.
    Point prev{base - closing, last};
    Point cur{base + p.steps[0].delta, 0};
    while (time > cur.time) {
        prev = cur;
        if (cur.index == last) {
            base += span;
            cur = {base + p.steps[0].delta, 0};
        } else {
            cur = {cur.time + p.steps[cur.index + 1].delta, cur.index + 1};
        }
    }
    // Strictly nearer: halfway between two points the later one wins.
    bool takePrev = time - prev.time < cur.time - time;
    const Point& chosen = takePrev ? prev : cur;
    out.found = true;
    out.time = std::max<int64_t>(0, chosen.time);
    const GrooveStep& step = p.steps[chosen.index];
    if (step.duration)
        out.duration = ClampLength(step.duration);
    else if (takePrev)
        out.duration = ClampLength(cur.time - prev.time);
    else
        out.duration = ClampLength(static_cast<int64_t>(p.steps[chosen.index + 1].delta) - 1);
    // Index + 1 is in range, as a chosen index is at most n - 2.
    int velocity = p.steps[chosen.index + 1].velocity;
    out.velocity = p.flags & grvRelativeVelocity ? (velocityIn + velocity) & 0xFF : velocity;
    return out;
}

GroovePatternPtr MakeGrooveFromClip(CStream& clip, int32_t resolution, int timebase, const char* name)
{
    int count = clip.GetEventCount();
    if (count == 0 || timebase <= 0)
        return nullptr;
    int64_t r = resolution > 0 ? resolution : 1;
    int64_t start = clip.GetStartTime();
    int64_t spanTicks = static_cast<int64_t>(clip.GetEndTime()) - start + 1;
    // Rounded up to whole cells: 1000 ticks at resolution 480 give 3 cells, so the repetition is
    // 1440 ticks long.
    int64_t length = (spanTicks + r - 1) / r;
    int64_t total = length * r;

    struct Point {
        int64_t time;
        uint32_t duration;
        uint8_t velocity;
        bool hasNote;
    };
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        CEvent e;
        if (!clip.GetEvent(e, i))
            continue;
        int64_t t = e.GetTime() - start;
        bool note = e.GetType() == CEvent::Note;
        // Compares with the last point alone, so equal times merge when they follow one another in
        // the clip.
        if (points.empty() || points.back().time != t)
            points.push_back({t, note ? static_cast<uint32_t>(e.GetDuration()) : 0u,
                              static_cast<uint8_t>(note ? e.GetData2() & 0x7F : 0), note});
        else if (note && !points.back().hasNote) {
            // The first note at a time gives the length; the velocity is the first event's.
            points.back().duration = static_cast<uint32_t>(e.GetDuration());
            points.back().hasNote = true;
        }
    }
    bool closing = points.back().time < total;
    size_t steps = points.size() + (closing ? 1 : 0);
    GroovePatternPtr p = NewGroovePattern(static_cast<uint32_t>(timebase), static_cast<uint32_t>(length),
                                          static_cast<uint32_t>(4 * timebase / r), static_cast<uint32_t>(steps),
                                          name, nullptr);
    if (!p)
        return nullptr;
    int64_t before = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        p->steps[k].delta = static_cast<uint32_t>(points[k].time - before);
        p->steps[k].duration = points[k].duration;
        p->steps[k].velocity = k ? points[k - 1].velocity : 0;
        before = points[k].time;
    }
    // Points at 0 and 480 with a total of 960 give deltas 0 and 480, then this closing 480.
    if (closing) {
        p->steps.back().delta = static_cast<uint32_t>(total - before);
        p->steps.back().velocity = points.back().velocity;
    }
    return p;
}
