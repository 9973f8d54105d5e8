// The kinds' construction defaults and their own layouts.
#include "panels/model/WidgetControls.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"

// Sets the starting flags, colours and fonts of the control kinds and lays out the kinds whose
// rectangles differ from the base layout. Each constructor here runs after the base one and
// overrides only what its kind needs. The SetRect overrides replace the base layout entirely: they
// fill all five rectangles themselves and take no notice of m_keepSquare.
CWClusterCtl::CWClusterCtl(CWidget* widget) : CWidgetCtl(widget)
{
    m_border = true;
    m_showValue = false;
}

void CWClusterCtl::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    CPanel* panel = m_widget ? m_widget->GetPanel() : nullptr;
    // The root cluster reaches back to the panel's origin while its far edges stay put: (4, 3)
    // sized 100 by 50 becomes (0, 0) sized 104 by 53. Laying it out again from that frame changes
    // nothing.
    if (panel && m_widget == panel->GetRootCluster()) {
        w += x;
        h += y;
        x = y = 0;
    }
    m_frame = MakePanelRect(x, y, w, h);
    const int32_t L = x + 1, T = y + 1, R = x + w - 1, B = y + h - 1;
    const int32_t label = ShowsLabel() ? IPanelMetrics::Get().GetTextHeight(GetLabelFont()) : 0;
    m_labelStrip = {L, T, R, T + label};
    m_valueStrip = {L, T, R, T};
    m_inner = {L, T + label, R, B - label};
    m_body = m_inner;
}

CWButton::CWButton(CWidget* widget) : CWidgetCtl(widget)
{
    m_showValue = false;
    m_foreColor = GetPanelSysColor(kPanelBtnHighlight);
    m_backColor = GetPanelSysColor(kPanelBtnFace);
}

CWKnob::CWKnob(CWidget* widget) : CWidgetCtl(widget)
{
    m_keepSquare = true;
    m_foreColor = GetPanelSysColor(kPanelBtnHighlight);
    m_backColor = GetPanelSysColor(kPanelBtnFace);
}

CWSlider::CWSlider(CWidget* widget) : CWidgetCtl(widget)
{
    m_foreColor = PanelRgb(0, 128, 0);
    m_backColor = GetPanelSysColor(kPanelBtnFace);
}

CWLed::CWLed(CWidget* widget) : CWidgetCtl(widget)
{
    m_keepSquare = true;
    m_showLabel = false;
    m_showValue = false;
    m_foreColor = PanelRgb(255, 0, 0);
    m_backColor = PanelRgb(64, 64, 64);
}

CWMeter::CWMeter(CWidget* widget) : CWidgetCtl(widget)
{
    m_foreColor = PanelRgb(0, 255, 0);
    m_backColor = PanelRgb(0, 0, 0);
}

CWText::CWText(CWidget* widget) : CWidgetCtl(widget)
{
    m_labelFont = kPanelFontValue;
    m_foreColor = GetPanelSysColor(kPanelBtnText);
    m_backColor = GetPanelSysColor(kPanelBtnText);
}

void CWText::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The inset is read from m_border now, so a later SetBorder takes effect only with the next
    // SetRect.
    const int32_t b = m_border ? 1 : 0;
    m_frame = MakePanelRect(x, y, w, h);
    m_inner = {x + b, y + b, x + w - b, y + h - b};
    m_body = m_inner;
    // Both strips get zero height, at the top and bottom edges of the body.
    m_valueStrip = {m_inner.left, m_inner.top, m_inner.right, m_inner.top};
    m_labelStrip = {m_inner.left, m_inner.bottom, m_inner.right, m_inner.bottom};
}

void CWImage::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The border does not inset an image.
    m_frame = MakePanelRect(x, y, w, h);
    m_inner = m_frame;
    m_body = m_frame;
    m_valueStrip = {x, y, x + w, y};
    m_labelStrip = {x, y + h, x + w, y + h};
}
