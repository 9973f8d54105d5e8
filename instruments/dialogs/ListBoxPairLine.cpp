// Joining line of the assignment dialog's two lists.
#include "instruments/dialogs/ListBoxPairLine.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

// Joins the chosen items of two side-by-side lists with a line that the dialog paints in the gap
// between them. Attach must come first, since it supplies the widgets and hooks scrolling to
// Invalidate; a changed selection needs its own Invalidate call. Paint then works out both ends
// afresh each time.
CListBoxPairLine::CListBoxPairLine(Qt::PenStyle style, int width, COLORREF line, COLORREF background)
    : m_style(style), m_width(width), m_line(line), m_background(background)
{
}

// The scroll handlers capture this object, so it must outlive the dialog's use of the lists.
void CListBoxPairLine::Attach(QWidget* dialog, QListWidget* left, QListWidget* right)
{
    m_pDialog = dialog;
    m_pLeft = left;
    m_pRight = right;
    // Scrolling moves the items, so the line follows.
    for (QListWidget* list : {left, right})
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, dialog, [this](int) { Invalidate(); });
    Invalidate();
}

QRect CListBoxPairLine::GapRect() const
{
    if (!m_pLeft || !m_pRight)
        return QRect();
    const QRect l = m_pLeft->geometry();
    const QRect r = m_pRight->geometry();
    // With the left list ending at x 99 and the right one starting at 120, the gap spans 100 to
    // 119.
    return QRect(QPoint(l.right() + 1, std::min(l.top(), r.top())), QPoint(r.left() - 1, std::max(l.bottom(), r.bottom())));
}

void CListBoxPairLine::Invalidate()
{
    if (m_pDialog)
        m_pDialog->update(GapRect());
}

bool CListBoxPairLine::ItemCentre(QListWidget* list, int& y)
{
    // The caret item when it is selected, else the first selected item.
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!item)
        return false;
    const QRect r = list->visualItemRect(item);
    // An item scrolled out of view has no end point to draw to.
    if (!r.isValid() || !list->viewport()->rect().intersects(r))
        return false;
    y = list->viewport()->mapTo(list->parentWidget(), r.center()).y();
    return true;
}

void CListBoxPairLine::Paint(QPainter& painter)
{
    const QRect gap = GapRect();
    if (gap.isEmpty())
        return;
    // Filling comes before the early return below, so that an old line is wiped even when no new
    // one is drawn.
    painter.fillRect(gap, ToQColor(m_background));
    int yl = 0, yr = 0;
    if (!ItemCentre(m_pLeft, yl) || !ItemCentre(m_pRight, yr))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ToQColor(m_line), m_width, m_style));
    painter.drawLine(QPoint(gap.left(), yl), QPoint(gap.right(), yr));
    painter.restore();
}
