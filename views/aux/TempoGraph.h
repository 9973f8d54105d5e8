// The tempo axis of the tempo view: the top tempo and the tempo units per pixel, their zoom
// steps and history, the scroll rule the scale and the graph share, and the scale's labels.
// Tempos are hundredths of BPM, 0 to 25000 on the axis.
#pragma once

#include <utility>
#include <vector>

class CTempoGraph {
public:
    static constexpr int kTop = 25000;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 100;
    // Scale lines and labels are this many pixels apart.
    static constexpr int kLabelStep = 20;

    int GetTop() const { return m_top; }
    int GetZoom() const { return m_zoom; }
    void SetTop(int top) { m_top = top; }
    // Both at once, without history (the scale's copy of the graph's axis).
    void SetAxis(int top, int zoom) { m_top = top; m_zoom = zoom; }

    int YOf(int tempo) const { return (m_top - tempo) / m_zoom; }
    int TempoAt(int y) const { return m_top - y * m_zoom; }

    // The zoom buttons' next zoom: in by a fifth (Shift: to 1), out by a quarter (Shift: to 100).
    static int ZoomInStep(int zoom, bool shift);
    static int ZoomOutStep(int zoom, bool shift);

    // A new zoom for a pane of height h, keeping the tempo at its centre; the top stays inside
    // [page + 1, 25000] so that the pane never shows less than a page. False (nothing changes)
    // outside 1..100.
    bool SetVerticalZoom(int zoom, int h);
    void CenterOnTempo(int tempo, int h);
    // The pane showed top..bottom; the band bandTop..bandBottom fills it after. False (nothing
    // changes) for a band at or below 0 or a pane that showed no tempo span.
    bool ZoomToTempoRange(int top, int bottom, int bandTop, int bandBottom);
    void PushHistory() { m_history.emplace_back(m_top, m_zoom); }
    bool PopHistory();
    const std::vector<std::pair<int, int>>& GetHistory() const { return m_history; }

    // The vertical scroll codes (SB_*): page = h x zoom, a line a fifth of it. False when refused.
    bool Scroll(int code, int pos, int h);
    int Page(int h) const { return h * m_zoom; }

    // The scale's labels within [clipTop, clipBottom): (y, tempo), top down, the line at tempo 0
    // last when it is inside.
    std::vector<std::pair<int, int>> Labels(int clipTop, int clipBottom) const;

private:
    int m_top = kTop;
    int m_zoom = 1;
    std::vector<std::pair<int, int>> m_history;  // (top, zoom)
};
