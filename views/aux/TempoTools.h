// The mouse tools of the tempo graph: select (a time range, or in lasso mode a zoom band whose
// axes the right button steps), free-hand drawing, straight lines and erasing. Each drawing tool
// hands the time range it covered to its apply operation, which edits the tempo map as one undo
// step "Draw Tempos".
#pragma once

#include "views/timeline/Tool.h"

#include <climits>
#include <cstdint>
#include <vector>

class CTempoView;
class CTempoMap;

class CGridTool : public CTool {
public:
    explicit CGridTool(const QCursor* cursor) : CTool(cursor) {}
    void OnRButtonDown(QWidget*, unsigned, QPoint) override {}
    void OnCancelMode(QWidget* view) override { OnLButtonUp(view, kFlagsCancel, QPoint()); }
    virtual int GetType() const = 0;

    static bool IsCancel(unsigned flags) { return flags == kFlagsCancel || flags == kFlagsDelete; }
    static const QCursor& ArrowCursor();
    static const QCursor& LassoCursor();
    static const QCursor& PencilCursor();
    static const QCursor& CrossCursor();
    static const QCursor& EraserCursor();

protected:
    static CTempoView* View(QWidget* view);
    // The bottom row a drawn tempo may take: the pane's bottom or tempo 0, whichever is higher.
    static int BottomLimit(CTempoView* view);
};

class CGridToolSelect : public CGridTool {
public:
    CGridToolSelect() : CGridTool(&ArrowCursor()) {}
    int GetType() const override { return 5; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnRButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    bool IsArmed() const { return m_armed; }

private:
    void ShowBand(CTempoView* view);
    void LassoZoom(CTempoView* view, QPoint release, unsigned flags);

    bool m_armed = false;
    int32_t m_anchor = 0, m_current = 0, m_from = 0, m_thru = 0;
    QPoint m_press;
    QPoint m_corner;
};

// The drawing tools' common apply: one "Draw Tempos" undo step around an edit of the map's copy.
class CGridToolDraw : public CGridTool {
public:
    using CGridTool::CGridTool;

protected:
    template <class Edit>
    static bool ApplyEdit(CTempoView* view, Edit edit);
};

class CTempoToolFreeDraw : public CGridToolDraw {
public:
    CTempoToolFreeDraw() : CGridToolDraw(&PencilCursor()) {}
    int GetType() const override { return 6; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    bool Apply(CTempoView* view, int32_t from, int32_t thru);
    // Columns: 0 not drawn, else the drawn y + 1.
    std::vector<int>& Columns() { return m_columns; }
    void SetSpan(int leftmost, int rightmost) { m_leftmost = leftmost; m_rightmost = rightmost; }

private:
    std::vector<int> m_columns;
    int m_leftmost = 0, m_rightmost = 0, m_bottom = 0;
    int m_prevX = INT_MIN, m_prevY = INT_MIN;
    bool m_active = false;
};

class CTempoToolLineDraw : public CGridToolDraw {
public:
    CTempoToolLineDraw() : CGridToolDraw(&CrossCursor()) {}
    int GetType() const override { return 8; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    // The line from the anchor (the press point) to (ex, ey).
    bool Apply(CTempoView* view, int32_t from, int32_t thru, int ex, int ey);
    void SetAnchor(QPoint anchor) { m_anchor = anchor; }

private:
    QPoint m_anchor;
    int m_bottom = 0;
    bool m_active = false;
};

class CTempoToolErase : public CGridToolDraw {
public:
    CTempoToolErase() : CGridToolDraw(&EraserCursor()) {}
    int GetType() const override { return 7; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    bool Apply(CTempoView* view, int32_t from, int32_t thru);

private:
    int m_leftmost = 0, m_rightmost = 0;
    int m_prevX = INT_MIN;
    bool m_active = false;
};
