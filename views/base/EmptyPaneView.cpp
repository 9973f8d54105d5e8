#include "views/base/EmptyPaneView.h"

#include "platform/ui/DC.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"

#include <QPainter>

CEmptyPaneView::CEmptyPaneView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void CEmptyPaneView::focusInEvent(QFocusEvent*)
{
    QWidget* splitter = parentWidget();
    QWidget* frame = splitter ? splitter->parentWidget() : nullptr;
    if (!frame)
        frame = splitter;
    if (frame) {
        // The frame must be able to take it, or the focus would come straight back.
        if (frame->focusPolicy() == Qt::NoFocus)
            frame->setFocusPolicy(Qt::StrongFocus);
        frame->setFocus(Qt::OtherFocusReason);
    }
}

void CEmptyPaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(painter);
    const CRect client(0, 0, width(), height());
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SelectFont(CInterfaceFont::Normal());
    dc.DrawText(windowTitle(), client, DT_CENTER | DT_NOCLIP | DT_SINGLELINE);
    dc.Draw3dRect(client, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}
