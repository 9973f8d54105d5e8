// The drawing sequence every control shares: frame and background, body, value, label and the
// hatch of an inactive control; the value text clipped to its strip widened to the parent's
// inset frame, with covering siblings left alone; the selection frame.
#include "panels/ui/DrawnControls.h"

#include "panels/model/Cluster.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/Widget.h"

#include <QFontMetrics>

#include <algorithm>

// A control without a widget reads as its minimum, so callers need no null check of their own.
int32_t CtlWidgetValue(const CWidgetCtl& ctl)
{
    CWidget* widget = ctl.GetWidget();
    return widget ? widget->GetValue() : ctl.GetMin();
}

// The force flag reaches only the group call; with Shift the widget's own SetValue gets a constant
// 1 instead, whatever the caller passed.
void SetValueFromMouse(CWidget& widget, int32_t value, unsigned keys, int force)
{
    if (keys & kMkShift)
        widget.SetValue(value, 1, &widget, 0);
    else
        widget.SetGroupValue(value, force, 0);
}

// Without Shift the group is set even when this widget already holds the pending value; only the
// Shift path compares first.
void TakePendingValue(CWidget& widget, int32_t pending, unsigned keys)
{
    if (keys & kMkShift) {
        if (widget.GetValue() != pending)
            widget.SetValue(pending, 1, &widget, 0);
    } else {
        widget.SetGroupValue(pending, 1, 0);
    }
}

// Does nothing unless the control is spring-loaded and has a widget, so a release handler can call
// it unconditionally. The keys are those of the release: Shift held then, not at the press,
// decides between the widget and its group.
void ReturnToInitialValue(CWidgetCtl& ctl, unsigned keys)
{
    CWidget* widget = ctl.GetWidget();
    if (!widget || !ctl.IsSpringLoaded())
        return;
    if (keys & kMkShift)
        widget->SetValue(ctl.GetInitial(), 1, nullptr, 0);
    else
        widget->SetGroupValue(ctl.GetInitial(), 0, 0);
}

// Only the text is painted; the widget keeps its value, so drawing the value again undoes the
// preview. The window is used unchecked and must not be null.
void ShowPendingValue(IPanelWindow* window, CWidgetCtl& ctl, int32_t value)
{
    window->PaintNow([&ctl, value](CPanelDC& dc) { DrawCtlValueText(ctl, dc, value); });
}

// The right and bottom edges take both the move and the growth: a frame of {10, 20, 50, 40} with
// dx 5 and dw 10 becomes {15, 20, 65, 40}.
SPanelRect MovedFrame(const CWidgetCtl& ctl, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    const SPanelRect& f = ctl.GetRect();
    return {f.left + dx, f.top + dy, f.right + dx + dw, f.bottom + dy + dh};
}

COutline::COutline(CPanelDC& dc, const CWidgetCtl& ctl, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
    : p(dc.Painter()), frame(MovedFrame(ctl, dx, dy, dw, dh)),
      body{ctl.GetBodyRect().left + dx, ctl.GetBodyRect().top + dy, ctl.GetBodyRect().right + dx + dw,
           ctl.GetBodyRect().bottom + dy + dh}
{
    // Paired with the restore in the destructor, so the inverting mode, pen and clip last as long
    // as the object does.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(Qt::NoBrush);
    if (ctl.GetType() == kWidgetCluster)
        p.setClipRect(ToQRect(frame), Qt::IntersectClip);
    // A one-pixel outline covers one column and one row more than its rectangle's size, so both
    // are reduced by one: a frame 40 wide is outlined on columns left to left + 39.
    p.drawRect(QRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1));
}

void DrawCtlSequence(CWidgetCtl& ctl, CPanelDC& dc, const SPanelRect* clip)
{
    if (!ctl.IsShown())
        return;
    if (clip && !ToQRect(ctl.GetRect()).intersects(ToQRect(*clip)))
        return;
    // Each step paints over the ones before it, so the order matters: the background would wipe
    // out the body, and the hatch has to come last to cover everything. Body, value and label go
    // through the virtual slots, so a kind's overrides take effect here.
    DrawCtlFrameAndBackground(ctl, dc);
    ctl.DrawBody(dc);
    ctl.DrawValue(dc);
    ctl.DrawLabel(dc);
    DrawCtlInactiveHatch(ctl, dc);
}

// A control without a border gets no background here either. With one, the background stops a
// pixel short on each side so that it does not overwrite the edge of the frame.
void DrawCtlFrameAndBackground(CWidgetCtl& ctl, CPanelDC& dc)
{
    if (!ctl.IsShown() || !ctl.HasBorder())
        return;
    const SPanelRect& f = ctl.GetRect();
    DrawPanelRaisedFrame(dc.Painter(), f);
    ctl.DrawBackground(dc, {f.left + 1, f.top + 1, f.right - 1, f.bottom - 1});
}

// The request goes up through the parent's virtual slot, so a cluster with nothing of its own to
// show can hand it on again. With no parent control nothing is painted.
void DrawCtlParentBackground(CWidgetCtl& ctl, CPanelDC& dc, const SPanelRect& rect)
{
    CWidget* widget = ctl.GetWidget();
    if (ctl.IsShown() && widget && widget->GetParent() && widget->GetParent()->GetCtl())
        widget->GetParent()->GetCtl()->DrawBackground(dc, rect);
}

namespace {

// The strip widened sideways to the parent's frame inset by one (or the control's own frame).
SPanelRect WidenedStrip(const CWidgetCtl& ctl, const SPanelRect& strip, bool useParent)
{
    SPanelRect outer = ctl.GetRect();
    CWidget* widget = ctl.GetWidget();
    if (useParent && widget && widget->GetParent() && widget->GetParent()->GetCtl()) {
        const SPanelRect& pf = widget->GetParent()->GetCtl()->GetRect();
        outer = {pf.left + 1, pf.top + 1, pf.right - 1, pf.bottom - 1};
    }
    // Only the sides move, and never inwards: a strip from 40 to 60 under a parent frame from 10
    // to 200 becomes 11 to 199, with top and bottom unchanged.
    return {std::min(strip.left, outer.left), strip.top, std::max(strip.right, outer.right), strip.bottom};
}

// Centred on the strip, top-aligned, clipped to clip.
void CentredText(QPainter& p, const SPanelRect& strip, const SPanelRect& clip, const QString& text, int font,
                 uint32_t colour)
{
    const QFont f = PanelFont(font);
    const QFontMetrics metrics(f);
    p.save();
    p.setClipRect(ToQRect(clip), Qt::IntersectClip);
    p.setFont(f);
    p.setPen(PanelColor(colour));
    const int width = metrics.horizontalAdvance(text);
    // Text wider than the strip starts left of it: with left 100, width 40 and a text 60 wide, x
    // is 100 + 20 - 30 = 90. That is why the clip is passed apart from the strip.
    const int x = strip.left + strip.Width() / 2 - width / 2;
    // drawText takes the baseline, so the ascent is added to put the top of the text at the top of
    // the strip.
    p.drawText(QPoint(x, strip.top + metrics.ascent()), text);
    p.restore();
}

bool HasParent(const CWidgetCtl& ctl)
{
    return ctl.GetWidget() && ctl.GetWidget()->GetParent();
}

} // namespace

// The value is a parameter rather than read from the widget, so that a hover preview can be
// printed by the same code.
void DrawCtlValueText(CWidgetCtl& ctl, CPanelDC& dc, int32_t value)
{
    if (!ctl.IsShown() || !ctl.ShowsValue() || !ctl.IsActive())
        return;
    QPainter& p = dc.Painter();
    p.save();
    ExcludePanelRects(p, CoveringRects(ctl));
    const SPanelRect& strip = ctl.GetValueRect();
    // The strip's background goes first, to clear the number printed there before.
    ctl.DrawBackground(dc, strip);
    CentredText(p, strip, WidenedStrip(ctl, strip, HasParent(ctl)), QString::number(value), ctl.GetValueFont(),
                ctl.GetValueColor());
    p.restore();
}

void DrawCtlLabel(CWidgetCtl& ctl, CPanelDC& dc)
{
    if (!ctl.IsShown() || !ctl.ShowsLabel())
        return;
    const SPanelRect& strip = ctl.GetLabelRect();
    ctl.DrawBackground(dc, strip);
    // A cluster's label is widened to its own frame, not to that of the cluster around it.
    const bool useParent = ctl.GetType() != kWidgetCluster && HasParent(ctl);
    CentredText(dc.Painter(), strip, WidenedStrip(ctl, strip, useParent), QString::fromUtf8(ctl.GetText()),
                ctl.GetLabelFont(), ctl.GetLabelColor());
}

void DrawCtlInactiveHatch(CWidgetCtl& ctl, CPanelDC& dc)
{
    if (!ctl.IsShown() || ctl.IsActive())
        return;
    static const uint8_t rows[8] = {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11};
    const SPanelRect& f = ctl.GetRect();
    BlackenPanelPattern(dc.Painter(), {f.left, f.top, f.right + 1, f.bottom + 1}, rows);
}

void DrawCtlSelectionFrame(CWidgetCtl& ctl, CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    if (!ctl.IsShown())
        return;
    QPainter& p = dc.Painter();
    const SPanelRect r = MovedFrame(ctl, dx, dy, dw, dh);
    p.save();
    p.setClipRect(ToQRect(r), Qt::IntersectClip);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The border alone: the outer rectangle less the inner one, inverted once.
    QRegion border(ToQRect(r));
    // Taking the inner rectangle away leaves a band three pixels wide whose parts do not overlap.
    // Four overlapping bars would invert the corners twice and so leave them unchanged.
    border -= ToQRect({r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    for (const QRect& part : border)
        p.fillRect(part, Qt::white);
    p.restore();
}

void UpdateCtlValue(CWidgetCtl& ctl, CPanelDC& dc)
{
    QPainter& p = dc.Painter();
    p.save();
    // Set again here although the value text excludes the same rectangles, because that call
    // restores the painter before the body is drawn.
    ExcludePanelRects(p, CoveringRects(ctl));
    DrawCtlValueText(ctl, dc, CtlWidgetValue(ctl));
    ctl.DrawBody(dc);
    p.restore();
}
