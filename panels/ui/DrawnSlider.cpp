// The slider: a rail and a thumb whose centre line sits at the value's pixel. The thumb is
// drawn once per layout and copied; a value change repaints only the old and new thumb areas,
// composed off screen. The mouse previews on hover, steps one value per pixel while the thumb
// stays on its pixel (the pointer put back onto it), and drags along the rail.
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelWindow.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelPictures.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A null widget or panel counts as no pictures, so callers need no checks of their own.
bool PanelShowsBitmaps(const CWidget* widget)
{
    return widget && widget->GetPanel() && widget->GetPanel()->ShowsBitmaps();
}

// One unit toward the widget's maximum (up) or minimum, clamped there; reversed ranges step
// numerically the other way.
int32_t StepToward(const CWidget& w, int32_t value, bool towardMax)
{
    const int32_t target = towardMax ? w.GetMax() : w.GetMin();
    if (value == target)
        return value;
    // Since value differs from target, one step cannot pass it and the result fits back into 32
    // bits. In a range from 100 down to 0, a step toward the maximum takes 40 to 39.
    const int64_t next = int64_t(value) + (target > value ? 1 : -1);
    return int32_t(next);
}

} // namespace

CDrawnSlider::CDrawnSlider(CWidget* widget) : TDrawnCtl(widget)
{
    SetForeBitmap(GetDefaultForeBitmap());
}

const CSharedBitmap& CDrawnSlider::GetDefaultForeBitmap() const
{
    return GetPanelPicture(kPictureSliderFore);
}

bool CDrawnSlider::UsesForeBitmap() const
{
    return PanelShowsBitmaps(m_widget) && HasForeBitmap();
}

// The body must exceed 2 pixels each way, as DrawThumb draws the picture one pixel in from every
// edge and a size of 2 would leave nothing.
bool CDrawnSlider::UsesForeBitmap(const CPanelDC& dc) const
{
    return dc.ShowsBitmaps() && HasForeBitmap() && m_body.Width() > 2 && m_body.Height() > 2;
}

// Fixes the thumb's length along the travel before BuildThumb derives the rail and thumb image
// from it. A picture keeps its proportions: 20 x 40 in a body 30 high gives 20 * 30 / 40 = 15.
// Without one the length is 13. Both stay at least one pixel below the body's length.
void CDrawnSlider::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    CWSlider::SetRect(x, y, w, h);
    const int32_t bw = m_body.Width(), bh = m_body.Height();
    const bool horizontal = IsHorizontal();
    if (UsesForeBitmap() && m_foreBitmap.GetWidth() > 0 && m_foreBitmap.GetHeight() > 0) {
        if (horizontal)
            m_thickness = std::min(int32_t(int64_t(m_foreBitmap.GetWidth()) * bh / m_foreBitmap.GetHeight()), bw - 1);
        else
            m_thickness = std::min(int32_t(int64_t(m_foreBitmap.GetHeight()) * bw / m_foreBitmap.GetWidth()), bh - 1);
    } else {
        m_thickness = std::min(13, horizontal ? bw - 1 : bh - 1);
    }
    BuildThumb(bw, bh);
}

// Needs m_body and m_thickness already set. The rail is inset by half a thumb so that the thumb
// stays inside the body at both ends: a body of 200 x 30 at 0,0 with thickness 13 gives an inset
// of 7 and a rail from 7 to 193, rows 14 up to 18.
void CDrawnSlider::BuildThumb(int32_t width, int32_t height)
{
    if (!m_widget || !m_widget->GetPanel())
        return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int32_t t = m_thickness;
    const SPanelRect& b = m_body;
    const bool horizontal = IsHorizontal();
    if (horizontal) {
        m_rail.left = b.left + (t + 2) / 2;
        m_rail.right = b.right - (t + 2) / 2;
        m_rail.top = b.top + (height - 3) / 2 + 1;
        m_rail.bottom = m_rail.top + 4;
    } else {
        m_rail.top = b.top + (t + 2) / 2;
        m_rail.bottom = b.bottom - (t + 2) / 2;
        m_rail.left = b.left + (width - 3) / 2 + 1;
        m_rail.right = m_rail.left + 4;
    }
    // Drawn lying down (the travel axis across), turned for an upright slider.
    const int along = std::max(t, 1), across = horizontal ? height : width;
    QImage thumb(along, across, QImage::Format_RGB32);
    thumb.fill(Qt::black);
    {
        QPainter p(&thumb);
        const SPanelRect inside{1, 1, along - 1, across - 1};
        p.fillRect(ToQRect(inside), PanelColor(m_backColor));
        DrawPanelRaisedFrame(p, inside);
        const uint32_t face = m_backColor;
        FillPanelChecker(p, {2, 2, 4, across - 2}, face, GetPanelSysColor(kPanelBtnHighlight));
        FillPanelChecker(p, {along - 4, 2, along - 2, across - 2}, face, GetPanelSysColor(kPanelBtnShadow));
        // DrawThumb puts the image at pixel minus thickness / 2, so this column lands on the
        // value's pixel: with thickness 13, column 6 of an image starting at 94 is pixel 100.
        const int c = along / 2;
        const int m = across / 8 > 1 ? across / 8 : 2;
        auto grip = [&](int at, uint32_t colour) {
            if (across - 2 * m > 0)
                p.fillRect(QRect(at, m, 1, across - 2 * m), PanelColor(colour));
        };
        grip(c - 1, GetPanelSysColor(kPanelBtnShadow));
        grip(c + 1, GetPanelSysColor(kPanelBtnHighlight));
        grip(c, m_foreColor);
    }
    // Turning and then mirroring swaps the two axes: the highlight strip at the left ends up at
    // the top, the shadow strip at the bottom, and the centre line keeps its distance from the
    // start.
    m_thumb = horizontal ? thumb : thumb.transformed(QTransform().rotate(90));
    if (!horizontal)
        m_thumb = m_thumb.mirrored(true, false);
}

// An upright slider counts from the rail's bottom. On a rail from 7 to 193 with a range of 0 to
// 100, the value 50 is at 7 + 50 * 186 / 100 = 100. In a reversed range the offset and the range
// are both negative and the signs cancel.
int32_t CDrawnSlider::ValueToPixel(int32_t v) const
{
    // Equal ends count as a range of 1 (a zero range would put the thumb off the rail).
    const int32_t range = m_max != m_min ? m_max - m_min : 1;
    if (IsHorizontal())
        return m_rail.left + PanelMulDiv(v - m_min, m_rail.Width(), range);
    return m_rail.bottom - PanelMulDiv(v - m_min, m_rail.Height(), range);
}

// The inverse of ValueToPixel: in its example pixel 100 gives 93 * 100 / 186 = 50. A pixel beyond
// the rail gives a value beyond the range, so callers clamp the result. A rail without length
// gives the minimum instead of dividing by zero.
int32_t CDrawnSlider::PixelToValue(int32_t p) const
{
    if (IsHorizontal() && m_rail.Width() > 0)
        return m_min + PanelMulDiv(p - m_rail.left, m_max - m_min, m_rail.Width());
    if (!IsHorizontal() && m_rail.Height() > 0)
        return m_min + PanelMulDiv(m_rail.bottom - p, m_max - m_min, m_rail.Height());
    return m_min;
}

// Must match the area DrawThumb paints, as UpdateValue copies nothing else of the slider: a thumb
// picture lies one pixel in on all sides, the built thumb fills the body's cross size.
SPanelRect CDrawnSlider::GetThumbRect(int32_t v) const
{
    const int32_t p = ValueToPixel(v), start = p - m_thickness / 2;
    const SPanelRect& b = m_body;
    const bool horizontal = IsHorizontal();
    if (PanelShowsBitmaps(m_widget) && HasForeBitmap() && b.Width() > 2 && b.Height() > 2) {
        if (horizontal)
            return {start + 1, b.top + 1, start + m_thickness - 1, b.bottom - 1};
        return {b.left + 1, start + 1, b.right - 1, start + m_thickness - 1};
    }
    if (m_thumb.isNull())
        return {};
    if (horizontal)
        return {start, b.top, start + m_thickness, b.bottom};
    return {b.left, start, b.right, start + m_thickness};
}

// The value as drawn: an inactive slider rests at the minimum, and a value outside the range stops
// at the nearer end. std::clamp needs the lower bound first, which m_min is not in a reversed
// range.
int32_t CDrawnSlider::ShownValue() const
{
    if (!IsActive())
        return m_min;
    return std::clamp(CtlWidgetValue(*this), GetLow(), GetHigh());
}

void CDrawnSlider::DrawRail(CPanelDC& dc)
{
    DrawBackground(dc, m_body);
    if (dc.ShowsBitmaps() && HasBackBitmap() && m_body.Width() > 2 && m_body.Height() > 2)
        DrawPanelBitmapTransparent(dc.Painter(), m_backBitmap, m_body.left + 1, m_body.top + 1, m_body.Width() - 2,
                                   m_body.Height() - 2, 0xFFFFFF);
    else
        dc.Painter().fillRect(ToQRect(m_rail), Qt::black);
}

void CDrawnSlider::DrawThumb(CPanelDC& dc, int32_t value)
{
    const int32_t p = ValueToPixel(value), start = p - m_thickness / 2;
    const SPanelRect& b = m_body;
    if (UsesForeBitmap(dc)) {
        if (IsHorizontal())
            DrawPanelBitmapTransparent(dc.Painter(), m_foreBitmap, start + 1, b.top + 1, m_thickness - 2,
                                       b.Height() - 2, 0xFFFFFF);
        else
            DrawPanelBitmapTransparent(dc.Painter(), m_foreBitmap, b.left + 1, start + 1, b.Width() - 2,
                                       m_thickness - 2, 0xFFFFFF);
        return;
    }
    if (m_thumb.isNull())
        return;
    if (IsHorizontal())
        dc.Painter().drawImage(start, b.top, m_thumb);
    else
        dc.Painter().drawImage(b.left, start, m_thumb);
}

// DrawRail fills the whole body and would wipe out a thumb drawn before it.
void CDrawnSlider::DrawBody(CPanelDC& dc)
{
    DrawRail(dc);
    DrawThumb(dc, ShownValue());
    DrawValue(dc);
}

// The widget must already hold the new value when this is called. The value text is redrawn at any
// change, the thumb only when it reaches another pixel, which a single step in 0 to 1000 over 186
// pixels seldom does.
void CDrawnSlider::UpdateValue(CPanelDC& dc, int32_t old)
{
    const int32_t now = CtlWidgetValue(*this);
    if (old == now)
        return;
    QPainter& p = dc.Painter();
    p.save();
    // Controls lying over this one are cut out of the clip, or this partial repaint would paint
    // across them.
    ExcludePanelRects(p, CoveringRects(*this));
    DrawValue(dc);
    const int32_t shown = ShownValue();
    const int32_t oldShown = IsActive() ? std::clamp(old, GetLow(), GetHigh()) : m_min;
    if (ValueToPixel(oldShown) != ValueToPixel(shown) && m_body.Width() > 0 && m_body.Height() > 0) {
        // Rail and thumb composed off screen, then only the thumbs' areas copied.
        QImage off(m_body.Width(), m_body.Height(), QImage::Format_RGB32);
        {
            QPainter op(&off);
            op.translate(-m_body.left, -m_body.top);
            CPanelDC odc(op, dc.GetPanel());
            DrawRail(odc);
            DrawThumb(odc, shown);
        }
        const QRect a = ToQRect(GetThumbRect(oldShown)), b = ToQRect(GetThumbRect(shown));
        auto copy = [&](const QRect& r) {
            const QRect part = r.intersected(ToQRect(m_body));
            if (!part.isEmpty())
                p.drawImage(part.topLeft(), off, part.translated(-m_body.left, -m_body.top));
        };
        // Overlapping areas go out as one copy; separate ones leave the rail between them alone.
        if (a.intersects(b)) {
            copy(a.united(b));
        } else {
            copy(a);
            copy(b);
        }
    }
    p.restore();
}

void CDrawnSlider::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh);
    QPainter& p = outline.p;
    const SPanelRect& b = outline.body;
    const int32_t inset = (m_thickness + 2) / 2;
    const int32_t range = m_max != m_min ? m_max - m_min : 1;
    const int32_t v = ShownValue() - m_min;
    if (IsHorizontal(dw, dh)) {
        const int32_t top = b.top + (b.Height() - 3) / 2 + 1, left = b.left + inset, right = b.right - inset;
        // A one-pixel pen covers one pixel more than the rectangle's size each way, so 3 gives the
        // rail its 4 rows.
        p.drawRect(QRect(left, top, right - left - 1, 3));
        const int32_t c = left + PanelMulDiv(v, right - left, range);
        p.drawRect(QRect(c - m_thickness / 2, b.top, m_thickness - 1, b.Height() - 1));
        p.drawLine(c, b.top + 2, c, b.bottom - 3);
    } else {
        const int32_t left = b.left + (b.Width() - 3) / 2 + 1, top = b.top + inset, bottom = b.bottom - inset;
        p.drawRect(QRect(left, top, 3, bottom - top - 1));
        const int32_t c = bottom - PanelMulDiv(v, bottom - top, range);
        p.drawRect(QRect(b.left, c - m_thickness / 2, b.Width() - 1, m_thickness - 1));
        p.drawLine(b.left + 2, c, b.right - 3, c);
    }
}

// Lets a range finer than the pixels be stepped by single values. On a rail from 7 to 193 with 0
// to 1000, value 500 is at pixel 100; moving to 101 tries 501, still at 100, so it is taken. With
// 0 to 100, 51 lies past pixel 100, and false tells the caller to work from the pixel. True with
// ignore set means the value is already at its end.
bool CDrawnSlider::StepOnePixel(int32_t p, int32_t& v, bool& ignore, bool& stayed) const
{
    ignore = stayed = false;
    const int32_t c = m_lastCursor;
    if (c == kNoCursor || !m_widget || std::abs(int64_t(p) - c) != 1)
        return false;
    const bool up = IsHorizontal() ? p > c : p < c;
    const int32_t current = m_widget->GetValue();
    v = StepToward(*m_widget, current, up);
    if (v == current) {
        ignore = true;
        return true;
    }
    // The thumb stays on its pixel: the step is taken there. Otherwise the pixel decides.
    stayed = ValueToPixel(v) == c;
    return stayed;
}

// Without the left button this previews: entering the body takes the capture, moves change
// m_pending alone, and leaving gives the capture back. With the button down and the capture held
// here it drags and writes to the widget. In both, m_lastCursor is the axis position last acted
// on.
void CDrawnSlider::OnMouseMove(IPanelWindow* window, int32_t x, int32_t y, unsigned keys, int force)
{
    if (!window || !m_widget || !m_widget->GetPanel())
        return;
    CWidget* capture = window->GetCaptureWidget();
    const int32_t p = Axis(x, y);
    // A move arriving from this lies at m_lastCursor itself, so it is neither a step nor a new
    // position and changes no value.
    auto putBack = [&] {
        if (IsHorizontal())
            window->MoveCursor(m_lastCursor, y);
        else
            window->MoveCursor(x, m_lastCursor);
    };
    if (!(keys & kMkLButton) || capture != m_widget) {
        if (keys & kMkLButton)
            return;
        // The capture keeps moves coming after the pointer has left the body, which is how leaving
        // gets noticed.
        if (!HitTestBody(x, y)) {
            if (capture)
                OnCancelMode(window);
            return;
        }
        if (!capture) {
            window->SetCaptureWidget(m_widget);
            m_pending = m_widget->ClampToRange(PixelToValue(p));
            m_lastCursor = p;
        } else {
            int32_t v = 0;
            bool ignore = false, stayed = false;
            if (StepOnePixel(p, v, ignore, stayed)) {
                if (ignore)
                    return;
                m_pending = v;
                putBack();
            } else if (p != m_lastCursor) {
                m_lastCursor = p;
                m_pending = m_widget->ClampToRange(PixelToValue(p));
            }
        }
        if (window->GetCaptureWidget() == m_widget)
            ShowPendingValue(window, *this, m_pending);
        return;
    }
    // Dragging.
    int32_t v = 0;
    bool ignore = false, stayed = false;
    if (StepOnePixel(p, v, ignore, stayed)) {
        if (ignore)
            return;
        SetValueFromMouse(*m_widget, v, keys, force);
        putBack();
        return;
    }
    // On a very small body the rail's ends cross: a length of 9 gives thickness 8, an inset of 5
    // and a rail from 5 to 4. std::clamp needs ordered bounds, hence the min and max.
    const int32_t lo = IsHorizontal() ? m_rail.left : m_rail.top, hi = IsHorizontal() ? m_rail.right : m_rail.bottom;
    const int32_t clamped = std::clamp(p, std::min(lo, hi), std::max(lo, hi));
    if (clamped == m_lastCursor)
        return;
    m_lastCursor = clamped;
    v = m_widget->ClampToRange(PixelToValue(clamped));
    if (v != m_widget->GetValue() || force)
        SetValueFromMouse(*m_widget, v, keys, force);
}

// A press after hovering finds the capture already here and takes the previewed value. Otherwise
// it takes the capture and runs a forced move, which jumps to the pressed pixel.
void CDrawnSlider::OnLButtonDown(IPanelWindow* window, bool /*doubleClick*/, int32_t x, int32_t y, unsigned keys)
{
    if (!window || !m_widget || !m_widget->GetPanel())
        return;
    if (window->GetCaptureWidget() != m_widget) {
        window->SetCaptureWidget(m_widget);
        m_lastCursor = kNoCursor;
        // Shift travels with the press: the widget alone moves.
        OnMouseMove(window, x, y, kMkLButton | (keys & kMkShift), 1);
        return;
    }
    TakePendingValue(*m_widget, m_pending, keys);
}

void CDrawnSlider::OnLButtonUp(IPanelWindow* window, int32_t x, int32_t y, unsigned keys)
{
    if (!window || !m_widget || !window->GetCaptureWidget())
        return;
    window->ReleaseCapture();
    m_lastCursor = kNoCursor;
    ReturnToInitialValue(*this, keys);
    // The pointer is shifted across the travel onto the rail; its place along the travel stays, so
    // the next hover starts from the same pixel.
    if (HitTestBody(x, y)) {
        if (IsHorizontal())
            window->MoveCursor(x, m_rail.bottom - 1);
        else
            window->MoveCursor(m_rail.right - 1, y);
    }
}

void CDrawnSlider::OnCancelMode(IPanelWindow* window)
{
    // OnMouseMove also calls this while another widget holds the capture, which must then stay
    // untouched.
    if (!window || window->GetCaptureWidget() != m_widget)
        return;
    window->ReleaseCapture();
    m_lastCursor = kNoCursor;
    window->PaintNow([this](CPanelDC& dc) { DrawValue(dc); });
}
