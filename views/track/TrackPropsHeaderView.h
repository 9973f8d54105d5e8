// The column titles above the track grid, in the grid's layout. Dragging a column's right edge
// resizes the column, dragging a title moves the column; the leftmost cell selects all tracks,
// then none. The layout it changes is the grid's.
#pragma once

#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "ui/SplitterWnd.h"

#include <functional>

class CTrackView;

class CTrackPropsHeaderView : public CWnd, public IScrollPane {
public:
    static constexpr int kSelectAll = ID_SELECT_ALL;
    static constexpr int kSelectNone = ID_SELECT_NONE;

    explicit CTrackPropsHeaderView(QWidget* parent = nullptr);

    void SetGrid(CTrackView* grid) { m_grid = grid; }
    int GetFirstColumn() const { return m_first; }
    // Where the select-all cell posts its command; by default it is queued to the application's router.
    void SetCommandSink(std::function<void(int id)> sink) { m_sink = std::move(sink); }

    // The column whose right edge lies within 2 pixels of x; -1 for none and for the toggle columns.
    int HitColumnEdge(int x) const;
    // The first column from the first visible one whose right edge lies beyond x characters; -1 for none.
    int ColumnAt(int chars) const;
    bool IsResizing() const { return m_resizeColumn >= 0; }
    bool IsMoving() const { return m_moveColumn >= 0; }
    int ResizeLineX() const { return m_resizeLineX; }
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    void CancelMode();

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    int EdgeX(int i) const;
    void LayoutChanged();

    CTrackView* m_grid = nullptr;
    std::function<void(int)> m_sink;
    int m_first = 0;
    bool m_selectAllNext = true;
    int m_resizeColumn = -1;
    int m_resizeLineX = -1;
    int m_moveColumn = -1;
    CRect m_moveFrame;
    int m_grabOffset = 0;
};
