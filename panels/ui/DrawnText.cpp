// Texts (the label, or the label as the alias's number pattern, wrapped when wider than the body
// and coloured by the value) and images (always their own picture; a raised frame without one).
#include "panels/model/Cluster.h"
#include "panels/model/PanelLibrary.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelTextPattern.h"

#include <QFontMetrics>

// With an alias the label serves as the format for its value, an empty label standing for "%d";
// without one the label comes back as it is, percent signs included.
std::string CDrawnText::GetShownText() const
{
    const std::string label = GetText() ? GetText() : "";
    CDependent* alias = m_widget ? m_widget->GetValueDependent() : nullptr;
    if (!alias)
        return label;
    return FormatPanelText(label.empty() ? "%d" : label, alias->GetValue());
}

void CDrawnText::DrawBody(CPanelDC& dc)
{
    DrawBackground(dc, m_body);
    const bool hasAlias = m_widget && m_widget->GetValueDependent();
    if ((!GetText() || !*GetText()) && !hasAlias)
        return;
    QPainter& p = dc.Painter();
    uint32_t colour = GetPanelSysColor(kPanelBtnText);
    // An active text is coloured by value: m_backColor at the minimum, m_foreColor at any other.
    // An inactive one keeps the button text colour.
    if (IsActive())
        colour = CtlWidgetValue(*this) == m_min ? m_backColor : m_foreColor;
    const QString text = QString::fromUtf8(GetShownText().c_str());
    const QFont font = PanelFont(GetLabelFont());
    const QFontMetrics metrics(font);
    p.save();
    p.setFont(font);
    p.setPen(PanelColor(colour));
    const QRect body = ToQRect(m_body);
    p.setClipRect(body, Qt::IntersectClip);
    // Text too wide is wrapped from the top left, and the clip cuts what runs below the body.
    // Otherwise it is one centred line: in a body from 10 with width 100, text 40 wide starts at
    // 10 + 50 - 20 = 40. The point given to drawText is on the baseline, hence the ascent.
    if (metrics.horizontalAdvance(text) > body.width())
        p.drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    else
        p.drawText(QPoint(m_body.left + m_body.Width() / 2 - metrics.horizontalAdvance(text) / 2,
                          m_body.top + metrics.ascent()),
                   text);
    p.restore();
}

void CDrawnText::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh); // the frame alone
}

void CDrawnImage::DrawBody(CPanelDC& dc)
{
    if (!IsShown())
        return;
    QPainter& p = dc.Painter();
    const SPanelRect& b = m_body;
    const bool room = b.Width() > 0 && b.Height() > 0;
    // The first picture present wins, fore before back. With neither, or without room, the frame
    // is drawn and the background fills it one pixel in, leaving the frame's edge visible.
    if (HasForeBitmap() && room) {
        DrawPanelBitmap(p, m_foreBitmap, b.left, b.top, b.Width(), b.Height());
    } else if (HasBackBitmap() && room) {
        DrawPanelBitmap(p, m_backBitmap, b.left, b.top, b.Width(), b.Height());
    } else {
        DrawPanelRaisedFrame(p, m_frame);
        DrawBackground(dc, {m_frame.left + 1, m_frame.top + 1, m_frame.right - 1, m_frame.bottom - 1});
    }
}

void CDrawnImage::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    COutline outline(dc, *this, dx, dy, dw, dh); // the frame alone
}
