// A panel's picture and its use-mode mouse.
#include "panels/ui/PanelCanvas.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetCtl.h"
#include "panels/ui/PanelDC.h"

CPanelCanvas::CPanelCanvas(CPanel* panel) : m_panel(panel)
{
    // The panel is kept as a bare pointer and used again in the destructor, so it must outlive the
    // canvas.
    if (m_panel)
        m_panel->SetPanelWnd(this);
}

CPanelCanvas::~CPanelCanvas()
{
    // Another window may have been set on the panel since; only a registration that is still this
    // canvas's own is cleared.
    if (m_panel && m_panel->GetPanelWnd() == this)
        m_panel->SetPanelWnd(nullptr);
}

void CPanelCanvas::Resize(int width, int height)
{
    // Kept to at least 1 x 1, since a null image would make Paint and PaintNow return without
    // drawing. The new pixels have no defined colour until the full Paint that follows.
    m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    Paint();
}

void CPanelCanvas::SetScroll(int x, int y)
{
    m_scrollX = x;
    m_scrollY = y;
    Paint();
}

void CPanelCanvas::GetScrollPos(int* x, int* y)
{
    if (x)
        *x = m_scrollX;
    if (y)
        *y = m_scrollY;
}

void PaintWidgetTree(CPanelDC& dc, CWidget* widget, const SPanelRect* clip)
{
    CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
    // A hidden cluster returns before its children are reached, so everything inside it is hidden
    // too.
    if (!ctl || !ctl->IsShown())
        return;
    ctl->Draw(dc, clip);
    // The first child is on top: the last one is drawn first.
    for (int i = widget->GetChildCount() - 1; i >= 0; --i)
        PaintWidgetTree(dc, static_cast<CWCluster*>(widget)->GetChild(i), clip);
}

void CPanelCanvas::Paint(const QRect& client)
{
    if (m_image.isNull())
        return;
    const QRect area = client.isNull() ? m_image.rect() : client.intersected(m_image.rect());
    if (area.isEmpty())
        return;
    {
        // The inner scope ends the painter before onChanged runs, so the listener reads a picture
        // that is no longer being painted on.
        QPainter p(&m_image);
        // Set before the translation, because area is in client coordinates.
        p.setClipRect(area);
        p.fillRect(area, PanelColor(GetPanelSysColor(kPanelBtnFace)));
        p.translate(-m_scrollX, -m_scrollY);
        CPanelDC dc(p, m_panel);
        const QRect panelArea = area.translated(m_scrollX, m_scrollY);
        // QRect's right and bottom are the last pixels inside, while SPanelRect's lie just past
        // them. An area 100 wide at 0, scrolled by 20, gives left 20 and right 119 + 1 = 120.
        const SPanelRect clip{panelArea.left(), panelArea.top(), panelArea.right() + 1, panelArea.bottom() + 1};
        if (m_panel)
            PaintWidgetTree(dc, m_panel->GetRootCluster(), &clip);
    }
    if (onChanged)
        onChanged(area);
}

void CPanelCanvas::Invalidate(const SPanelRect& rect, bool /*erase*/)
{
    Paint(QRect(rect.left - m_scrollX, rect.top - m_scrollY, rect.Width(), rect.Height()));
}

void CPanelCanvas::PaintNow(const std::function<void(CPanelDC&)>& paint)
{
    if (m_image.isNull())
        return;
    {
        QPainter p(&m_image);
        p.translate(-m_scrollX, -m_scrollY);
        CPanelDC dc(p, m_panel);
        paint(dc);
    }
    // What paint has touched is not known here, so the whole picture is reported as changed.
    if (onChanged)
        onChanged(m_image.rect());
}

void CPanelCanvas::RedrawValue(CWidget* widget, int32_t oldValue)
{
    CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
    if (ctl)
        PaintNow([ctl, oldValue](CPanelDC& dc) { ctl->UpdateValue(dc, oldValue); });
}

void CPanelCanvas::MoveCursor(int32_t x, int32_t y)
{
    if (onCursorMoved)
        onCursorMoved(x, y);
}

CWidget* CPanelCanvas::Target(int32_t x, int32_t y) const
{
    // The capture widget gets the input even when the point lies outside it, so a drag can leave
    // the control.
    if (m_capture)
        return m_capture;
    CWidget* widget = nullptr;
    if (m_panel)
        m_panel->WidgetFromPoint(x, y, &widget);
    return widget;
}

void CPanelCanvas::MousePress(int32_t x, int32_t y, unsigned keys, bool doubleClick)
{
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (!ctl)
        return;
    // A press on an inactive control ends here and leaves the current widget as it was.
    if (!ctl->IsActive()) {
        IPanelMetrics::Get().Beep();
        return;
    }
    // Frame and body are tested separately, so one press can make the widget current, reach its
    // control, do both or do neither.
    if (ctl->HitTestFrame(x, y))
        m_current = target;
    if (ctl->HitTestBody(x, y))
        ctl->OnLButtonDown(this, doubleClick, x, y, keys | kMkLButton);
}

void CPanelCanvas::MouseMove(int32_t x, int32_t y, unsigned keys)
{
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (ctl && ctl->IsActive())
        ctl->OnMouseMove(this, x, y, keys, 0);
}

void CPanelCanvas::MouseRelease(int32_t x, int32_t y, unsigned keys)
{
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (ctl && ctl->IsActive())
        ctl->OnLButtonUp(this, x, y, keys);
}

void CPanelCanvas::CancelMode()
{
    if (m_capture && m_capture->GetCtl())
        m_capture->GetCtl()->OnCancelMode(this);
}
