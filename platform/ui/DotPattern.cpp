// Grey-out dot patterns, tiled with an AND so that only the dots darken the target.
#include "platform/ui/DotPattern.h"

#include <algorithm>

// The minimum sizes of 4 and 3 stay above the largest periods, 3 and 2, so in Fill the part of the
// bitmap after the starting column or row is never empty and its loops advance.
CDotPattern::CDotPattern(int width, int height, int originX, int originY, int density)
    : m_width(std::max(width, 4)), m_height(std::max(height, 3)), m_originX(originX), m_originY(originY),
      m_periodX(density == 0 ? 2 : 3), m_periodY(2),
      m_bitmap(m_width, m_height, QImage::Format_Mono)
{
    m_bitmap.setColorTable({0xFF000000, 0xFFFFFFFF});
    m_bitmap.fill(1);
    if (density == 0) {
        for (int y = 0; y < m_height; ++y)
            for (int x = y % 2; x < m_width; x += 2)
                m_bitmap.setPixel(x, y, 0);
    } else {
        for (int y = 0, shift = 0; y < m_height; y += 2, ++shift)
            for (int x = shift % 3; x < m_width; x += 3)
                m_bitmap.setPixel(x, y, 0);
    }
}

void CDotPattern::Fill(CDC& dc, const CRect& rect) const
{
    QPainter& p = dc.Painter();
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    const QImage src = m_bitmap.convertToFormat(QImage::Format_RGB32);
    // The % operator keeps the sign of a negative coordinate: -1 % 3 is -1, which this turns into
    // 2.
    auto mod = [](int a, int m) { return ((a % m) + m) % m; };
    for (int x = rect.left; x < rect.right;) {
        // Each tile starts at the column that continues the last one. With m_width 8 and period 3,
        // a tile from column 0 ends at column 7 and the next starts at 8 mod 3, column 2.
        const int col = mod(x + m_originX, m_periodX);
        const int w = std::min(m_width - col, rect.right - x);
        for (int y = rect.top; y < rect.bottom;) {
            const int row = mod(y + m_originY, m_periodY);
            const int h = std::min(m_height - row, rect.bottom - y);
            p.drawImage(QPoint(x, y), src, QRect(col, row, w, h));
            y += h;
        }
        x += w;
    }
    p.restore();
}
