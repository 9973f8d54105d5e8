// What panel controls draw with: a QPainter whose origin is the panel's (the window's scroll
// position already taken off), the panel it draws for, and the drawing rules the controls share:
// COLORREF <-> QColor, the library's two fonts, the rounding MulDiv, raised and sunken frames,
// checkered strips, and the 8 x 8 patterns whose set bits turn black (hatch and shadow).
#pragma once

#include "panels/model/PanelRect.h"

#include <cstdint>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

class CPanel;
class CWidgetCtl;

class CPanelDC {
public:
    // panel may be null (nothing then shows bitmaps).
    CPanelDC(QPainter& painter, CPanel* panel) : m_painter(painter), m_panel(panel) {}
    CPanelDC(const CPanelDC&) = delete;
    CPanelDC& operator=(const CPanelDC&) = delete;

    QPainter& Painter() { return m_painter; }
    CPanel* GetPanel() const { return m_panel; }
    // Whether the panel shows widget pictures.
    bool ShowsBitmaps() const;

private:
    QPainter& m_painter;
    CPanel* m_panel;
};

inline QColor PanelColor(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}
inline uint32_t PanelColorRef(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}
inline QRect ToQRect(const SPanelRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The library's fonts (kPanelFontValue, 8 points; kPanelFontSmall, 6 points) in the application's
// family, without antialiasing, so the pixels are the same on every screen.
QFont PanelFont(int font);
// The height of one line of "Xy" in the font: what the layout gives a strip.
int PanelFontTextHeight(int font);

// a * b / c through 64 bits, rounded to nearest (halves away from zero); -1 when c is 0.
int32_t PanelMulDiv(int32_t a, int32_t b, int32_t c);

// One-pixel frames on the rectangle's edges: light top and left, dark bottom and right (raised)
// or the other way round (sunken), in the library's system colours.
void DrawPanelRaisedFrame(QPainter& p, const SPanelRect& r);
void DrawPanelSunkenFrame(QPainter& p, const SPanelRect& r);
// An 8 x 8 checkerboard of two colours over r, aligned on the panel's origin.
void FillPanelChecker(QPainter& p, const SPanelRect& r, uint32_t first, uint32_t second);
// Rows of an 8 x 8 pattern (bit 7 leftmost), repeated from the panel's origin: each set bit
// turns its pixel in r black, the others stay.
void BlackenPanelPattern(QPainter& p, const SPanelRect& r, const uint8_t rows[8]);
// Clips away rects (panel coordinates) from the painter's current clip.
void ExcludePanelRects(QPainter& p, const std::vector<SPanelRect>& rects);
// The rectangles of the control's covering siblings (here and in every enclosing cluster).
std::vector<SPanelRect> CoveringRects(const CWidgetCtl& ctl);
