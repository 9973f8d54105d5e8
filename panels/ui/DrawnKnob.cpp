// The knob: a round face and a pointer sweeping 270 degrees clockwise from the lower left (low)
// over the top to the lower right (high), with a dead zone at the bottom. A value change
// repaints only the pointer's box.
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelWindow.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelPictures.h"

#include <algorithm>
#include <cmath>

bool CDrawnKnob::UsesForeBitmap(const CPanelDC& dc) const
{
    return dc.ShowsBitmaps() && HasForeBitmap();
}

QPoint CDrawnKnob::Centre() const
{
    return {m_body.left + m_body.Width() / 2, m_body.top + m_body.Height() / 2};
}

// Takes the angle of the point around the centre and maps it onto the range. As y grows downwards,
// angles grow clockwise from the right: 135 degrees is the lower left (low) and 45 the lower right
// (high).
int32_t CDrawnKnob::PointToValue(int32_t x, int32_t y) const
{
    const QPoint c = Centre();
    double dx = x - c.x(), dy = y - c.y();
    // The exact centre has no direction, so it is treated as a point to the lower right, which
    // gives the maximum.
    if (dx == 0 && dy == 0)
        dx = dy = 1;
    double a = std::atan2(dy, dx) * 57.295827908797776;
    // The dead zone snaps to the nearer end: 60 degrees becomes 45 (high) and 120 becomes 135
    // (low).
    if (a > 45 && a <= 90)
        a = 45;
    else if (a > 90 && a < 135)
        a = 135;
    // Turned so that the low end is 0 and the high end 270. A point to the right, at 0 degrees,
    // gives -135 and wraps to 225.
    double h = a - 135;
    if (h < 0)
        h += 360;
    // The span is taken in double, so a wide range cannot overflow. The offset is truncated: with
    // a range of 0 to 127, h = 268 gives 126.06 and so 126.
    return int32_t(m_min + std::trunc((double(m_max) - m_min) * h / 270));
}

// The inverse of PointToValue, in radians: 2.36 is about 135 degrees and 4.71 about 270. With a
// range of 0 to 127, value 0 lies at 2.36 (lower left) and 127 at 7.07, a full turn past the lower
// right. An empty range divides by 1 instead of 0.
QPoint CDrawnKnob::ValueToPoint(int32_t v, bool showsBitmaps) const
{
    const int32_t r = m_max != m_min ? m_max - m_min : 1;
    int32_t radius = std::min(m_body.Width(), m_body.Height()) / 2;
    // A pointer picture is centred on the tip, so it runs on a smaller circle: a body 40 across
    // gives 16 instead of 20, less the 2 taken off below.
    if (showsBitmaps && HasForeBitmap())
        radius = radius * 4 / 5;
    const double t = (double(v) - m_min) * 4.71 / r + 2.36;
    const QPoint c = Centre();
    return {c.x() + int(std::trunc(std::cos(t) * (radius - 2))), c.y() + int(std::trunc((radius - 2) * std::sin(t)))};
}

int32_t CDrawnKnob::InactiveValue() const
{
    return std::clamp((GetHigh() - GetLow()) / 2, GetLow(), GetHigh());
}

// Body, value update and drag outline all take the pointer's position from here, so an inactive
// knob rests in one place whatever its widget holds.
int32_t CDrawnKnob::ShownValue() const
{
    return IsActive() ? CtlWidgetValue(*this) : InactiveValue();
}

// Must follow the placement in DrawPointer, including the (w + 1) / 2 rounding, or erasing leaves
// traces. A picture 9 wide with its tip at x = 50 covers 45 up to, but not including, 54. The line
// form adds a margin for the strokes drawn one pixel left and one pixel up.
SPanelRect CDrawnKnob::GetPointerBox(int32_t v, bool showsBitmaps) const
{
    const QPoint tip = ValueToPoint(std::clamp(v, GetLow(), GetHigh()), showsBitmaps);
    if (showsBitmaps && HasForeBitmap()) {
        const int32_t w = m_foreBitmap.GetWidth(), h = m_foreBitmap.GetHeight();
        const int32_t left = tip.x() - (w + 1) / 2, top = tip.y() - (h + 1) / 2;
        return {left, top, left + w, top + h};
    }
    const QPoint c = Centre();
    return {std::min(tip.x(), c.x()) - 1, std::min(tip.y(), c.y()) - 1, std::max(tip.x(), c.x()) + 2,
            std::max(tip.y(), c.y()) + 2};
}

void CDrawnKnob::DrawFace(CPanelDC& dc)
{
    QPainter& p = dc.Painter();
    const int32_t s = std::min(m_body.Width(), m_body.Height());
    const int32_t left = m_body.left, top = m_body.top;
    // The picture is inset by one pixel on each side, so it needs more than two pixels; a smaller
    // face falls through to the drawn circle.
    if (dc.ShowsBitmaps() && HasBackBitmap() && s > 2) {
        DrawPanelBitmapTransparent(p, m_backBitmap, left + 1, top + 1, s - 2, s - 2, 0xFFFFFF);
        return;
    }
    if (s <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(PanelColor(m_backColor));
    p.drawEllipse(QRect(left, top, s - 1, s - 1));
    if (s > 3) {
        const QRect inner(left + 1, top + 1, s - 3, s - 3);
        p.setPen(QPen(Qt::white, 0));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the right. This
        // half runs over the upper left in white and the next over the lower right in shadow,
        // which makes the face look raised.
        p.drawArc(inner, 45 * 16, 180 * 16);
        p.setPen(QPen(PanelColor(GetPanelSysColor(kPanelBtnShadow)), 0));
        p.drawArc(inner, 225 * 16, 180 * 16);
    }
    p.restore();
}

void CDrawnKnob::DrawPointer(CPanelDC& dc, int32_t v)
{
    const bool bitmaps = dc.ShowsBitmaps();
    // A value outside the limits points at the nearer end. The clamp needs the low limit not to
    // exceed the high one.
    const QPoint tip = ValueToPoint(std::clamp(v, GetLow(), GetHigh()), bitmaps);
    QPainter& p = dc.Painter();
    if (UsesForeBitmap(dc)) {
        DrawPanelBitmapTransparent(p, m_foreBitmap, tip.x() - (m_foreBitmap.GetWidth() + 1) / 2,
                                   tip.y() - (m_foreBitmap.GetHeight() + 1) / 2, kOwnBitmapSize, kOwnBitmapSize,
                                   0xFFFFFF);
        return;
    }
    const QPoint c = Centre();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(PanelColor(m_foreColor), 0));
    // Three strokes, one shifted left and one shifted up, make the pointer thicker than a single
    // line.
    p.drawLine(tip.x() - 1, tip.y(), c.x() - 1, c.y());
    p.drawLine(tip.x(), tip.y() - 1, c.x(), c.y() - 1);
    p.drawLine(tip, c);
    p.restore();
}

void CDrawnKnob::ErasePointer(CPanelDC& dc, int32_t v)
{
    const SPanelRect box = GetPointerBox(v, dc.ShowsBitmaps());
    QPainter& p = dc.Painter();
    p.save();
    // Background and face are drawn at full size under this clip, so the pixels inside the box
    // match the rest of the face while nothing outside it changes.
    p.setClipRect(ToQRect(box), Qt::IntersectClip);
    // What lies behind a transparent face shows again too.
    DrawBackground(dc, m_body);
    DrawFace(dc);
    p.restore();
}

void CDrawnKnob::DrawBody(CPanelDC& dc)
{
    DrawFace(dc);
    DrawPointer(dc, ShownValue());
}

// The old value must be the one the pointer was last drawn at, since only its box is cleared.
void CDrawnKnob::UpdateValue(CPanelDC& dc, int32_t old)
{
    const int32_t now = CtlWidgetValue(*this);
    if (old == now)
        return;
    QPainter& p = dc.Painter();
    p.save();
    ExcludePanelRects(p, CoveringRects(*this));
    DrawValue(dc);
    // Erasing comes before drawing because the two boxes can overlap, and the new pointer would be
    // damaged. An inactive knob's pointer stands at its resting value, so that box is cleared
    // instead of the old value's.
    ErasePointer(dc, IsActive() ? old : InactiveValue());
    DrawPointer(dc, ShownValue());
    p.restore();
}

void CDrawnKnob::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh);
    QPainter& p = outline.p;
    const SPanelRect& b = outline.body;
    const int32_t d = std::min(b.Width(), b.Height()) - 1;
    if (d > 0) {
        const QPoint c(b.left + b.Width() / 2, b.top + b.Height() / 2);
        p.drawEllipse(QRect(c.x() - d / 2, c.y() - d / 2, d, d));
        const int32_t r = m_max != m_min ? m_max - m_min : 1;
        // The same angle as in ValueToPoint. As the outline is erased by drawing it twice, the
        // shown value must not change between the two drawings.
        const double t = (double(ShownValue()) - m_min) * 4.71 / r + 2.36;
        p.drawLine(c, QPoint(c.x() + int(std::cos(t) * d / 2), c.y() + int(std::sin(t) * d / 2)));
    }
}

void CDrawnKnob::OnMouseMove(IPanelWindow* window, int32_t x, int32_t y, unsigned keys, int force)
{
    if (!window || !m_widget || !m_widget->GetPanel())
        return;
    CWidget* capture = window->GetCaptureWidget();
    // A drag: the button is down and this knob holds the capture. The force flag sends the value
    // even when it equals the current one, which a first press relies on.
    if ((keys & kMkLButton) && capture == m_widget) {
        const int32_t v = m_widget->ClampToRange(PointToValue(x, y));
        if (v != m_widget->GetValue() || force)
            SetValueFromMouse(*m_widget, v, keys, force);
        return;
    }
    if (keys & kMkLButton)
        return;
    if (HitTestBody(x, y)) {
        m_pending = m_widget->ClampToRange(PointToValue(x, y));
        // Captured while merely hovering, so that moves outside the body still arrive here and can
        // end the preview. A capture held by another widget is left alone.
        if (!capture)
            window->SetCaptureWidget(m_widget);
        ShowPendingValue(window, *this, m_pending);
    } else if (capture == m_widget) {
        OnCancelMode(window);
    }
}

void CDrawnKnob::OnLButtonDown(IPanelWindow* window, bool /*doubleClick*/, int32_t x, int32_t y, unsigned keys)
{
    if (!window || !m_widget || !m_widget->GetPanel())
        return;
    if (window->GetCaptureWidget() != m_widget) {
        // The capture must be taken first, because OnMouseMove sets a value only for the widget
        // that holds it. The button flag is passed explicitly to select its drag branch.
        window->SetCaptureWidget(m_widget);
        OnMouseMove(window, x, y, kMkLButton | (keys & kMkShift), 1);
        return;
    }
    // The capture was already held, so a hover has stored a previewed value; that one is taken and
    // the press position is not measured again.
    TakePendingValue(*m_widget, m_pending, keys);
}

void CDrawnKnob::OnLButtonUp(IPanelWindow* window, int32_t /*x*/, int32_t /*y*/, unsigned keys)
{
    if (!window || !m_widget || window->GetCaptureWidget() != m_widget)
        return;
    window->ReleaseCapture();
    ReturnToInitialValue(*this, keys);
}

// Ends a hover or a drag. The widget's real value is printed again over any preview left in the
// strip.
void CDrawnKnob::OnCancelMode(IPanelWindow* window)
{
    if (!window || window->GetCaptureWidget() != m_widget)
        return;
    window->ReleaseCapture();
    window->PaintNow([this](CPanelDC& dc) { DrawValue(dc); });
}
