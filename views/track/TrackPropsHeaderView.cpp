/*
 * Draws the title cells from the grid's column table and turns mouse drags into changes of that
 * table. A press starts one of two drags, marked by m_resizeColumn or m_moveColumn being 0 or
 * more. Moves just shift a marker, and the release writes the new width or order to the grid, so
 * CancelMode can drop a drag without undoing anything. Column positions and widths are in
 * character cells and are drawn relative to m_first, the first visible column.
 */
#include "views/track/TrackPropsHeaderView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/InterfaceFont.h"
#include "views/base/ViewHost.h"
#include "views/track/TrackView.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

CTrackPropsHeaderView::CTrackPropsHeaderView(QWidget* parent) : CWnd(parent)
{
    setAutoFillBackground(false);
    // Mouse tracking delivers moves with no button held, which the hover cursors need. Click focus
    // lets a press on the header bring later keys, such as Escape, to this widget.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Each cell is one character wider than the column's Width, hence the + 1. With 8-pixel characters
// and m_first at Left 0, a column at Left 10 with Width 6 ends at (10 + 6 + 1) * 8 = 136.
int CTrackPropsHeaderView::EdgeX(int i) const
{
    const TrackColumns& c = m_grid->Columns;
    return (c[i].Left + c[i].Width - c[m_first].Left + 1) * CTrackView::CharWidth();
}

int CTrackPropsHeaderView::HitColumnEdge(int x) const
{
    if (!m_grid)
        return -1;
    // Starts at 1 because column 0 cannot be resized.
    for (int i = std::max(1, m_first); i < kTrackColumnCount; ++i) {
        if (std::abs(EdgeX(i) - x) <= 2)
            return IsToggleColumn(m_grid->Columns[i].Kind) ? -1 : i;
    }
    return -1;
}

// Relies on the columns lying left to right in table order. The edge itself belongs to the next
// column: for an edge at 17, 16 is still inside and 17 is not.
int CTrackPropsHeaderView::ColumnAt(int chars) const
{
    const TrackColumns& c = m_grid->Columns;
    for (int i = m_first; i < kTrackColumnCount; ++i)
        if (c[i].Left + c[i].Width - c[m_first].Left + 1 > chars)
            return i;
    return -1;
}

void CTrackPropsHeaderView::paintEvent(QPaintEvent* e)
{
    {
        // The inner scope ends this painter before the base class runs, as Qt allows one active
        // painter on a widget at a time.
        QPainter p(this);
        p.fillRect(rect(), ToQColor(GetSysColor(COLOR_BTNFACE)));
    }
    CWnd::paintEvent(e);
}

void CTrackPropsHeaderView::OnPaint(CDC& dc)
{
    if (!m_grid)
        return;
    const int W = CTrackView::CharWidth();
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(CInterfaceFont::Normal());
    const TrackColumns& c = m_grid->Columns;
    for (int i = m_first; i < kTrackColumnCount; ++i) {
        const int left = (c[i].Left - c[m_first].Left) * W;
        const CRect r(left, 0, left + (c[i].Width + 1) * W, height());
        dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        const char* title = GetResString(GetResourceModule(), c[i].TitleId);
        const CRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        dc.DrawText(QString::fromUtf8(title ? title : ""), inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    const QRect moved(m_moveFrame.left, m_moveFrame.top, m_moveFrame.Width(), m_moveFrame.Height());
    QPainter& p = dc.Painter();
    if (m_resizeLineX >= 0 || m_moveColumn >= 0) {
        p.save();
        // Inverting the pixels keeps the markers visible on light and dark parts alike. Nothing
        // has to be erased afterwards, because every paint starts with a full fill.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        if (m_resizeLineX >= 0) {
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(m_resizeLineX, 0, m_resizeLineX, height());
        }
        if (m_moveColumn >= 0) {
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            // Drawn one pixel in, so that the 2-pixel pen stays inside the frame.
            p.drawRect(moved.adjusted(1, 1, -1, -1));
        }
        p.restore();
    }
}

// The tests go from the narrowest meaning to the widest: the select cell, then an edge, then the
// column under the pointer. An edge must come before the column, since its 2-pixel zone lies
// within the columns on either side.
void CTrackPropsHeaderView::OnLButtonDown(unsigned, QPoint pt)
{
    if (!m_grid)
        return;
    const int W = CTrackView::CharWidth();
    const int x = pt.x();
    const TrackColumns& c = m_grid->Columns;
    if (x < c[0].Width * W) {
        const int id = m_selectAllNext ? kSelectAll : kSelectNone;
        if (m_sink)
            m_sink(id);
        else
            QMetaObject::invokeMethod(
                this, [id] { if (IViewHost* app = IViewHost::GetInstalled()) app->RunCommand(id); }, Qt::QueuedConnection);
        m_selectAllNext = !m_selectAllNext;
        return;
    }
    if (const int edge = HitColumnEdge(x); edge >= 0) {
        m_resizeColumn = edge;
        m_resizeLineX = x;
        grabMouse(Qt::SplitHCursor);
        update();
        return;
    }
    const int column = ColumnAt(x / W);
    // Column 0 keeps its place, and -1 means the press was beyond the last column.
    if (column <= 0)
        return;
    m_moveColumn = column;
    const int left = (c[column].Left - c[m_first].Left) * W;
    m_moveFrame = CRect(left, 0, left + (c[column].Width + 1) * W, height());
    // Keeps the grabbed point under the pointer while the frame moves.
    m_grabOffset = x - left;
    grabMouse(Qt::SizeHorCursor);
    update();
}

void CTrackPropsHeaderView::OnMouseMove(unsigned, QPoint pt)
{
    if (!m_grid)
        return;
    const int W = CTrackView::CharWidth();
    const int x = pt.x();
    const TrackColumns& c = m_grid->Columns;
    if (m_resizeColumn >= 0) {
        // Outside the allowed range, less than two characters from the column's left or past the
        // view, the line is merely hidden. m_resizeColumn stays set, so the drag goes on and the
        // line returns with the pointer.
        if (x < (c[m_resizeColumn].Left - c[m_first].Left + 2) * W || x >= width())
            m_resizeLineX = -1;
        else
            m_resizeLineX = x;
        update();
        return;
    }
    if (m_moveColumn >= 0) {
        const int w = m_moveFrame.Width();
        m_moveFrame.left = x - m_grabOffset;
        m_moveFrame.right = m_moveFrame.left + w;
        update();
        return;
    }
    if (HitColumnEdge(x) >= 0)
        setCursor(Qt::SplitHCursor);
    else if (m_first > 0 || x > (c[0].Width + c[0].Left + 1) * W)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// The Left values follow from widths and order, so they are recomputed before either view
// repaints.
void CTrackPropsHeaderView::LayoutChanged()
{
    m_grid->RecomputeColumnLefts();
    m_grid->update();
    update();
}

void CTrackPropsHeaderView::OnLButtonUp(unsigned, QPoint pt)
{
    if (!m_grid || (m_resizeColumn < 0 && m_moveColumn < 0))
        return;
    releaseMouse();
    const int W = CTrackView::CharWidth();
    const int x = pt.x();
    TrackColumns& c = m_grid->Columns;
    if (m_resizeColumn >= 0) {
        const int column = m_resizeColumn;
        // Converts the pointer to a width in characters, at least 2. With 8-pixel characters, x =
        // 100, m_first at Left 0 and a column at Left 5, the width is 12 + 0 - 5 = 7.
        c[column].Width = std::max(2, x / W + c[m_first].Left - c[column].Left);
        m_resizeColumn = -1;
        m_resizeLineX = -1;
        LayoutChanged();
        return;
    }
    const int from = m_moveColumn;
    m_moveColumn = -1;
    // The drop target is the column under the frame's left edge, not under the pointer. Past the
    // last column it becomes the last, and the clamp below keeps column 0 in front.
    int target = ColumnAt(std::max(0, x - m_grabOffset) / W);
    if (target < 0)
        target = kTrackColumnCount - 1;
    target = std::clamp(target, 1, kTrackColumnCount - 1);
    if (target != from) {
        // Lifts the column out and closes the gap. Moving 3 to 6 shifts 4, 5 and 6 down by one;
        // moving 6 to 3 shifts 3, 4 and 5 up. The ranges overlap, so the upward shift must copy
        // from the back.
        TrackColumn moved = c[from];
        if (from < target)
            std::copy(c.begin() + from + 1, c.begin() + target + 1, c.begin() + from);
        else
            std::copy_backward(c.begin() + target, c.begin() + from, c.begin() + from + 1);
        moved.Left = 0;
        c[target] = moved;
        LayoutChanged();
    } else {
        update();
    }
}

void CTrackPropsHeaderView::CancelMode()
{
    if (m_resizeColumn < 0 && m_moveColumn < 0)
        return;
    releaseMouse();
    m_resizeColumn = -1;
    m_moveColumn = -1;
    m_resizeLineX = -1;
    update();
}

bool CTrackPropsHeaderView::OnKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        CancelMode();
    return false;
}

// Scrolls by whole columns, with the first visible one between 0 and 15. The result tells whether
// the position would change; with doScroll false nothing moves, so a caller can just ask.
bool CTrackPropsHeaderView::OnScroll(unsigned code, int pos, bool doScroll)
{
    const unsigned h = code & 0xFF;
    int column = m_first;
    switch (h) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (column > 0)
            --column;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (column < 15)
            ++column;
        break;
    case SB_THUMBTRACK:
        if (!(pos == 15 && column == 15))
            column = std::clamp(pos, 0, 15);
        break;
    case 6:
        column = 0;
        break;
    case 7:
        column = 15;
        break;
    default:
        break;
    }
    if (column == m_first)
        return false;
    if (doScroll) {
        m_first = column;
        repaint();
    }
    return true;
}
