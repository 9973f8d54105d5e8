// Rectangles with exclusive right and bottom edges, as the drawing code and the layouts count them.
#pragma once

#include <QRect>

// Holds four edges, with right and bottom lying one past the last pixel, so widths are plain
// differences and adjoining rectangles share an edge value. Edges are not put in order: a reversed
// rectangle has a negative size and counts as empty.
struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // QRect's own right() is left + width - 1, so the edge is computed: left 10 and width 5 give
    // 15, not 14.
    explicit CRect(const QRect& r) : left(r.left()), top(r.top()), right(r.left() + r.width()),
                                     bottom(r.top() + r.height()) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    constexpr bool operator==(const CRect&) const = default;
};
