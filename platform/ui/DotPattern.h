// A dot pattern that greys an area out: a checkerboard, or a sparse grid of dots.
#pragma once

#include "platform/ui/DC.h"

#include <QImage>

class CDotPattern {
public:
    // density 0: every other pixel (periods 2 and 2); 1: every third pixel of every other row,
    // shifted by one per dotted row (periods 3 and 2). Width and height must exceed the periods.
    CDotPattern(int width, int height, int originX, int originY, int density);

    // Blackens the pattern's dots inside the rectangle, leaving the other pixels as they are.
    void Fill(CDC& dc, const CRect& rect) const;

    bool IsDot(int col, int row) const { return m_bitmap.pixelIndex(col, row) == 0; }
    int PeriodX() const { return m_periodX; }
    int PeriodY() const { return m_periodY; }

private:
    int m_width, m_height;
    int m_originX, m_originY;
    int m_periodX, m_periodY;
    QImage m_bitmap;  // monochrome: index 0 black (a dot), 1 white
};
