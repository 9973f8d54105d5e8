/*
 * Draws an envelope as a line through points and lets the mouse reshape it. PixelOf and ValueAt
 * convert between points and pixels, and painting, hit testing and dragging go through them. A
 * press finds or inserts a point and puts its index in m_drag; moves then rewrite that point, and
 * the release may erase it before EndDrag clears the index. The code relies on m_points staying in
 * ascending x, which is checked at creation and kept by clamping during a drag.
 */
#include "editing/dialogs/EnvelopeCtl.h"

#include "platform/ui/SysColor.h"
#include "ui/ScreenColors.h"

#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kInset = 3; // the drawing area inside the border
constexpr int kReach = 3; // pixels within which the mouse is on the line or a point

// Our own pencil, its point at the bottom left.
const QCursor& PencilCursor()
{
    // Built on first use and kept, since it needs a running GUI and is asked for on each hover
    // move over the line.
    static const QCursor cursor = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.3));
        p.setBrush(QColor(240, 200, 80));
        const QPointF pencil[] = {{1, 20}, {3, 14}, {15, 2}, {19, 6}, {7, 18}};
        p.drawPolygon(pencil, 5);
        p.end();
        // The hot spot (1, 20) is the polygon's first corner, the pencil's tip. Move both
        // together, or clicks land beside the drawn point.
        return QCursor(QPixmap::fromImage(image), 1, 20);
    }();
    return cursor;
}

} // namespace

CEnvelopeCtl::CEnvelopeCtl(bool crossfade) : m_crossfade(crossfade)
{
    // Without tracking, Qt sends moves only while a button is down, and the pencil could not
    // appear on hover.
    setMouseTracking(true);
    // It asks for every key, Escape included, while it has the focus.
    setFocusPolicy(Qt::StrongFocus);
}

bool CEnvelopeCtl::CreateInPlaceOf(QWidget* parent, int id)
{
    // Checked before the parent's item is deleted, so a refusal leaves the dialog as it was. Equal
    // x values pass: they make a vertical step.
    for (size_t i = 1; i < m_points.size(); ++i)
        if (m_points[i].x < m_points[i - 1].x)
            return false;
    QWidget* item = GetDlgItem(parent, id);
    if (!item)
        return false;
    const QRect r = item->geometry();
    delete item;
    setCursor(Qt::ArrowCursor);
    // QRect's right() and bottom() are the last pixel inside, while CRect's edges lie one past it,
    // hence the + 1.
    return Create(parent, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), id);
}

void CEnvelopeCtl::LoadStockFade(int type)
{
    m_points = EnvelopeOfStockFade(type);
    update();
}

CRect CEnvelopeCtl::DrawingRect() const
{
    return CRect(kInset, kInset, width() - kInset, height() - kInset);
}

// The x scale runs from the first point to the last, the y scale from 0 at the bottom to
// kEnvelopeMax at the top. In a 340 by 200 control the drawing area is 3..337 by 3..197, so with x
// from 0 to 10000 the point (5000, 10000) falls on pixel (170, 3).
QPoint CEnvelopeCtl::PixelOf(const SEnvPoint& p) const
{
    const CRect r = DrawingRect();
    const int32_t xmin = m_points.empty() ? 0 : m_points.front().x;
    const int32_t xmax = m_points.empty() ? kEnvelopeMax : m_points.back().x;
    // At least 1, so that points sharing a single x do not divide by zero.
    const int64_t span = std::max<int64_t>(1, xmax - xmin);
    return QPoint(int(r.left + int64_t(r.right - r.left) * (p.x - xmin) / span),
                  int(r.bottom - int64_t(r.bottom - r.top) * p.y / kEnvelopeMax));
}

// The inverse of PixelOf, up to rounding. The pixel is first clamped to the drawing area, so a
// drag outside the control still gives a value on the scale. In a 340 by 200 control with x from 0
// to 10000, pixel (170, 100) gives (5000, 5000); one pixel sideways is about 30 units, so
// converting there and back can shift a value.
SEnvPoint CEnvelopeCtl::ValueAt(QPoint pixel) const
{
    const CRect r = DrawingRect();
    const int32_t xmin = m_points.empty() ? 0 : m_points.front().x;
    const int32_t xmax = m_points.empty() ? kEnvelopeMax : m_points.back().x;
    const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    const int px = std::clamp(pixel.x(), r.left, r.right), py = std::clamp(pixel.y(), r.top, r.bottom);
    return {int32_t(xmin + int64_t(xmax - xmin) * (px - r.left) / w), int32_t(int64_t(kEnvelopeMax) * (r.bottom - py) / h)};
}

void CEnvelopeCtl::OnPaint(CDC& dc)
{
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    // Sunken: dark above and left, light below and right.
    dc.Draw3dRect(client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (m_points.empty())
        return;
    auto line = [&](COLORREF colour, bool mirrored) {
        dc.SelectSolidPen(colour);
        for (size_t i = 0; i < m_points.size(); ++i) {
            SEnvPoint p = m_points[i];
            if (mirrored)
                p.y = kEnvelopeMax - p.y;
            const QPoint at = PixelOf(p);
            if (i == 0)
                dc.MoveTo(at.x(), at.y());
            else
                dc.LineTo(at.x(), at.y());
        }
        // The handles are 5 by 5 pixel squares centred on the points, drawn after the line so that
        // they cover it.
        for (const SEnvPoint& point : m_points) {
            SEnvPoint p = point;
            if (mirrored)
                p.y = kEnvelopeMax - p.y;
            const QPoint at = PixelOf(p);
            dc.FillSolidRect(CRect(at.x() - 2, at.y() - 2, at.x() + 3, at.y() + 3), colour);
        }
    };
    // The mirrored line turns a level of 2000 into 8000. It goes first, so the editable line lies
    // on top where they cross. It takes no clicks: HitTest looks at the unmirrored points.
    if (m_crossfade)
        line(GetScreenColor(scRules), true);
    line(GetScreenColor(scDrawing), false);
}

int CEnvelopeCtl::HitTest(QPoint pt, int* point) const
{
    *point = -1;
    // Segments are tried from left to right and the first hit wins. Within a segment the end
    // points come before the line, so a press near a point drags it instead of adding another
    // beside it.
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const QPoint a = PixelOf(m_points[i]), b = PixelOf(m_points[i + 1]);
        if (pt.x() < a.x() - kReach || pt.x() > b.x() + kReach)
            continue;
        auto near = [&](QPoint p) { return std::abs(pt.x() - p.x()) <= kReach && std::abs(pt.y() - p.y()) <= kReach; };
        if (near(a) || near(b)) {
            *point = int(near(a) ? i : i + 1);
            return int(i);
        }
        // The reach beyond the ends counts for points only. Leaving out vertical segments here
        // also keeps the slope below from dividing by zero.
        if (pt.x() < a.x() || pt.x() > b.x() || a.x() == b.x())
            continue;
        // The line's height at the mouse's x and its x at the mouse's height.
        const double slope = double(b.y() - a.y()) / (b.x() - a.x());
        const double y = a.y() + slope * (pt.x() - a.x());
        bool on = std::abs(pt.y() - y) <= kReach;
        // A sloping line must be within reach both vertically and horizontally. With a slope of
        // 0.5, a mouse 2 pixels above the line is 4 pixels from it sideways and misses. A level
        // line has no x for a given height, so the vertical test alone decides.
        if (on && b.y() != a.y()) {
            const double x = a.x() + (pt.y() - a.y()) / slope;
            on = std::abs(pt.x() - x) <= kReach;
        }
        if (on)
            return int(i);
    }
    return -1;
}

void CEnvelopeCtl::OnLButtonDown(unsigned, QPoint pt)
{
    int point = -1;
    const int segment = HitTest(pt, &point);
    if (segment < 0)
        return;
    if (point < 0) {
        point = segment + 1;
        SEnvPoint added = ValueAt(pt);
        // ValueAt truncates, so the x of a pixel at the segment's start can come out just below
        // that point's x. The clamp keeps the order ascending. The element after the segment
        // exists, because HitTest returns only segments with both ends.
        added.x = std::clamp(added.x, m_points[size_t(segment)].x, m_points[size_t(segment) + 1].x);
        m_points.insert(m_points.begin() + point, added);
    }
    m_drag = point;
    // With the mouse grabbed, moves and the release arrive even outside the control. EndDrag must
    // follow to let it go.
    grabMouse(PencilCursor());
    update();
}

void CEnvelopeCtl::OnMouseMove(unsigned, QPoint pt)
{
    if (m_drag < 0) {
        int point = -1;
        m_segment = HitTest(pt, &point);
        setCursor(m_segment >= 0 ? PencilCursor() : QCursor(Qt::ArrowCursor));
        return;
    }
    // Held between its neighbours; the first and last points move only up and down.
    const size_t i = size_t(m_drag);
    SEnvPoint p = ValueAt(pt);
    // The end points define the x scale of PixelOf and ValueAt, so moving one sideways would shift
    // all the others on screen.
    if (i == 0 || i + 1 == m_points.size())
        p.x = m_points[i].x;
    else
        p.x = std::clamp(p.x, m_points[i - 1].x, m_points[i + 1].x);
    m_points[i] = p;
    update();
}

void CEnvelopeCtl::OnLButtonUp(unsigned, QPoint)
{
    if (m_drag < 0)
        return;
    const size_t i = size_t(m_drag);
    // The first and last points are not candidates for removal, so the envelope keeps its ends.
    // The test looks at where the point is now, not at whether it moved: a plain click on an inner
    // point within reach of its neighbour removes it too.
    if (i > 0 && i + 1 < m_points.size()) {
        const QPoint at = PixelOf(m_points[i]);
        auto near = [&](size_t j) {
            const QPoint n = PixelOf(m_points[j]);
            return std::abs(at.x() - n.x()) <= kReach && std::abs(at.y() - n.y()) <= kReach;
        };
        if (near(i - 1) || near(i + 1))
            m_points.erase(m_points.begin() + m_drag);
    }
    // Comes after the erase, which still needs the index in m_drag.
    EndDrag();
}

bool CEnvelopeCtl::OnKeyDown(QKeyEvent* e)
{
    // Escape is taken only during a drag; otherwise it goes on to the base class like other keys.
    if (e->key() == Qt::Key_Escape && m_drag >= 0) {
        EndDrag(); // the point stays where it was dragged
        return true;
    }
    return CWnd::OnKeyDown(e);
}

void CEnvelopeCtl::EndDrag()
{
    m_drag = -1;
    releaseMouse();
    update();
}
