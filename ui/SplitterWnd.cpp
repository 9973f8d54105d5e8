// The static splitter.
#include "ui/SplitterWnd.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

// Lays out a grid of panes, draws their borders and dividers, and lets the mouse drag the
// dividers. CreateStatic must come first, as it sets up the grid and the shared bars; SetPane then
// fills the cells. Wanted sizes (ideal) come from SetRowInfo, SetColumnInfo or a drag, and
// RecalcLayout turns them into shown sizes (cur), from which PaneRect, HitTest and the painting
// work. A drag runs from StartTracking through OnMouseMove to OnLButtonUp, with m_trackHit other
// than noHit while it lasts.
CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

bool CSplitterWnd::CreateStatic(QWidget* parent, int rows, int cols, unsigned style, int id)
{
    // The limit of 16 keeps the numbering apart: column bar ids run from 59904 to at most 59919,
    // just below the first row bar id, and at most 15 dividers per axis fit the step of 15 in the
    // intersection codes.
    if (rows < 1 || rows > 16 || cols < 1 || cols > 16)
        return false;
    m_rows = rows;
    m_cols = cols;
    m_style = style;
    m_rowInfo.assign(rows, Info{});
    m_colInfo.assign(cols, Info{});
    m_panes.assign(static_cast<size_t>(rows * cols), nullptr);
    setParent(parent);
    ::SetDlgCtrlID(this, id);
    if (HasHScroll()) {
        for (int c = 0; c < cols; ++c) {
            auto* bar = new QScrollBar(Qt::Horizontal, this);
            ::SetDlgCtrlID(bar, kFirstHScrollId + c);
            m_hBars.push_back(bar);
        }
    }
    if (HasVScroll()) {
        for (int r = 0; r < rows; ++r) {
            auto* bar = new QScrollBar(Qt::Vertical, this);
            ::SetDlgCtrlID(bar, kFirstVScrollId + r);
            m_vBars.push_back(bar);
        }
    }
    setMouseTracking(true);
    show();
    return true;
}

void CSplitterWnd::SetPane(int row, int col, QWidget* pane)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols || !pane)
        return;
    // Cells are stored row by row: with 3 columns, row 1, column 2 is index 5. The pane that was
    // there is deleted.
    QWidget*& slot = m_panes[static_cast<size_t>(row * m_cols + col)];
    delete slot;
    slot = pane;
    pane->setParent(this);
    pane->show();
    RecalcLayout();
}

QWidget* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return nullptr;
    return m_panes[static_cast<size_t>(row * m_cols + col)];
}

bool CSplitterWnd::IsChildPane(const QWidget* w, int* row, int* col) const
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            // The test of w keeps a null pointer from matching an empty cell. row and col stay
            // untouched when nothing matches.
            if (w && GetPane(r, c) == w) {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return true;
            }
        }
    }
    return false;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min)
{
    // Nothing moves until the next RecalcLayout; until then cur just repeats the wanted size.
    if (row >= 0 && row < m_rows)
        m_rowInfo[row] = Info{ideal, min, ideal};
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min)
{
    if (col >= 0 && col < m_cols)
        m_colInfo[col] = Info{ideal, min, ideal};
}

int CSplitterWnd::GetRowSize(int row) const
{
    return (row >= 0 && row < m_rows) ? m_rowInfo[row].cur : 0;
}

int CSplitterWnd::GetColumnSize(int col) const
{
    return (col >= 0 && col < m_cols) ? m_colInfo[col].cur : 0;
}

QScrollBar* CSplitterWnd::GetVScrollBar(int row) const
{
    return (row >= 0 && row < static_cast<int>(m_vBars.size())) ? m_vBars[row] : nullptr;
}

QScrollBar* CSplitterWnd::GetHScrollBar(int col) const
{
    return (col >= 0 && col < static_cast<int>(m_hBars.size())) ? m_hBars[col] : nullptr;
}

int CSplitterWnd::SystemVScrollWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int CSplitterWnd::SystemHScrollHeight() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int CSplitterWnd::GetVertScrollWidth() const
{
    return SystemVScrollWidth();
}

int CSplitterWnd::GetHorzScrollHeight() const
{
    return SystemHScrollHeight();
}

CRect CSplitterWnd::GetInsideRect() const
{
    CRect r = GetClientRect();
    r.DeflateRect(kBorder, kBorder);
    if (HasVScroll())
        r.right -= GetVertScrollWidth();
    if (HasHScroll())
        r.bottom -= GetHorzScrollHeight();
    return r;
}

namespace {
// Sizes along one axis: every pane but the last keeps its size (at least its minimum, and it
// gives way when space runs out); the last takes what is left.
void Distribute(std::vector<int>& cur, const std::vector<int>& ideal, int space, int gap)
{
    const int n = static_cast<int>(ideal.size());
    int left = space;
    for (int i = 0; i < n; ++i) {
        if (i == n - 1) {
            cur[i] = std::max(0, left);
            break;
        }
        // Leaves room for the gap after this pane. With space 200, gap 7 and ideals 80, 150 and 50
        // the sizes come to 80, 106 and 0. The inner max keeps the upper bound from falling below
        // 0, where std::clamp would be undefined.
        cur[i] = std::clamp(ideal[i], 0, std::max(0, left - gap));
        left -= cur[i] + gap;
    }
}
}  // namespace

void CSplitterWnd::RecalcLayout()
{
    if (m_rows == 0)
        return;
    const CRect inside = GetInsideRect();
    std::vector<int> ideal(m_cols), cur(m_cols);
    // Starts from ideal and not cur, so panes squeezed by a small window get their size back when
    // it grows.
    for (int c = 0; c < m_cols; ++c)
        ideal[c] = m_colInfo[c].ideal;
    Distribute(cur, ideal, inside.Width(), kSplitterGap);
    for (int c = 0; c < m_cols; ++c)
        m_colInfo[c].cur = cur[c];
    ideal.assign(m_rows, 0);
    cur.assign(m_rows, 0);
    for (int r = 0; r < m_rows; ++r)
        ideal[r] = m_rowInfo[r].ideal;
    Distribute(cur, ideal, inside.Height(), kSplitterGap);
    for (int r = 0; r < m_rows; ++r)
        m_rowInfo[r].cur = cur[r];

    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            if (QWidget* p = GetPane(r, c)) {
                CRect pr = PaneRect(r, c);
                pr.DeflateRect(1, 1);  // inside the pane's border
                p->setGeometry(pr.ToQRect());
            }
        }
    }
    for (int c = 0; c < static_cast<int>(m_hBars.size()); ++c) {
        // Column positions are the same in every row, so row 0 serves for all of them.
        const CRect pr = PaneRect(0, c);
        m_hBars[c]->setGeometry(pr.left, inside.bottom + 1, pr.Width() + (c == m_cols - 1 ? 0 : 0),
                                GetHorzScrollHeight() - 1);
    }
    for (int r = 0; r < static_cast<int>(m_vBars.size()); ++r) {
        const CRect pr = PaneRect(r, 0);
        // The bar starts one pixel off the inside edge and is one pixel thinner to match: with a
        // width of 18 it takes 17, ending at right + 18.
        m_vBars[r]->setGeometry(inside.right + 1, pr.top, GetVertScrollWidth() - 1, pr.Height());
    }
    update();
}

CRect CSplitterWnd::PaneRect(int row, int col) const
{
    const CRect inside = GetInsideRect();
    int x = inside.left, y = inside.top;
    for (int c = 0; c < col; ++c)
        x += m_colInfo[c].cur + kSplitterGap;
    for (int r = 0; r < row; ++r)
        y += m_rowInfo[r].cur + kSplitterGap;
    return CRect(x, y, x + m_colInfo[col].cur, y + m_rowInfo[row].cur);
}

void CSplitterWnd::ShowScrollBars(bool show)
{
    for (QScrollBar* b : m_hBars)
        b->setVisible(show);
    for (QScrollBar* b : m_vBars)
        b->setVisible(show);
}

int CSplitterWnd::HitTest(QPoint pt) const
{
    if (m_rows == 0)
        return noHit;
    const CRect inside = GetInsideRect();
    int col = 0, row = 0;
    int x = inside.left;
    // Stops at the divider under pt.x; running through to m_cols - 1 means none was hit. Only x
    // counts here and only y in the loop below, so a divider is hit along its whole line, and both
    // together give an intersection.
    for (col = 0; col < m_cols - 1; ++col) {
        x += m_colInfo[col].cur;
        if (pt.x() >= x && pt.x() < x + kSplitterGap)
            break;
        x += kSplitterGap;
    }
    int y = inside.top;
    for (row = 0; row < m_rows - 1; ++row) {
        y += m_rowInfo[row].cur;
        if (pt.y() >= y && pt.y() < y + kSplitterGap)
            break;
        y += kSplitterGap;
    }
    if (col != m_cols - 1) {
        // 15 codes per row divider: row divider 1 with column divider 2 is 301 + 15 + 2 = 318,
        // which StartTracking and OnMouseMove take apart again.
        if (row != m_rows - 1)
            return splitterIntersection1 + row * 15 + col;
        // Column dividers, which move sideways, use the hSplitterBar1 range; row dividers use the
        // vSplitterBar1 range.
        return hSplitterBar1 + col;
    }
    if (row != m_rows - 1)
        return vSplitterBar1 + row;
    return noHit;
}

void CSplitterWnd::DrawAllSplitBars(CDC& dc, int scrollW, int scrollH)
{
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // A divider is drawn raised; each pane sits in a sunken border, the last row and column
    // reaching over their shared scroll bars.
    const CRect inside = GetInsideRect();
    for (int c = 0; c + 1 < m_cols; ++c) {
        const CRect pr = PaneRect(0, c);
        dc.Draw3dRect(CRect(pr.right, inside.top, pr.right + kSplitterGap, inside.bottom), light, shadow);
    }
    for (int r = 0; r + 1 < m_rows; ++r) {
        const CRect pr = PaneRect(r, 0);
        dc.Draw3dRect(CRect(inside.left, pr.bottom, inside.right, pr.bottom + kSplitterGap), light, shadow);
    }
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            CRect pr = PaneRect(r, c);
            if (c == m_cols - 1 && HasVScroll())
                pr.right += scrollW;
            if (r == m_rows - 1 && HasHScroll())
                pr.bottom += scrollH;
            // Dark first and light second makes it look sunken, the reverse of the dividers.
            // RecalcLayout keeps panes one pixel inside, so this line stays visible.
            dc.Draw3dRect(pr, shadow, light);
        }
    }
    (void)client;
}

void CSplitterWnd::OnPaint(CDC& dc)
{
    DrawAllSplitBars(dc, GetVertScrollWidth(), GetHorzScrollHeight());
}

void CSplitterWnd::OnSize(int, int)
{
    RecalcLayout();
}

void CSplitterWnd::StartTracking(int hit, QPoint pt)
{
    m_trackHit = hit;
    m_trackStart = pt;
    int row = -1, col = -1;
    if (hit >= splitterIntersection1) {
        row = (hit - splitterIntersection1) / 15;
        col = (hit - splitterIntersection1) % 15;
    } else if (hit >= hSplitterBar1) {
        col = hit - hSplitterBar1;
    } else if (hit >= vSplitterBar1) {
        row = hit - vSplitterBar1;
    }
    // The shown size, not the wanted one, which may be larger than the space allowed; the divider
    // would otherwise lag behind the pointer.
    m_trackRowSize = row >= 0 ? m_rowInfo[row].cur : 0;
    m_trackColSize = col >= 0 ? m_colInfo[col].cur : 0;
}

void CSplitterWnd::OnLButtonDown(unsigned, QPoint pt)
{
    const int hit = HitTest(pt);
    if (hit >= vSplitterBar1)
        StartTracking(hit, pt);
}

void CSplitterWnd::OnMouseMove(unsigned, QPoint pt)
{
    if (m_trackHit == noHit) {
        const int hit = HitTest(pt);
        if (hit >= splitterIntersection1)
            setCursor(Qt::SizeAllCursor);
        else if (hit >= hSplitterBar1)
            setCursor(Qt::SplitHCursor);
        else if (hit >= vSplitterBar1)
            setCursor(Qt::SplitVCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    const int hit = m_trackHit;
    const QPoint d = pt - m_trackStart;
    int row = -1, col = -1;
    if (hit >= splitterIntersection1) {
        row = (hit - splitterIntersection1) / 15;
        col = (hit - splitterIntersection1) % 15;
    } else if (hit >= hSplitterBar1) {
        col = hit - hSplitterBar1;
    } else {
        row = hit - vSplitterBar1;
    }
    // Measured from the start of the drag, so nothing builds up at the minimum: from 100 with
    // minimum 40, moving -80 gives 40, and coming back to -50 gives 50.
    if (row >= 0)
        m_rowInfo[row].ideal = std::max(m_rowInfo[row].min, m_trackRowSize + d.y());
    if (col >= 0)
        m_colInfo[col].ideal = std::max(m_colInfo[col].min, m_trackColSize + d.x());
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(unsigned flags, QPoint pt)
{
    if (m_trackHit == noHit)
        return;
    // Applies the release point while m_trackHit is still set; after the reset this call would
    // just set the cursor.
    OnMouseMove(flags, pt);
    m_trackHit = noHit;
}

void CSplitterWnd::OnLButtonDblClk(unsigned, QPoint) {}

void CSplitterWnd::wheelEvent(QWheelEvent* e)
{
    // QWidget ignores the wheel event, so it goes on to the parent.
    QWidget::wheelEvent(e);
}
