// The extended splitter.
#include "ui/SplitterWndEx.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

// Gives an owner a say in the base splitter: through the two hooks it can widen the shared bars,
// place its own controls after a layout and hear double-clicks. The overridden sizes feed the base
// class's layout and painting, which call them as virtual functions. SyncScroll passes one scroll
// request to a pane and then to those that share its bars.
CSplitterWndEx::CSplitterWndEx(IRecalcLayoutHook* layoutHook, IDoubleClickHook* dblClkHook)
    : m_pLayoutHook(layoutHook), m_pDblClkHook(dblClkHook)
{
}

int CSplitterWndEx::GetVertScrollWidth() const
{
    return std::max(m_pLayoutHook ? m_pLayoutHook->GetVertScrollWidth() : 0, SystemVScrollWidth());
}

int CSplitterWndEx::GetHorzScrollHeight() const
{
    return std::max(m_pLayoutHook ? m_pLayoutHook->GetHorzScrollHeight() : 0, SystemHScrollHeight());
}

CRect CSplitterWndEx::GetInsideRect() const
{
    CRect r = GetClientRect();
    r.DeflateRect(kBorder, kBorder);
    // Takes off one pixel less than the base class does: 17 for a bar of 18.
    if (HasVScroll())
        r.right -= GetVertScrollWidth() - 1;
    if (HasHScroll())
        r.bottom -= GetHorzScrollHeight() - 1;
    return r;
}

void CSplitterWndEx::RecalcLayout()
{
    if (!m_pLayoutHook) {
        CSplitterWnd::RecalcLayout();
        return;
    }
    // The bars are hidden while they and the hook's controls move. The hook comes after the base
    // layout, whose sizes it can then read.
    ShowScrollBars(false);
    CSplitterWnd::RecalcLayout();
    m_pLayoutHook->OnRecalcLayout(this);
    ShowScrollBars(true);
}

int CSplitterWndEx::HitTest(QPoint pt) const
{
    const int hit = CSplitterWnd::HitTest(pt);
    // The first row holds the frame's rulers: its divider is fixed.
    if (hit == vSplitterBar1 || hit == splitterIntersection1)
        return noHit;
    return hit;
}

void CSplitterWndEx::DrawAllSplitBars(CDC& dc, int scrollW, int scrollH)
{
    CSplitterWnd::DrawAllSplitBars(dc, scrollW, scrollH);
    if (HasVScroll() && HasHScroll()) {
        const CRect inside = GetInsideRect();
        // Filled last, as the borders of the last row and column reach into this corner.
        dc.FillSolidRect(CRect(inside.right, inside.bottom, inside.right + GetVertScrollWidth(),
                               inside.bottom + GetHorzScrollHeight()),
                         GetSysColor(COLOR_BTNFACE));
    }
}

void CSplitterWndEx::OnPaint(CDC& dc)
{
    DrawAllSplitBars(dc, GetVertScrollWidth(), GetHorzScrollHeight() - 1);
}

bool CSplitterWndEx::SyncScroll(QWidget* pane, int hCode, int vCode, int pos, bool doScroll)
{
    int row = 0, col = 0;
    if (!IsChildPane(pane, &row, &col))
        return false;
    QScrollBar* vBar = GetVScrollBar(row);
    QScrollBar* hBar = GetHScrollBar(col);
    const int vPos = vBar ? vBar->value() : 0;
    const int hPos = hBar ? hBar->value() : 0;
    // -1 becomes 0xFF, the no-scrolling code: vertical 1 with horizontal -1 is sent as 0x01FF.
    const unsigned h = static_cast<unsigned>(hCode) & 0xFF, v = static_cast<unsigned>(vCode) & 0xFF;
    bool scrolled = false;
    if (auto* p = dynamic_cast<IScrollPane*>(pane))
        scrolled = p->OnScroll((v << 8) | h, pos, doScroll);
    if (vBar && vCode != -1) {
        for (int c = 0; c < GetColumnCount(); ++c) {
            QWidget* other = GetPane(row, c);
            if (c == col || !other)
                continue;
            // A pane may have moved the shared bar while scrolling; putting it back lets the next
            // one start from the same position.
            vBar->setValue(vPos);
            if (auto* p = dynamic_cast<IScrollPane*>(other))
                scrolled |= p->OnScroll((v << 8) | SB_NONE, pos, doScroll);
        }
    }
    if (hBar && hCode != -1) {
        for (int r = 0; r < GetRowCount(); ++r) {
            QWidget* other = GetPane(r, col);
            if (r == row || !other)
                continue;
            hBar->setValue(hPos);
            if (auto* p = dynamic_cast<IScrollPane*>(other))
                scrolled |= p->OnScroll((SB_NONE << 8) | h, pos, doScroll);
        }
    }
    return scrolled;
}

void CSplitterWndEx::OnLButtonDblClk(unsigned flags, QPoint pt)
{
    CSplitterWnd::OnLButtonDblClk(flags, pt);
    // The hook is called for misses too; there, and for the plain first row divider, it gets
    // noHit.
    if (m_pDblClkHook)
        m_pDblClkHook->OnSplitterDblClk(HitTest(pt));
}

void CSplitterWndEx::wheelEvent(QWheelEvent* e)
{
    e->accept();  // the panes scroll themselves; the splitter takes the wheel and does nothing
}
