// The splitter of the time-based view frames: its owner sizes the shared scroll bars, lays out its
// own controls after every layout pass and hears of double-clicks on the dividers; the panes of a
// row or column scroll together, and the first row divider stays where it is.
#pragma once

#include "ui/SplitterWnd.h"

class CSplitterWndEx : public CSplitterWnd {
public:
    class IRecalcLayoutHook {
    public:
        virtual ~IRecalcLayoutHook() = default;
        // After every layout pass: the frame places its own controls next to the panes.
        virtual void OnRecalcLayout(CSplitterWndEx* splitter) = 0;
        virtual int GetHorzScrollHeight() { return 18; }
        virtual int GetVertScrollWidth() { return 18; }
    };
    class IDoubleClickHook {
    public:
        virtual ~IDoubleClickHook() = default;
        // hit: the splitter's hit-test value at the double-click.
        virtual void OnSplitterDblClk(int hit) = 0;
    };

    // Neither hook is owned; both must outlive the splitter.
    CSplitterWndEx(IRecalcLayoutHook* layoutHook = nullptr, IDoubleClickHook* dblClkHook = nullptr);

    // The larger of the hook's size and the system's.
    int GetVertScrollWidth() const override;
    int GetHorzScrollHeight() const override;
    CRect GetInsideRect() const override;
    void RecalcLayout() override;
    int HitTest(QPoint pt) const override;

    // Scrolls the pane and then the other panes sharing its scroll bars (same row for vertical,
    // same column for horizontal); -1 for a direction means none. True when any pane scrolled.
    bool SyncScroll(QWidget* pane, int hCode, int vCode, int pos, bool doScroll);

protected:
    void DrawAllSplitBars(CDC& dc, int scrollW, int scrollH) override;
    void OnPaint(CDC& dc) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    IRecalcLayoutHook* m_pLayoutHook;
    IDoubleClickHook* m_pDblClkHook;
};
