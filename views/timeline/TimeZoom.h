// The horizontal zoom and position of a time column: pixels per quarter note, the time at the left
// edge, tick <-> pixel conversion, the zoom history and the scroll steps. The ruler owns one and
// every pane of its column converts through it; it needs no window, so it is tested on its own.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

class CTimeZoom {
public:
    // A pane's left time after a horizontal scroll code (a line is one unit of ticks, a page the
    // visible ticks, the right edge the song's end, the thumb pos units), held to 0..INT32_MAX / 2;
    // left unchanged for codes above the thumb's and the edges'.
    static int32_t ScrollLeftTime(unsigned code, int pos, int32_t left, int unit, int32_t visibleTicks,
                                  int32_t endTime);

    // Horizontal scroll codes.
    enum { kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5,
           kLeftEdge = 6, kRightEdge = 7 };

    // Lengths: ticks x zoom / unit and back, truncated.
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;
    // Ticks across the client width.
    int32_t VisibleLength() const { return PixelsToTicks(m_clientWidth); }
    bool IsInView(int32_t t) const { return t >= m_left && int64_t(t) < int64_t(m_left) + VisibleLength(); }

    // Each answers whether the zoom or left time changed (the owner then syncs its panes).
    bool ZoomToRange(int32_t from, int32_t to);
    bool CenterOnTime(int32_t t);
    bool SetZoom(int zoom);
    void PushZoomHistory();
    bool PopZoomHistory();
    // The zoom buttons: a quarter more or a fifth less, or to the limit with Shift.
    bool ZoomIn(bool toLimit);
    bool ZoomOut(bool toLimit);
    bool CanZoomIn() const { return m_zoom < m_maxZoom; }
    bool CanZoomOut() const { return m_zoom > 1; }

    // One horizontal scroll code (low byte; codes above 7 do nothing) with the thumb position in
    // units; true when the left time moved.
    bool Scroll(unsigned code, int pos, int32_t songEnd);
    // The horizontal scroll bar: 0 .. maximum, at position.
    int ScrollMax(int32_t songEnd) const;
    int ScrollPos() const { return m_unit > 0 ? m_left / m_unit : 0; }

    // A saved zoom and left time put back as they were, without a history entry.
    void Restore(int zoom, int32_t left);
    // The timebase changed: left and shown Now follow it.
    void RescaleTimes(int oldTb, int newTb);

    int32_t GetLeft() const { return m_left; }
    void SetLeft(int32_t left) { m_left = left < 0 ? 0 : left; }
    int32_t GetShownNow() const { return m_shownNow; }
    void SetShownNow(int32_t now) { m_shownNow = now; }
    int GetUnit() const { return m_unit; }
    void SetUnit(int unit) { m_unit = unit > 0 ? unit : 1; }
    int GetZoom() const { return m_zoom; }
    int GetMaxZoom() const { return m_maxZoom; }
    // Also brings the zoom inside the new limit.
    void SetMaxZoom(int maximum);
    int GetScrollStep() const { return m_scrollStep; }
    void SetScrollStep(int step) { m_scrollStep = step > 0 ? step : 1; }
    int GetClientWidth() const { return m_clientWidth; }
    void SetClientWidth(int width) { m_clientWidth = width > 0 ? width : 0; }
    size_t GetHistoryCount() const { return m_history.size(); }

private:
    struct SHistory {
        int zoom;
        int32_t left;
    };

    int32_t m_left = 0;
    int32_t m_shownNow = 0;
    int m_unit = 120;
    int m_zoom = 10;
    int m_maxZoom = 1000;
    int m_scrollStep = 1;
    int m_clientWidth = 0;
    std::vector<SHistory> m_history;
};
