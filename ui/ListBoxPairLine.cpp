// The list-box pair line.
#include "ui/ListBoxPairLine.h"

#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

CListBoxPairLine::CListBoxPairLine(Qt::PenStyle penStyle, int penWidth, COLORREF lineColor, COLORREF bkColor)
    : m_lineColor(lineColor), m_bkColor(bkColor), m_penStyle(penStyle), m_penWidth(penWidth)
{
}

CListBoxPairLine::~CListBoxPairLine()
{
    // Another line may have been attached to the dialog since; its pointer must stay. Clearing our
    // own stops the scroll handlers from using this object once it is gone.
    if (m_dialog && m_dialog->property(kPropertyName).value<void*>() == this)
        m_dialog->setProperty(kPropertyName, QVariant());
}

// Measures the gap once, so the boxes must already have their final places. A null argument leaves
// the line unattached, and Paint then draws nothing.
void CListBoxPairLine::Attach(QWidget* dialog, QListWidget* left, QListWidget* right)
{
    if (!dialog || !left || !right)
        return;
    const QRect l(left->mapTo(dialog, QPoint(0, 0)), left->size());
    const QRect r(right->mapTo(dialog, QPoint(0, 0)), right->size());
    m_gap = CRect(l.left() + l.width(), std::max(l.top(), r.top()), r.left(),
                  std::max(l.top() + l.height(), r.top() + r.height()));
    m_dialog = dialog;
    // The scroll handlers below hold a plain pointer to this line. They compare it with the
    // property before touching m_gap, which keeps them harmless after the line has died or been
    // replaced.
    dialog->setProperty(kPropertyName, QVariant::fromValue<void*>(this));
    for (QListWidget* box : {left, right}) {
        // Scrolling moves the selected item: the parent repaints the gap while the line is attached.
        QObject::connect(box->verticalScrollBar(), &QScrollBar::valueChanged, dialog, [dialog, this] {
            if (dialog->property(kPropertyName).value<void*>() == this)
                dialog->update(m_gap.ToQRect());
        });
        // The end of either box ends the pairing, so the other box's scrolling no longer repaints.
        QObject::connect(box, &QObject::destroyed, dialog, [dialog] {
            if (dialog->property(kPropertyName).isValid())
                dialog->setProperty(kPropertyName, QVariant());
        });
    }
}

// Writes y and visible only when it returns true.
bool CListBoxPairLine::SelectedItemPos(const QListWidget* box, const QWidget* dialog, int* y, bool* visible)
{
    if (!box || !dialog)
        return false;
    QRect item;
    if (box->selectionMode() == QAbstractItemView::MultiSelection ||
        box->selectionMode() == QAbstractItemView::ExtendedSelection) {
        std::vector<int> rows;
        for (const QListWidgetItem* it : box->selectedItems())
            rows.push_back(box->row(it));
        if (rows.empty())
            return false;
        // The order of selectedItems is not the row order, so the rows are sorted before the
        // topmost is looked for.
        std::sort(rows.begin(), rows.end());
        // Takes the first selected row whose top is not above the viewport, or the last selected
        // one when all are. With rows 2, 5 and 9 selected and row 4 at the top, row 5 is taken.
        item = box->visualItemRect(box->item(rows.back()));
        for (int r : rows) {
            const QRect rect = box->visualItemRect(box->item(r));
            if (rect.top() >= 0) {
                item = rect;
                break;
            }
        }
    } else {
        const QList<QListWidgetItem*> sel = box->selectedItems();
        if (sel.isEmpty())
            return false;
        item = box->visualItemRect(sel.first());
    }
    const int boxTop = box->mapTo(dialog, QPoint(0, 0)).y();
    const int boxBottom = boxTop + box->height();
    const int viewportTop = box->viewport()->mapTo(dialog, QPoint(0, 0)).y();
    // Item rectangles count from the viewport, not from the box's frame. A viewport at 22 and an
    // item at 32, 16 high, give the item's middle at 62.
    int pos = viewportTop + item.top() + item.height() / 2;
    bool vis = true;
    if (pos < boxTop) {
        pos = boxTop;
        vis = false;
    } else if (pos > boxBottom) {
        pos = boxBottom;
        vis = false;
    }
    *y = pos;
    *visible = vis;
    return true;
}

void CListBoxPairLine::Paint(CDC& dc, QListWidget* left, QListWidget* right) const
{
    if (!m_dialog)
        return;
    int yl = 0, yr = 0;
    bool vl = false, vr = false;
    if (!SelectedItemPos(left, m_dialog, &yl, &vl) || !SelectedItemPos(right, m_dialog, &yr, &vr))
        return;
    // With both items scrolled out of view there is no pairing to show.
    if (!vl && !vr)
        return;
    const int xMid = m_gap.left + (m_gap.right - m_gap.left) / 2;
    dc.SetBkColor(m_bkColor);
    QPen pen(ToQColor(m_lineColor), m_penWidth, m_penStyle);
    // Qt's default square cap would carry a wide line beyond the gap by half its width.
    pen.setCapStyle(Qt::FlatCap);
    dc.SelectPen(pen);
    // The line runs level, upright and level again, turning at xMid. A side whose item is out of
    // view loses its level piece, and the upright one ends at the height of that box's edge.
    if (vl) {
        dc.MoveTo(m_gap.left, yl);
        dc.LineTo(xMid, yl);
    } else {
        dc.MoveTo(xMid, yl);
    }
    dc.LineTo(xMid, yr);
    if (vr)
        dc.LineTo(m_gap.right, yr);
    dc.SelectStockBlackPen();
}
