// A static splitter: panes in rows and columns separated by draggable dividers, with optional
// scroll bars shared by the panes of a row (vertical, at the right) and of a column (horizontal,
// at the bottom). Panes that scroll implement IScrollPane and find their bars through the splitter.
#pragma once

#include "platform/ui/Wnd.h"

#include <vector>

class QScrollBar;

// A pane that scrolls on request. code: horizontal scroll code in the low byte, vertical in the
// high byte, 0xFF for "no scrolling" in that direction. True when the pane scrolled.
class IScrollPane {
public:
    virtual ~IScrollPane() = default;
    virtual bool OnScroll(unsigned code, int pos, bool doScroll) = 0;
};

enum ESplitterStyle : unsigned { SPLS_HSCROLL = 0x00100000, SPLS_VSCROLL = 0x00200000 };
// Scroll codes used with IScrollPane besides the line and page steps.
enum { SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_NONE = 0xFF };

class CSplitterWnd : public CWnd {
public:
    // Hit-test values.
    enum EHit { noHit = 0, vSplitterBox = 1, hSplitterBox = 2, bothSplitterBox = 3, vSplitterBar1 = 101,
                hSplitterBar1 = 201, splitterIntersection1 = 301 };
    static constexpr int kFirstHScrollId = 59904;  // + column
    static constexpr int kFirstVScrollId = 59920;  // + row
    static constexpr int kSplitterGap = 7;
    static constexpr int kBorder = 2;

    CSplitterWnd();
    ~CSplitterWnd() override;

    // rows and columns from 1 to 16; style: SPLS_HSCROLL / SPLS_VSCROLL for shared bars.
    bool CreateStatic(QWidget* parent, int rows, int cols, unsigned style, int id = 59648);
    // Puts a window into a cell; the splitter owns it from then on.
    void SetPane(int row, int col, QWidget* pane);
    QWidget* GetPane(int row, int col) const;
    bool IsChildPane(const QWidget* w, int* row, int* col) const;
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }
    void SetRowInfo(int row, int ideal, int min);
    void SetColumnInfo(int col, int ideal, int min);
    int GetRowSize(int row) const;
    int GetColumnSize(int col) const;
    bool HasVScroll() const { return m_style & SPLS_VSCROLL; }
    bool HasHScroll() const { return m_style & SPLS_HSCROLL; }
    // The shared bar of a row (vertical) or column (horizontal), or null.
    QScrollBar* GetVScrollBar(int row) const;
    QScrollBar* GetHScrollBar(int col) const;

    // The area the panes and dividers share, in client coordinates.
    virtual CRect GetInsideRect() const;
    virtual void RecalcLayout();
    virtual int HitTest(QPoint pt) const;
    // Scroll bar sizes the splitter draws and lays out with.
    virtual int GetVertScrollWidth() const;
    virtual int GetHorzScrollHeight() const;
    // The system's scroll bar sizes.
    virtual int SystemVScrollWidth() const;
    virtual int SystemHScrollHeight() const;

protected:
    // Draws the dividers and the pane borders; scrollW / scrollH: the bar sizes to leave out.
    virtual void DrawAllSplitBars(CDC& dc, int scrollW, int scrollH);
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnSize(int cx, int cy) override;
    void wheelEvent(QWheelEvent* e) override;

    // Cell rectangles after layout.
    CRect PaneRect(int row, int col) const;
    void ShowScrollBars(bool show);

private:
    struct Info {
        int ideal = 0;
        int min = 0;
        int cur = 0;
    };
    void StartTracking(int hit, QPoint pt);

    int m_rows = 0, m_cols = 0;
    unsigned m_style = 0;
    std::vector<Info> m_rowInfo, m_colInfo;
    std::vector<QWidget*> m_panes;
    std::vector<QScrollBar*> m_hBars, m_vBars;
    int m_trackHit = noHit;
    QPoint m_trackStart;
    int m_trackRowSize = 0, m_trackColSize = 0;
};
