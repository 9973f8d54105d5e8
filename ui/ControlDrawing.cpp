// Ellipses, arcs, polygons and the fader well.
#include "ui/ControlDrawing.h"

#include <QFontMetrics>
#include <cmath>
#include <numbers>

namespace {
QRectF ArcBox(const CRect& box)
{
    // QPainter's aliased outline covers width + 1 pixels; the box excludes its far edges.
    return QRectF(box.left, box.top, box.Width() - 1, box.Height() - 1);
}

// The direction from the box's centre to p in degrees, 0 up to 360, counterclockwise from the
// right. The y difference is negated because screen y grows downwards: in a box from 0 to 11 the
// centre is 5, and (5, 0) gives 90.
double RadialAngle(const CRect& box, QPoint p)
{
    const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double a = std::atan2(-(p.y() - cy), p.x() - cx) * 180.0 / std::numbers::pi;
    if (a < 0)
        a += 360.0;
    return a;
}
}  // namespace

void DrawEllipse(CDC& dc, const CRect& box, const QPen& pen, const QBrush& brush)
{
    if (box.IsRectEmpty())
        return;
    QPainter& p = dc.Painter();
    // Saving and restoring the painter keeps the pen, brush and render hint set here from leaking
    // into the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawEllipse(ArcBox(box));
    p.restore();
}

void DrawArc(CDC& dc, const CRect& box, QPoint start, QPoint end, const QPen& pen)
{
    if (box.IsRectEmpty())
        return;
    const double a0 = RadialAngle(box, start), a1 = RadialAngle(box, end);
    double span = a1 - a0;
    // Keeps the sweep counterclockwise across 0: from 350 to 10 the difference is -340, which
    // becomes 20. Equal angles give 360, the full ellipse.
    if (span <= 0)
        span += 360.0;
    QPainter& p = dc.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, so 90 is passed as 1440.
    p.drawArc(ArcBox(box), static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
    p.restore();
}

void DrawPolygon(CDC& dc, const std::vector<QPoint>& pts, const QPen& pen, const QBrush& brush)
{
    if (pts.size() < 2)
        return;
    QPainter& p = dc.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPolygon(pts.data(), static_cast<int>(pts.size()), Qt::OddEvenFill);
    p.restore();
}

void DrawDottedFrame(CDC& dc, int left, int top, int right, int bottom)
{
    QPainter& p = dc.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The corners are drawn on directly, so right and bottom belong to the frame, unlike the far
    // edges of the CRect boxes above.
    const QPoint pts[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    p.drawPolygon(pts, 4);
    p.restore();
}

void DrawFaderWell(CDC& dc, const CRect& client, bool locked, COLORREF color)
{
    // The fill covers the whole client, so the frame has to be drawn after it.
    dc.FillSolidRect(client, locked ? color : GetSysColor(COLOR_BTNSHADOW));
    dc.Draw3dRect(client, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

QFont CellHeightFont(const QString& family, int cellHeight)
{
    QFont f(family);
    f.setWeight(QFont::Normal);
    // A pixel size sets the size of the letters, and the line is usually higher. The search starts
    // at the cell height and steps down one pixel at a time until the measured line fits.
    for (int px = std::max(1, cellHeight); px > 1; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).height() <= cellHeight)
            break;
    }
    return f;
}
