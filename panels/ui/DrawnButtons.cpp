// Buttons (a press flips between the ends; spring-loaded ones are momentary), LEDs (a lamp lit
// away from the low end) and meters (a bar lit in proportion to the value).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelWindow.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelPictures.h"

#include <algorithm>
#include <cmath>

namespace {

// A picture is set in by one pixel on each side, so a body needs at least three pixels each way to
// leave something to draw.
bool FitsPicture(const SPanelRect& body)
{
    return body.Width() > 2 && body.Height() > 2;
}

void DrawPicture(QPainter& p, const CSharedBitmap& bitmap, const SPanelRect& body)
{
    DrawPanelBitmapTransparent(p, bitmap, body.left + 1, body.top + 1, body.Width() - 2, body.Height() - 2, 0xFFFFFF);
}

// A rectangle in the black pen filled with the colour (GDI's Rectangle: the pen on the edges).
void PenRect(QPainter& p, const SPanelRect& r, uint32_t fill)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // Black covers the whole rectangle first and the colour then leaves a one-pixel edge of it;
    // the other way round the fill would be lost.
    p.fillRect(ToQRect(r), Qt::black);
    p.fillRect(ToQRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), PanelColor(fill));
}

} // namespace

// Any value other than the control's minimum counts as pressed, not just the maximum. An inactive
// button is drawn as released.
bool CDrawnButton::IsOn() const
{
    return IsActive() && CtlWidgetValue(*this) != m_min;
}

void CDrawnButton::DrawBody(CPanelDC& dc)
{
    QPainter& p = dc.Painter();
    const SPanelRect& b = m_body;
    const bool on = IsOn();
    // Each state uses its own picture. If that one is missing, hidden or does not fit, the state
    // falls back to the plain face, even when the other state has a picture.
    if (on && dc.ShowsBitmaps() && HasForeBitmap() && FitsPicture(b)) {
        DrawPicture(p, m_foreBitmap, b);
    } else if (on) {
        PenRect(p, b, m_foreColor);
        DrawPanelSunkenFrame(p, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1});
    } else if (dc.ShowsBitmaps() && HasBackBitmap() && FitsPicture(b)) {
        DrawPicture(p, m_backBitmap, b);
    } else {
        PenRect(p, b, m_backColor);
        DrawPanelRaisedFrame(p, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1});
        const uint32_t face = m_backColor;
        // The limits keep both two-pixel strips inside the frame on a low button. At a height of 5
        // each shrinks to the single row at top + 2.
        FillPanelChecker(p, {b.left + 2, b.top + 2, b.right - 2, std::min(b.top + 4, b.bottom - 2)}, face,
                         GetPanelSysColor(kPanelBtnHighlight));
        FillPanelChecker(p, {b.left + 2, std::max(b.bottom - 4, b.top + 2), b.right - 2, b.bottom - 2}, face,
                         GetPanelSysColor(kPanelBtnShadow));
    }
}

void CDrawnButton::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh);
    QPainter& p = outline.p;
    const SPanelRect& b = outline.body;
    // A one-pixel pen draws the rectangle one pixel wider and higher than its size, hence the - 1.
    p.drawRect(QRect(b.left, b.top, b.Width() - 1, b.Height() - 1));
}

void CDrawnButton::OnLButtonDown(IPanelWindow* window, bool /*doubleClick*/, int32_t /*x*/, int32_t /*y*/,
                                 unsigned keys)
{
    if (!m_widget)
        return;
    const int32_t value = m_widget->GetValue();
    // With Shift only this widget changes, between the control's ends. Without it the whole group
    // moves, between the ends of the widget's own range.
    if (keys & kMkShift) {
        m_widget->SetValue(value == m_min ? m_max : m_min, 1, nullptr, 0);
    } else {
        // The range may run downwards, so the ends are sorted first. A value in between goes to
        // the lower end: on 10 to 90 a button at 40 goes to 10, and the next press takes it to 90.
        // The force argument makes active members set their value even if it does not change.
        const int32_t lower = std::min(m_widget->GetMin(), m_widget->GetMax());
        const int32_t upper = std::max(m_widget->GetMin(), m_widget->GetMax());
        m_widget->SetGroupValue(value == lower ? upper : lower, 1, 0);
    }
    // A momentary button holds the mouse so that its release comes back here wherever it
    // happens; it would otherwise stay down when released outside.
    if (IsSpringLoaded() && window && !window->GetCaptureWidget())
        window->SetCaptureWidget(m_widget);
}

void CDrawnButton::OnLButtonUp(IPanelWindow* window, int32_t /*x*/, int32_t /*y*/, unsigned keys)
{
    if (!m_widget)
        return;
    // The capture is given up only if this widget holds it, so one held by another widget stays.
    // The return to the initial value is called in both cases.
    if (window && window->GetCaptureWidget() == m_widget)
        window->ReleaseCapture();
    ReturnToInitialValue(*this, keys);
}

bool CDrawnLed::IsOn() const
{
    return IsActive() && CtlWidgetValue(*this) != m_min;
}

void CDrawnLed::DrawBody(CPanelDC& dc)
{
    QPainter& p = dc.Painter();
    DrawBackground(dc, m_body);
    const bool on = IsOn();
    const SPanelRect& b = m_body;
    // As with buttons, a state without its own picture is drawn as a plain lamp. These returns
    // come before the painter's state is saved, so there is nothing to restore.
    if (dc.ShowsBitmaps() && FitsPicture(b)) {
        if (on && HasForeBitmap()) {
            DrawPicture(p, m_foreBitmap, b);
            return;
        }
        if (!on && HasBackBitmap()) {
            DrawPicture(p, m_backBitmap, b);
            return;
        }
    }
    // Only the width sets the lamp's size. In a body higher than wide it is a circle at the top.
    const int32_t L = b.left, T = b.top, R = b.right, w = R - L;
    if (w <= 1)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // The sunken bezel: the upper-left half dark, the lower-right half light.
    const QRect bezel(L, T, w - 1, w - 1);
    p.setPen(QPen(PanelColor(GetPanelSysColor(kPanelBtnShadow)), 0));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this half
    // runs from 45 to 225 degrees and the next one on to 405.
    p.drawArc(bezel, 45 * 16, 180 * 16);
    p.setPen(QPen(PanelColor(GetPanelSysColor(kPanelBtnHighlight)), 0));
    p.drawArc(bezel, 225 * 16, 180 * 16);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(PanelColor(on ? m_foreColor : m_backColor));
    // One pixel smaller than the bezel each way, which leaves the bezel showing at the lower
    // right.
    p.drawEllipse(QRect(L, T, w - 2, w - 2));
    // The glint: two pixels on a small lamp, an arc on a larger one.
    if (w - 1 <= 12) {
        p.fillRect(QRect(L + 2, T + 3, 1, 1), Qt::white);
        p.fillRect(QRect(L + 3, T + 2, 1, 1), Qt::white);
    } else {
        // This branch starts at a width of 14, where c is 13 * 5 / 8 = 8 and the arc's box is
        // still one pixel wide. At 25, c is 15 and the box is 8 by 8.
        const int32_t c = (w - 1) * 5 / 8;
        p.setPen(QPen(PanelColor(GetPanelSysColor(kPanelBtnHighlight)), 0));
        p.setBrush(Qt::NoBrush);
        // From the radial through (L + 5, T) counter-clockwise to the one through (L, T + 4).
        const double cx = L + c / 2.0, cy = T + c / 2.0;
        // Screen y grows downwards, so subtracting from cy turns the angle the way Qt counts it.
        // At a width of 25 the arc starts near 108 degrees and spans about 47.
        const double from = std::atan2(cy - T, L + 5 - cx) * 180 / M_PI;
        double span = std::atan2(cy - (T + 4), L - cx) * 180 / M_PI - from;
        // atan2 jumps from 180 to -180 degrees, and adding a full turn keeps the span
        // counter-clockwise across that jump.
        if (span < 0)
            span += 360;
        p.drawArc(QRect(L + 3, T + 3, c - 7, c - 7), int(from * 16), int(span * 16));
    }
    p.restore();
}

void CDrawnLed::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh);
    QPainter& p = outline.p;
    // The circle follows the dragged width alone, and a change of height does not resize it. A
    // width of 12 gives d = 11 and a circle of 10, the size of the disc in DrawBody.
    const int32_t d = m_body.Width() + dw - 1;
    if (d > 1)
        p.drawEllipse(QRect(m_body.left + dx + 1, m_body.top + dy + 1, d - 1, d - 1));
}

namespace {

// An empty range answers 1, so the meter's scaling never divides by zero. For a falling range the
// result is negative, as is the value's offset from the minimum, and the signs cancel.
int32_t MeterRange(const CWidgetCtl& ctl)
{
    return ctl.GetMax() != ctl.GetMin() ? ctl.GetMax() - ctl.GetMin() : 1;
}

} // namespace

// The bar grows from the left, or from the bottom when upright. An upright body 101 high with 25
// on a range of 0 to 100 is lit for 25 pixels up from the bottom.
SPanelRect CDrawnMeter::GetLitRect() const
{
    const SPanelRect& b = m_body;
    const int32_t v = CtlWidgetValue(*this) - m_min, r = MeterRange(*this);
    if (IsHorizontal())
        return {b.left + 1, b.top, b.left + PanelMulDiv(b.Width() - 1, v, r), b.bottom};
    return {b.left + 1, b.bottom - PanelMulDiv(b.Height() - 1, v, r), b.right, b.bottom};
}

void CDrawnMeter::DrawBody(CPanelDC& dc)
{
    QPainter& p = dc.Painter();
    const SPanelRect& b = m_body;
    const SPanelRect lit = GetLitRect();
    // The unlit part begins exactly where the lit one ends, so the two neither overlap nor leave a
    // gap.
    const SPanelRect unlit = IsHorizontal() ? SPanelRect{lit.right, b.top, b.right - 1, b.bottom}
                                            : SPanelRect{b.left + 1, b.top, b.right, lit.top};
    const SPanelRect whole{b.left, b.top, b.right - 1, b.bottom - 1}; // inclusive edges
    auto show = [&](const SPanelRect& part, bool hasBitmap, const CSharedBitmap& bitmap, uint32_t colour) {
        // At the minimum the lit part has no area, and at the maximum the unlit part may have
        // none.
        if (part.Width() <= 0 || part.Height() <= 0)
            return;
        if (dc.ShowsBitmaps() && hasBitmap)
            DrawPanelBitmapPart(p, bitmap, whole, part);
        else
            p.fillRect(ToQRect(part), PanelColor(colour));
    };
    show(lit, HasForeBitmap(), m_foreBitmap, m_foreColor);
    show(unlit, HasBackBitmap(), m_backBitmap, m_backColor);
    // The frame comes last, because both parts reach under some of its edges and would paint over
    // it.
    if (b.Width() > 0 && b.Height() > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(b.left, b.top, b.Width() - 1, b.Height() - 1));
        p.restore();
    }
}

void CDrawnMeter::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh);
    QPainter& p = outline.p;
    const SPanelRect& b = outline.body;
    p.drawRect(QRect(b.left, b.top, b.Width() - 2, b.Height() - 2));
    const int32_t v = CtlWidgetValue(*this) - m_min, r = MeterRange(*this);
    // The direction is asked for the dragged size, since a resize can turn an upright meter into a
    // flat one.
    if (IsHorizontal(dw, dh)) {
        const int32_t x = b.left + PanelMulDiv(m_body.Width() + dw - 2, v, r) + 1;
        p.drawLine(x, b.top + 1, x, b.bottom - 2);
    } else {
        // A single line marks the value instead of a filled bar. At a dragged height of 102 with
        // 25 on 0 to 100, it lies at bottom - 25 + 1.
        const int32_t y = b.bottom - PanelMulDiv(m_body.Height() + dh - 2, v, r) + 1;
        p.drawLine(b.left + 1, y, b.right - 2, y);
    }
}
