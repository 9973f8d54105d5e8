/*
 * Converts between content units and pixels along one axis and keeps zoom, origin and scroll bar
 * consistent with each other. UpdateScrollBar derives the steps, the largest origin and the scroll
 * range from zoom, extent and pane size, so it has to run after any of these changes. Scroll turns
 * a scroll code into an origin within those limits, and ScrollTo stores it, moves the thumb and
 * shifts or repaints the windows.
 */
#include "views/audio/AudioAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves round up, for negative values too: 2.5 gives 3 and -0.5 gives 0.
int64_t NearestUnits(double x)
{
    return static_cast<int64_t>(std::floor(x + 0.5));
}

} // namespace

void CAudioAxis::Setup(float zoom, int lineAmount, float maxZoom, float minZoom, int orientation,
                       IAudioAxisWindows* windows)
{
    m_zoom = zoom;
    m_lineAmount = lineAmount;
    m_maxZoom = maxZoom;
    m_minZoom = minZoom;
    m_orientation = orientation;
    m_windows = windows;
}

int CAudioAxis::VisibleSize() const
{
    return m_windows ? std::max(0, m_windows->VisibleSize()) : 0;
}

int64_t CAudioAxis::VisibleUnits() const
{
    return NearestUnits(VisibleSize() * static_cast<double>(m_zoom));
}

// Value and origin are rounded separately, so the pixel distance between two values stays the same
// wherever the pane is scrolled. With zoom 10, origin 14 and value 26 this is 3 - 1 = 2, where
// rounding the difference 1.2 would give 1.
int CAudioAxis::ToPixel(int64_t v) const
{
    const double z = m_zoom;
    const int64_t p = NearestUnits(static_cast<double>(v) / z) - NearestUnits(static_cast<double>(m_origin) / z);
    return static_cast<int>(std::clamp<int64_t>(p, -kMaxPixel, kMaxPixel));
}

int64_t CAudioAxis::ToValue(int pixel) const
{
    return NearestUnits(pixel * static_cast<double>(m_zoom) + static_cast<double>(m_origin));
}

bool CAudioAxis::ZoomIn(double factor)
{
    // A smaller zoom shows more detail. The last step is cut to the limit and still counts as a
    // change; the next call returns false.
    if (!(m_zoom > m_minZoom))
        return false;
    m_zoom = static_cast<float>(std::max<double>(m_zoom / factor, m_minZoom));
    return true;
}

bool CAudioAxis::ZoomOut(double factor)
{
    if (!(m_zoom < m_maxZoom))
        return false;
    m_zoom = static_cast<float>(std::min<double>(m_zoom * factor, m_maxZoom));
    return true;
}

bool CAudioAxis::SetZoom(double zoom)
{
    if (zoom >= m_minZoom && zoom <= m_maxZoom)
        m_zoom = static_cast<float>(zoom);
    return true;
}

bool CAudioAxis::StepZoom(bool in, bool shift)
{
    if (in) {
        if (!shift)
            return ZoomIn(1.2);
        if (!(m_zoom > m_minZoom))
            return false;
        m_zoom = m_minZoom;
        return true;
    }
    if (!shift)
        return ZoomOut(1.2);
    bool changed = false;
    // From 1000 with a maximum of 10000 this passes 2000, 4000 and 8000, stops at 10000, and
    // reports a change.
    for (int i = 0; i < 32 && ZoomOut(2.0); ++i)
        changed = true;
    return changed;
}

int CAudioAxis::ThumbFor(int64_t origin) const
{
    if (m_maxOrigin <= 0)
        return 0;
    const int64_t thumb = static_cast<int64_t>(m_scrollRange) * origin / m_maxOrigin;
    return static_cast<int>(std::clamp<int64_t>(thumb, 0, m_scrollRange));
}

void CAudioAxis::UpdateScrollBar()
{
    if (!m_windows)
        return;
    // The origin is set to 0 meanwhile because ToPixel measures from it, and the scroll range must
    // count from the start of the content. It is put back only if there is something to scroll.
    const int64_t origin = m_origin;
    m_origin = 0;
    const int size = VisibleSize();
    const int64_t extentPixels = NearestUnits(static_cast<double>(m_extent) / m_zoom);
    if (size < extentPixels) {
        m_enabled = true;
        // For 400 pixels at zoom 1000 and an extent of 1000000, 400000 units are visible: page
        // step 200000, line step 25000, largest origin 600000, scroll range 600.
        const int64_t visible = NearestUnits(size * static_cast<double>(m_zoom));
        m_pageStep = visible > 3 ? visible / 2 : 1;
        m_lineStep = std::max<int64_t>(visible / 16, 1);
        m_maxOrigin = std::max<int64_t>(m_extent - visible, 0);
        m_scrollRange = std::clamp(ToPixel(m_maxOrigin), 0, kMaxPixel);
        m_origin = origin;
        m_thumb = ThumbFor(m_origin);
        m_windows->SetScrollBar(true, m_scrollRange, m_thumb);
    } else {
        // The whole content fits: nothing to scroll, the pane starts at 0.
        m_enabled = false;
        m_maxOrigin = 0;
        m_scrollRange = 0;
        m_thumb = 0;
        m_windows->SetScrollBar(false, 0, 0);
    }
}

void CAudioAxis::Scroll(int code, int thumb)
{
    int64_t origin = m_origin;
    switch (code) {
    case kScrollLineUp: origin -= m_lineStep; break;
    case kScrollLineDown: origin += m_lineStep; break;
    case kScrollPageUp: origin -= m_pageStep; break;
    case kScrollPageDown: origin += m_pageStep; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        // The reverse of ThumbFor: with range 600 and largest origin 600000, thumb 150 gives
        // 150000.
        origin = m_scrollRange > 0 ? static_cast<int64_t>(thumb) * m_maxOrigin / m_scrollRange : 0;
        break;
    case kScrollTop: origin = 0; break;
    case kScrollBottom: origin = m_maxOrigin; break;
    default: return;
    }
    // ScrollTo does not limit the origin itself, so it is done here.
    ScrollTo(std::clamp<int64_t>(origin, 0, std::max<int64_t>(m_maxOrigin, 0)), true);
}

int CAudioAxis::ScrollTo(int64_t origin, bool redraw)
{
    if (!m_windows || origin == m_origin || m_maxOrigin <= 0)
        return m_thumb;
    const double z = m_zoom;
    // Rounded as in ToPixel, so the shifted picture lines up with what is painted afterwards. It
    // is positive when the origin falls, moving the content towards higher pixels.
    const int64_t shift = NearestUnits(static_cast<double>(m_origin) / z) - NearestUnits(static_cast<double>(origin) / z);
    m_origin = origin;
    m_thumb = ThumbFor(origin);
    m_windows->SetScrollBar(m_enabled, m_scrollRange, m_thumb);
    if (redraw) {
        // Below a unit per pixel a shift of whole pixels does not match the content: repaint.
        if (m_zoom > 1.0f && std::llabs(shift) < kMaxPixel)
            m_windows->ScrollWindows(static_cast<int>(shift));
        else
            m_windows->InvalidateWindows();
    }
    return m_thumb;
}

bool CAudioAxis::AutoScroll(int& p, bool keepNegativeAtStart)
{
    const int size = VisibleSize();
    if (p < 0) {
        if (m_origin > 0) {
            p = 0;
            Scroll(kScrollLineUp, 0);
        } else if (!keepNegativeAtStart) {
            p = 0;
        }
        return true;
    }
    if (p >= size) {
        // In a pane of 400 pixels a drag to 450 becomes 399; an empty pane gives 0.
        p = std::max(0, size - 1);
        Scroll(kScrollLineDown, 0);
        return true;
    }
    return false;
}
