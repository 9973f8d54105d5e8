// The mouse tools of the controller pane: select (events by click or band), draw (freehand new
// velocities or a new series of values; with Shift a straight line), erase (a time range of the
// pane's kind), line and scrub (which draws here). Every change to the song is one undo step,
// made by the pane's edits.
#pragma once

#include "views/timeline/Tool.h"

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <climits>
#include <vector>

class CControllerView;

class CValueTool : public CTool {
public:
    enum { kSelect = 5, kDraw = 6, kErase = 7, kScrub = 8, kLine = 9 };
    explicit CValueTool(const QCursor* cursor) : CTool(cursor) {}
    virtual int GetNumber() const = 0;
    // The press's state ends as a release would, but changes nothing.
    void OnCancelMode(QWidget* view) override { OnLButtonUp(view, kFlagsCancel, QPoint()); }

    static const QCursor& CrossCursor();
    static const QCursor& NoDropCursor();

protected:
    static CControllerView* Pane(QWidget* view);
    // Without a capture: the cursor and the position under the mouse.
    void Hover(CControllerView* pane, QPoint pt);
    static bool IsCancel(unsigned flags) { return flags == kFlagsCancel || flags == kFlagsDelete; }
    static constexpr QPoint kNone{INT_MIN, INT_MIN};
};

class CValueToolSelect : public CValueTool {
public:
    CValueToolSelect();
    int GetNumber() const override { return kSelect; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    void OnControlKey(QWidget*, int) override {}

private:
    QPoint m_anchor;
    QPoint m_corner;
};

class CValueToolDraw : public CValueTool {
public:
    CValueToolDraw();
    int GetNumber() const override { return kDraw; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;

private:
    std::vector<int> m_columns;  // per pixel column: 0 undrawn, else height + 1
    int m_leftmost = 0;
    int m_rightmost = -1;
    QPoint m_start;
    QPoint m_last = kNone;
    bool m_lineMode = false;
    int m_bottom = 0;
};

class CValueToolErase : public CValueTool {
public:
    CValueToolErase();
    int GetNumber() const override { return kErase; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;

private:
    int m_leftmost = 0;
    int m_rightmost = -1;
    int m_lastX = INT_MIN;
};

class CValueToolLine : public CValueTool {
public:
    CValueToolLine();
    int GetNumber() const override { return kLine; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;

private:
    QPoint m_start;
    QPoint m_last = kNone;
    int m_bottom = 0;
};

// Scrubbing in the controller pane draws.
class CValueToolScrub : public CValueTool {
public:
    CValueToolScrub();
    int GetNumber() const override { return kScrub; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnLButtonDown(view, flags, pt); }
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnMouseMove(view, flags, pt); }
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnLButtonUp(view, flags, pt); }
    void OnCancelMode(QWidget* view) override { m_draw.OnCancelMode(view); }

private:
    CValueToolDraw m_draw;
};
