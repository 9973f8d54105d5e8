#include "views/base/EmptyPaneView.h"

#include "platform/ui/DC.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QStringList>

CEmptyPaneView::CEmptyPaneView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void CEmptyPaneView::focusInEvent(QFocusEvent*)
{
    // Whatever the frame does with the focus, it must not come back here while it is handed on.
    if (m_handingOn)
        return;
    QWidget* holder = parentWidget();
    if (!holder)
        return;
    m_handingOn = true;
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(holder)) {
        // The whole content of its frame: a frame that gets the focus passes it to its content
        // when that takes focus, so from now on the pane takes none and the frame keeps it.
        setFocusPolicy(Qt::NoFocus);
        subWindow->setFocus(Qt::OtherFocusReason);
    } else {
        // In a splitter: the splitter's parent is the frame.
        QWidget* frame = holder->parentWidget() ? holder->parentWidget() : holder;
        // The frame must be able to take it, or the focus would come straight back.
        if (frame->focusPolicy() == Qt::NoFocus)
            frame->setFocusPolicy(Qt::StrongFocus);
        frame->setFocus(Qt::OtherFocusReason);
    }
    m_handingOn = false;
}

int CEmptyPaneView::RowHeightForLines(int n)
{
    return n * CInterfaceFont::BaseUnitY() + 2;
}

void CEmptyPaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(painter);
    const CRect client(0, 0, width(), height());
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SelectFont(CInterfaceFont::Normal());
    // A read-out of two lines (time, then pitch or tempo) shows both, each centred on a line of
    // its own, drawn as every other single line of the interface is.
    const int lineHeight = CInterfaceFont::BaseUnitY();
    const QStringList lines = windowTitle().split('\n');
    for (int i = 0; i < lines.size(); ++i)
        dc.DrawText(lines[i], CRect(0, i * lineHeight, width(), (i + 1) * lineHeight),
                    DT_CENTER | DT_NOCLIP | DT_SINGLELINE);
    dc.Draw3dRect(client, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}
