/*
 * Converts between ticks and pixels for a time column and moves its zoom and left edge. Both
 * conversions use the ratio of zoom to unit, so the visible length follows from the client width
 * and changes with every zoom. The zoom buttons go through SetZoom, and centring goes through
 * ZoomToRange; both save the old view in the history before changing it. Scrolling changes only
 * the left time and adds no history entry.
 */
#include "views/timeline/TimeZoom.h"

#include "QRVUtil/ByteMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int32_t ClampTime(int64_t t)
{
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

} // namespace

int32_t CTimeZoom::TicksToPixels(int32_t ticks) const
{
    return MulDivTrunc(ticks, m_zoom, m_unit);
}

int32_t CTimeZoom::PixelsToTicks(int32_t pixels) const
{
    return MulDivTrunc(pixels, m_unit, m_zoom);
}

bool CTimeZoom::ZoomToRange(int32_t from, int32_t to)
{
    if (from == to)
        return false;
    // A width of 800 pixels, a unit of 120 and a range of 9600 ticks give zoom 10. A reversed
    // range gives a quotient below 1 and is refused by the next test.
    const int64_t zoom = int64_t(m_clientWidth) * m_unit / (int64_t(to) - from);
    if (zoom < 1 || zoom > m_maxZoom)
        return false;
    // The push must come before the assignments, since it stores the current zoom and left time.
    PushZoomHistory();
    m_zoom = static_cast<int>(zoom);
    m_shownNow = static_cast<int32_t>((int64_t(from) + to) / 2);
    m_left = std::max<int32_t>(from, 0);
    return true;
}

bool CTimeZoom::CenterOnTime(int32_t t)
{
    const int32_t v = VisibleLength();
    const int32_t a = std::max<int32_t>(t - v / 2, 0);
    // With no client width the range is empty, so ZoomToRange refuses it and nothing changes.
    return ZoomToRange(a, ClampTime(int64_t(a) + v));
}

bool CTimeZoom::SetZoom(int zoom)
{
    if (zoom <= 0 || zoom > m_maxZoom || zoom == m_zoom)
        return false;
    PushZoomHistory();
    m_zoom = zoom;
    // The shown Now stays in the middle of the pane.
    m_left = std::max<int32_t>(m_shownNow - PixelsToTicks(m_clientWidth / 2), 0);
    return true;
}

void CTimeZoom::PushZoomHistory()
{
    m_history.push_back({m_zoom, m_left});
}

bool CTimeZoom::PopZoomHistory()
{
    if (m_history.empty())
        return false;
    // The limit may have dropped since the entry was pushed, so the zoom is clamped again.
    m_zoom = std::clamp(m_history.back().zoom, 1, m_maxZoom);
    m_left = m_history.back().left;
    m_history.pop_back();
    return true;
}

bool CTimeZoom::ZoomIn(bool toLimit)
{
    if (!CanZoomIn())
        return false;
    if (toLimit)
        return SetZoom(m_maxZoom);
    const float grown = std::min(static_cast<float>(m_maxZoom), static_cast<float>(m_zoom) * 1.25f);
    // Rounding up guarantees progress at small zooms: 1 grows to 1.25 and becomes 2, where
    // truncation would stay at 1.
    return SetZoom(static_cast<int>(std::ceil(grown)));
}

bool CTimeZoom::ZoomOut(bool toLimit)
{
    if (!CanZoomOut())
        return false;
    if (toLimit)
        return SetZoom(1);
    const float shrunk = std::max(1.0f, static_cast<float>(m_zoom) * 0.8f);
    return SetZoom(static_cast<int>(std::floor(shrunk)));
}

bool CTimeZoom::Scroll(unsigned code, int pos, int32_t songEnd)
{
    const int32_t visible = VisibleLength();
    const int64_t line = int64_t(m_scrollStep) * m_unit;
    // Held in 64 bits so that a step past the largest time is clamped below instead of
    // overflowing.
    int64_t left = m_left;
    switch (code & 0xFF) {
    case kLineLeft:
        left = std::max<int64_t>(left - line, 0);
        break;
    case kLineRight:
        left += line;
        break;
    case kPageLeft:
        left = left >= visible ? left - visible : 0;
        break;
    case kPageRight:
        left += visible;
        break;
    case kThumbPosition:
    case kThumbTrack:
        left = int64_t(pos) * m_unit;
        break;
    case kLeftEdge:
        left = 0;
        break;
    case kRightEdge:
        left = songEnd;
        break;
    default:
        return false;
    }
    const int32_t moved = ClampTime(left);
    // Compared after clamping, so a line left at time 0 reports no move.
    if (moved == m_left)
        return false;
    m_left = moved;
    return true;
}

int CTimeZoom::ScrollMax(int32_t songEnd) const
{
    // The visible length is added because the right edge code puts the song's end at the left of
    // the pane.
    return m_unit > 0 ? songEnd / m_unit + VisibleLength() / m_unit : 0;
}

void CTimeZoom::RescaleTimes(int oldTb, int newTb)
{
    if (oldTb <= 0 || newTb <= 0)
        return;
    // The zoom stays as it is, so a quarter note keeps its pixel width; going from 120 to 480
    // turns a left time of 240 into 960.
    m_unit = newTb;
    m_left = std::max<int32_t>(MulDivTrunc(m_left, newTb, oldTb), 0);
    m_shownNow = MulDivTrunc(m_shownNow, newTb, oldTb);
}

void CTimeZoom::SetMaxZoom(int maximum)
{
    m_maxZoom = std::max(maximum, 1);
    m_zoom = std::clamp(m_zoom, 1, m_maxZoom);
}

void CTimeZoom::Restore(int zoom, int32_t left)
{
    // A zoom outside the limits is ignored, but the left time is still applied.
    if (zoom >= 1 && zoom <= m_maxZoom)
        m_zoom = zoom;
    SetLeft(left);
}

int32_t CTimeZoom::ScrollLeftTime(unsigned code, int pos, int32_t left, int unit, int32_t visibleTicks, int32_t endTime)
{
    int64_t t = left;
    // The whole code is compared here, without the low-byte mask that Scroll applies.
    switch (code) {
    case kLineLeft: t = std::max<int64_t>(0, t - unit); break;
    case kLineRight: t += unit; break;
    case kPageLeft: t = t >= visibleTicks ? t - visibleTicks : 0; break;
    case kPageRight: t += visibleTicks; break;
    case kLeftEdge: t = 0; break;
    case kRightEdge: t = endTime; break;
    case kThumbPosition:
    case kThumbTrack: t = int64_t(pos) * unit; break;
    default: return left;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX / 2));
}
