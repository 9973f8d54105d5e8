/*
 * Does the arithmetic of a vertical tempo scale: m_top is the tempo at the upper edge and m_zoom
 * the tempo units per pixel, so pixel y stands for m_top - y * m_zoom. Zooming saves both in a
 * history that PopHistory takes back; scrolling and centring do not.
 */
#include "views/aux/TempoGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Wnd.h"
#include "ui/SplitterWnd.h"

int CTempoGraph::ZoomInStep(int zoom, bool shift)
{
    if (shift)
        return kMinZoom;
    return std::max(kMinZoom, static_cast<int>(zoom * 0.8));
}

int CTempoGraph::ZoomOutStep(int zoom, bool shift)
{
    if (shift)
        return kMaxZoom;
    if (zoom == 1)
        return 2;
    // Rounding up keeps small zooms moving: 2 gives 2.5 and so 3, where truncation would stay at
    // 2.
    const int out = static_cast<int>(std::ceil(zoom * 1.25));
    return std::min(out, kMaxZoom);
}

bool CTempoGraph::SetVerticalZoom(int zoom, int h)
{
    if (zoom < kMinZoom || zoom > kMaxZoom)
        return false;
    PushHistory();
    // Keeps the middle tempo in place: h 200, top 500, zoom 2 to 1 gives 500 + 100 - 200 = 400,
    // middle 300 both times.
    const int top = m_top + h * zoom / 2 - m_zoom * h / 2;
    m_zoom = zoom;
    // Zooming near the bottom must not push the page below tempo 0.
    m_top = std::clamp(top, std::min(Page(h) + 1, kTop), kTop);
    return true;
}

void CTempoGraph::CenterOnTempo(int tempo, int h)
{
    m_top = std::min(kTop, tempo + (h / 2) * m_zoom);
}

bool CTempoGraph::ZoomToTempoRange(int top, int bottom, int bandTop, int bandBottom)
{
    if (bandTop <= 0 || top == bottom)
        return false;
    PushHistory();
    // A band 200 to 150 in a view 300 to 100 gives 0.25, so zoom 4 becomes 1.
    const double ratio = static_cast<double>(bandTop - std::max(bandBottom, 0)) / (top - bottom);
    m_zoom = std::clamp(static_cast<int>(ratio * m_zoom), kMinZoom, kMaxZoom);
    m_top = bandTop;
    return true;
}

bool CTempoGraph::PopHistory()
{
    if (m_history.empty())
        return false;
    std::tie(m_top, m_zoom) = m_history.back();
    m_history.pop_back();
    return true;
}

bool CTempoGraph::Scroll(int code, int pos, int h)
{
    const int p = Page(h);
    const int step = p / 5;
    int top = m_top;
    switch (code) {
    case SB_LINEUP:
        if (top >= kTop)
            return false;
        top = std::min(kTop, top + step);
        break;
    case SB_LINEDOWN:
        if (top <= p + 1)
            return false;
        top = std::max(0, top - step);
        break;
    case SB_PAGEUP:
        top = top + p <= kTop ? top + p : kTop;
        break;
    case SB_PAGEDOWN:
        top = top - p >= p + 1 ? top - p : p + 1;
        break;
    case 6:  // top
        if (top >= kTop)
            return false;
        top = kTop;
        break;
    case 7:  // bottom
        if (top <= p + 1)
            return false;
        top = p + 1;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb counts downwards: position 0 is kTop.
        top = kTop - pos;
        break;
    default:
        return false;
    }
    if (top == m_top)
        return false;
    m_top = top;
    return true;
}

std::vector<std::pair<int, int>> CTempoGraph::Labels(int clipTop, int clipBottom) const
{
    std::vector<std::pair<int, int>> out;
    const int unit = kLabelStep * m_zoom;
    clipBottom = std::min(clipBottom, m_top / m_zoom);
    // The highest multiple of unit not above m_top. At zoom 2, unit 40 and m_top 250, that is 240
    // at y = 5.
    int value = m_top - m_top % unit;
    for (int y = (m_top % unit) / m_zoom; value >= 0 && y < clipBottom; y += kLabelStep, value -= unit)
        if (y >= clipTop)
            out.emplace_back(y, value);
    // The loop stops short of this y, so the 0 label is added here.
    const int zeroY = m_top / m_zoom;
    if (zeroY >= clipTop && zeroY <= clipBottom && (out.empty() || out.back().second != 0))
        out.emplace_back(zeroY, 0);
    return out;
}
