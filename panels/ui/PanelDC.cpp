// The controls' shared drawing rules.
#include "panels/ui/PanelDC.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetCtl.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>

bool CPanelDC::ShowsBitmaps() const
{
    return m_panel && m_panel->ShowsBitmaps();
}

QFont PanelFont(int font)
{
    QFont f = QGuiApplication::font();
    f.setPointSize(font == kPanelFontSmall ? 6 : 8);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

int PanelFontTextHeight(int font)
{
    return QFontMetrics(PanelFont(font)).boundingRect(QStringLiteral("Xy")).height();
}

int32_t PanelMulDiv(int32_t a, int32_t b, int32_t c)
{
    // Answered before the division below, which would otherwise divide by zero.
    if (c == 0)
        return -1;
    const int64_t n = int64_t(a) * int64_t(b);
    const int64_t d = c;
    const bool negative = (n < 0) != (d < 0);
    const int64_t an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
    // Works on magnitudes, so adding half the divisor rounds halves away from zero on both sides:
    // 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
    const int64_t q = (an + ad / 2) / ad;
    const int64_t r = negative ? -q : q;
    // A quotient outside 32 bits is clamped, not wrapped.
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
}

namespace {

void Frame(QPainter& p, const SPanelRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // The light top and left bars stop one pixel short, which leaves the top-right and bottom-left
    // corners to the second colour. On a 10 x 10 frame at 0 the top bar covers x 0 to 8 and the
    // right bar holds x 9.
    p.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), topLeft);
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), bottomRight);
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), bottomRight);
}

} // namespace

void DrawPanelRaisedFrame(QPainter& p, const SPanelRect& r)
{
    Frame(p, r, PanelColor(GetPanelSysColor(kPanelBtnHighlight)), PanelColor(GetPanelSysColor(kPanelBtnShadow)));
}

void DrawPanelSunkenFrame(QPainter& p, const SPanelRect& r)
{
    Frame(p, r, PanelColor(GetPanelSysColor(kPanelBtnShadow)), PanelColor(GetPanelSysColor(kPanelBtnHighlight)));
}

void FillPanelChecker(QPainter& p, const SPanelRect& r, uint32_t first, uint32_t second)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    QImage tile(8, 8, QImage::Format_RGB32);
    const QRgb a = PanelColor(first).rgb(), b = PanelColor(second).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (x + y) % 2 ? b : a);
    // A texture brush is laid from the painter's origin, not from r, so partial repaints and
    // neighbouring strips join without a shift.
    p.fillRect(ToQRect(r), QBrush(tile));
}

void BlackenPanelPattern(QPainter& p, const SPanelRect& r, const uint8_t rows[8])
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    // Bit 7 is tested first: a row of 0x81 blackens x 0 and x 7. Clear bits become fully
    // transparent pixels, which is why the tile needs an alpha format.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, rows[y] & (0x80 >> x) ? 0xFF000000u : 0u);
    p.fillRect(ToQRect(r), QBrush(tile));
}

void ExcludePanelRects(QPainter& p, const std::vector<SPanelRect>& rects)
{
    if (rects.empty())
        return;
    // With no clip set there is no region to subtract from, so a rectangle far larger than a panel
    // is used, from -16777216 to 16777216 each way. setClipRegion replaces the clip, so the
    // current one has to be the starting point.
    QRegion keep = p.hasClipping() ? p.clipRegion() : QRegion(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
    for (const SPanelRect& r : rects)
        keep -= ToQRect(r);
    p.setClipRegion(keep);
}

std::vector<SPanelRect> CoveringRects(const CWidgetCtl& ctl)
{
    std::vector<SPanelRect> covering;
    CWidget* widget = ctl.GetWidget();
    // A widget without a parent has no siblings to cover it, so the list stays empty.
    if (widget && widget->GetParent())
        widget->GetParent()->ExcludeCoveringChildren(widget, covering);
    return covering;
}
