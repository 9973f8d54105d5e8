// The drag list box.
#include "ui/ExtDragListBox.h"

#include <QMouseEvent>
#include <set>

namespace {
// Lets list items be dragged within a box or onto another one. The mouse handlers drive BeginDrag,
// Dragging and Dropped in that order, sharing m_dragIndex, the row picked up, and m_insertAt, the
// row to insert before. A set of the living boxes, kept by constructor and destructor, lets a box
// find the one under the pointer. A move inside the box is done here, while a drop on another box
// is left to the handlers.
std::set<CExtDragListBox*>& Boxes()
{
    static std::set<CExtDragListBox*> s;
    return s;
}
}  // namespace

CExtDragListBox::CExtDragListBox(QWidget* parent) : QListWidget(parent)
{
    Boxes().insert(this);
}

CExtDragListBox::~CExtDragListBox()
{
    Boxes().erase(this);
}

CExtDragListBox* CExtDragListBox::BoxAt(QPoint screenPt) const
{
    for (CExtDragListBox* b : Boxes()) {
        if (b != this && b->isVisible() && b->rect().contains(b->mapFromGlobal(screenPt)))
            return b;
    }
    return nullptr;
}

bool CExtDragListBox::BeginDrag(QPoint screenPt)
{
    const QListWidgetItem* it = itemAt(viewport()->mapFromGlobal(screenPt));
    m_dragIndex = it ? row(it) : -1;
    m_insertAt = -1;
    return m_dragIndex >= 0;
}

Qt::CursorShape CExtDragListBox::Dragging(QPoint screenPt)
{
    if (CExtDragListBox* other = BoxAt(screenPt); other && other->m_pHandler) {
        m_insertAt = -1;
        return other->m_pHandler->OnDragOver(screenPt, this);
    }
    const QPoint local = viewport()->mapFromGlobal(screenPt);
    if (!viewport()->rect().contains(local)) {
        m_insertAt = -1;
        return Qt::ForbiddenCursor;
    }
    const QListWidgetItem* it = itemAt(local);
    // Below the last item the insertion row is count(), which appends.
    m_insertAt = it ? row(it) : count();
    return Qt::DragMoveCursor;
}

void CExtDragListBox::Dropped(int index, QPoint screenPt)
{
    if (CExtDragListBox* other = BoxAt(screenPt)) {
        // The source box's handler hears of the drop before the target's; no item is moved here.
        if (m_pHandler)
            m_pHandler->OnDrop(this, other, index, screenPt);
        if (other->m_pHandler)
            other->m_pHandler->OnDrop(this, other, index, screenPt);
        m_insertAt = -1;
        return;
    }
    // Works out m_insertAt again for the release point, which may differ from the last move;
    // outside the box it becomes -1 and nothing moves.
    Dragging(screenPt);
    if (index >= 0 && index < count() && m_insertAt >= 0 && m_insertAt != index) {
        QListWidgetItem* it = takeItem(index);
        // Taking the item out shifts the later rows up by one. Dragging row 1 onto row 4 inserts
        // at 3, just before the item that was row 4; dragging row 3 onto row 0 needs no
        // correction.
        const int to = m_insertAt > index ? m_insertAt - 1 : m_insertAt;
        insertItem(to, it);
        setCurrentRow(to);
    }
    m_insertAt = -1;
}

void CExtDragListBox::mousePressEvent(QMouseEvent* e)
{
    QListWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        BeginDrag(e->globalPosition().toPoint());
}

void CExtDragListBox::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragIndex >= 0 && (e->buttons() & Qt::LeftButton)) {
        // The base class does not see moves during a drag, so it cannot change the selection along
        // the way.
        viewport()->setCursor(Dragging(e->globalPosition().toPoint()));
        return;
    }
    QListWidget::mouseMoveEvent(e);
}

void CExtDragListBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dragIndex >= 0 && e->button() == Qt::LeftButton) {
        const int index = m_dragIndex;
        // The drag is ended before Dropped runs, so code called from the drop handlers no longer
        // finds one in progress.
        m_dragIndex = -1;
        viewport()->unsetCursor();
        Dropped(index, e->globalPosition().toPoint());
    }
    QListWidget::mouseReleaseEvent(e);
}
