/*
 * Turns the picked tracks into rows of clips and answers geometric questions about them. BuildRows
 * makes the rows from the picked map; ComputeClipBoundaries then collects their clip edges, so it
 * has to run again after BuildRows or RebuildRow, or SnapToBoundary works from old edges. The
 * snapping calls go through SnapToBoundary or the grid, depending on the step. HitTestClip finds a
 * clip from a pixel through the two axes and gets its rectangle from ClipRect.
 */
#include "views/audio/AudioRows.h"

#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/audio/AudioAxis.h"
#include "views/timeline/SnapGrid.h"
#include "audio/AudEvent.h"

#include <algorithm>
#include <climits>

CAudioRows::CAudioRows() = default;
CAudioRows::~CAudioRows() = default;

int CAudioRows::RowOfTrack(int number) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->GetNumber() == number)
            return static_cast<int>(i);
    return -1;
}

void CAudioRows::BuildRows()
{
    m_rows.clear();
    for (const auto& [number, track] : m_picked) {
        if (number < 0 || number > kMaxTrack || !track)
            continue;
        auto row = std::make_unique<CAudViewTrk>(track, number);
        row->Fill();
        m_rows.push_back(std::move(row));
    }
}

bool CAudioRows::RebuildRow(int number)
{
    const int row = RowOfTrack(number);
    if (row < 0)
        return false;
    CAudViewTrk& r = *m_rows[static_cast<size_t>(row)];
    r.RemoveAll();
    r.Fill();
    return true;
}

void CAudioRows::ComputeClipBoundaries(const CSeq* song, int64_t margin)
{
    m_boundaries.clear();
    int64_t extent = 0;
    for (const auto& row : m_rows) {
        int64_t end = 0;
        if (song && row->GetTrack())
            end = song->TicksToSamples(row->GetTrack()->GetEndTime());
        for (const SAudViewClip& clip : row->GetClips()) {
            const int64_t duration = clip.event ? clip.event->GetDuration() : clip.end - clip.start;
            m_boundaries.push_back(clip.start);
            m_boundaries.push_back(clip.start + duration);
            end = std::max(end, clip.start + duration);
        }
        extent = std::max(extent, end);
    }
    std::sort(m_boundaries.begin(), m_boundaries.end());
    m_boundaries.erase(std::unique(m_boundaries.begin(), m_boundaries.end()), m_boundaries.end());
    m_extent = std::min<int64_t>(extent + std::max<int64_t>(margin, 0), INT32_MAX);
}

int64_t CAudioRows::SnapToBoundary(int64_t position) const
{
    if (m_boundaries.empty())
        return position;
    // With boundaries 100 and 200, position 150 is 50 from both and gives 100, while 151 gives
    // 200; outside the set the first or last one is returned.
    auto it = std::upper_bound(m_boundaries.begin(), m_boundaries.end(), position);
    if (it == m_boundaries.begin())
        return m_boundaries.front();
    if (it == m_boundaries.end())
        return m_boundaries.back();
    const int64_t lower = *(it - 1), upper = *it;
    return position - lower <= upper - position ? lower : upper;
}

int32_t MeasureTicksAt(const CSeq* song, int32_t tick)
{
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return 0;
    const int32_t m = map->MBTToTicks(map->MeasureAt(tick), 1, 0);
    return map->NextMeasureStart(m) - m;
}

int32_t CAudioRows::SnapTicks(const CSeq* song, const CSnapGrid& grid, int64_t position, int kind) const
{
    int32_t step = grid.IsEnabled() ? grid.GetGrid() : 0;
    // A step of -1 stands for clip edges: the position is moved there first, and the tick then
    // passes unchanged, since -1 / 2 is 0 and the step is not positive.
    if (step == -1)
        position = SnapToBoundary(position);
    int32_t t = song ? song->SamplesToTicks(position) : static_cast<int32_t>(position);
    if (song && int64_t(step) == int64_t(CSnapGrid::kMeasureFactor) * song->GetTimebase())
        step = MeasureTicksAt(song, t);
    // With a step of 480 and tick 500, SnapTime receives 260 for kind 1 and 740 for kind 2. A
    // start near zero can turn negative here, hence the clamp below.
    if (kind == 2)
        t += step / 2;
    else if (kind == 1)
        t -= step / 2;
    return step > 0 ? grid.SnapTime(std::max<int32_t>(t, 0)) : t;
}

int64_t CAudioRows::SnapSamples(const CSeq* song, const CSnapGrid& grid, int64_t position, int kind) const
{
    const int32_t step = grid.IsEnabled() ? grid.GetGrid() : 0;
    if (step == -1)
        return SnapToBoundary(position);
    if (step <= 0 || !song)
        return position;
    return song->TicksToSamples(SnapTicks(song, grid, position, kind));
}

void CAudioRows::SnapRange(const CSeq* song, const CSnapGrid& grid, int64_t& from, int64_t& to) const
{
    // The ends are put in order first, as kinds 1 and 2 would otherwise round a reversed range
    // inward.
    if (to < from)
        std::swap(from, to);
    from = SnapSamples(song, grid, from, 1);
    to = SnapSamples(song, grid, to, 2);
}

void CAudioRows::ClipRect(const CAudioAxis& h, const CAudioAxis& v, int row, int64_t start, int64_t end,
                          SAudRect& clipped, SAudRect& full)
{
    full.left = h.ToPixel(start);
    full.right = h.ToPixel(end);
    full.top = v.ToPixel(row * kRowUnits);
    full.bottom = v.ToPixel((row + 1) * kRowUnits);
    const int w = h.VisibleSize(), ht = v.VisibleSize();
    // Pixels are held to one pane size beyond the edges: in a pane 800 wide, -5000 to 90000
    // becomes -800 to 1600. A clip wholly outside that band comes out with left beyond right.
    clipped.left = std::max(full.left, -w);
    clipped.right = std::min(full.right, 2 * w);
    clipped.top = std::max(full.top, -ht);
    clipped.bottom = std::min(full.bottom, 2 * ht);
}

bool CAudioRows::EventsCurrent() const
{
    for (const auto& row : m_rows)
        for (const SAudViewClip& clip : row->GetClips()) {
            // The event is fetched anew from the stream and just its address compared, so a
            // clip.event that is already gone is not dereferenced.
            const CEvent* e = clip.stream ? clip.stream->GetEventPtr(clip.index, nullptr) : nullptr;
            if (!e || e->GetAudEvent() != clip.event)
                return false;
        }
    return true;
}

bool CAudioRows::HitTestClip(const CAudioAxis& h, const CAudioAxis& v, int x, int y,
                             const std::function<int(const std::string&)>& nameWidth, int nameHeight,
                             SAudioHit& hit) const
{
    hit = SAudioHit();
    const int64_t position = h.ToValue(x);
    const int64_t units = v.ToValue(y);
    // Negative units are refused before the division, which truncates towards zero and would turn
    // -1 into row 0. Above that, 70000 / 32768 gives row 2.
    if (units < 0)
        return false;
    const int64_t row = units / kRowUnits;
    if (row >= GetRowCount())
        return false;
    const CAudViewTrk& r = *m_rows[static_cast<size_t>(row)];
    int i = r.FindClip(position, true) - 1;
    // Overlapping clips: the latest-starting one that holds the time wins.
    while (i >= 0 && r.MaxEndThrough(i) > position &&
           !(r.GetClip(i).start <= position && position < r.GetClip(i).end))
        --i;
    // The walk also ends when MaxEndThrough is no longer past the position, and the index it stops
    // at is then not a hit.
    if (i >= 0 && r.MaxEndThrough(i) <= position)
        i = -1;
    if (i < 0)
        return false;
    hit.row = static_cast<int>(row);
    hit.clip = r.GetClip(i);
    hit.atTime = true;
    SAudRect full;
    ClipRect(h, v, hit.row, hit.clip.start, hit.clip.end, hit.rect, full);
    hit.inside = hit.rect.StrictlyContains(x, y);
    if (hit.inside) {
        // Without a width callback or an event the name counts as 0 pixels wide, so the whole name
        // line is to its right.
        const int width = nameWidth && hit.clip.event ? nameWidth(hit.clip.event->GetDescription()) : 0;
        const bool inNameLine = y < hit.rect.top + nameHeight;
        hit.onName = inNameLine && x < hit.rect.left + width;
        hit.rightOfName = inNameLine && x >= hit.rect.left + width;
    }
    return true;
}
