// The mouse tools of the piano roll's note pane: select (bands, dragging the selection, the
// lasso zoom), draw (new notes, moving one note in time or pitch, changing its length), erase,
// scrub (hearing the notes under a moving line) and draw line (the draw tool in the note pane).
// Every change to the song is one undoable step through the editing layer.
#pragma once

#include "views/timeline/NoteCursors.h"
#include "views/timeline/Tool.h"
#include "song/Event.h"

#include <QCursor>
#include <QRect>

class CPianoRollView;
class CStream;

// The pane's cursors are the note panes' shared ones (NoteCursors.h).
class CNoteTool : public CTool, public CNoteCursors {
public:
    explicit CNoteTool(const QCursor* cursor) : CTool(cursor) {}
    // The right button does nothing unless a tool says otherwise.
    void OnRButtonDown(QWidget*, unsigned, QPoint) override {}
    virtual int GetNumber() const = 0;

protected:
    static CPianoRollView* Pane(QWidget* view);
    // snap(max(0, t)) on the ruler's grid.
    static int32_t Snap(CPianoRollView* pane, int32_t t);
    static bool MoveTo(CPianoRollView* pane);
};

class CNoteToolSelect : public CNoteTool {
public:
    CNoteToolSelect() : CNoteTool(&ArrowCursor()) {}
    int GetNumber() const override { return 5; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnRButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    void OnCancelMode(QWidget* view) override { OnLButtonUp(view, kFlagsCancel, QPoint()); }
    void OnControlKey(QWidget* view, int down) override;
    void OnTimer(QWidget* view, int timerId) override;

    enum EState { kIdle, kPressed, kDragging, kBanding };
    EState GetState() const { return m_state; }

private:
    void ShowBand(CPianoRollView* pane);
    void ShowDragRect(CPianoRollView* pane);
    // The drag rectangle's left edge on the grid.
    int SnappedLeft(CPianoRollView* pane) const;
    void StartDrag(CPianoRollView* pane, bool ctrl);

    EState m_state = kIdle;
    QRect m_rect;
    QPoint m_grab;
    QPoint m_start;
    int m_gridOffset = 0;
    bool m_wasSelected = false;
    bool m_changed = false;
    int m_timer = 0;
};

class CNoteToolDraw : public CNoteTool {
public:
    explicit CNoteToolDraw(const QCursor* cursor = &PencilCursor()) : CNoteTool(cursor) {}
    int GetNumber() const override { return 6; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    void OnCancelMode(QWidget* view) override { OnLButtonUp(view, kFlagsCancel, QPoint()); }

    bool IsMovingInTime() const { return m_movingTime; }
    bool IsMovingInPitch() const { return m_movingPitch; }
    bool IsResizing() const { return m_resizing; }

private:
    void ShowImage(CPianoRollView* pane, QPoint topLeft);
    int32_t DropTime(CPianoRollView* pane, int x) const;
    int DropKey(CPianoRollView* pane, int y) const;

    bool m_pressed = false;
    bool m_movingTime = false;
    bool m_movingPitch = false;
    bool m_resizing = false;
    CEvent m_audition;
    CEvent m_dragged;
    CEvent m_asPressed;
    CStream* m_clip = nullptr;
    int m_index = -1;
    bool m_hideSource = false;
    bool m_selectedLook = false;
    int32_t m_timeGrab = 0;
    QPoint m_grab;
    QPoint m_image;
    int m_imageGridOffset = 0;
    QSize m_imageSize;
};

class CNoteToolErase : public CNoteTool {
public:
    CNoteToolErase() : CNoteTool(&EraserCursor()) {}
    int GetNumber() const override { return 7; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
};

class CNoteToolScrub : public CNoteTool {
public:
    CNoteToolScrub() : CNoteTool(&ScrubCursor()) {}
    int GetNumber() const override { return 8; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override;
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override;
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override;
    void OnCancelMode(QWidget* view) override { OnLButtonUp(view, kFlagsCancel, QPoint()); }

    static constexpr int kNowhere = -1;

private:
    // Moves the line from a to b (kNowhere: none), hearing the notes it enters and silencing
    // those it leaves.
    void MoveLine(CPianoRollView* pane, int a, int b);

    int m_lastX = kNowhere;
};

class CNoteToolLine : public CNoteTool {
public:
    CNoteToolLine() : CNoteTool(&PencilCursor()) {}
    int GetNumber() const override { return 9; }
    void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnLButtonDown(view, flags, pt); }
    void OnMouseMove(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnMouseMove(view, flags, pt); }
    void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt) override { m_draw.OnLButtonUp(view, flags, pt); }
    void OnCancelMode(QWidget* view) override { m_draw.OnCancelMode(view); }

private:
    CNoteToolDraw m_draw{&PencilCursor()};
};
