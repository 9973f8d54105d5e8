// The base of the mouse editing tools of the time-based views. A view keeps one current tool and
// hands it its mouse, Ctrl-key and timer messages; the tool owns the gesture. Every operation has
// a harmless default: nothing changes the song or the view, a capture the view holds is released
// at the end of a gesture, and the tool's cursor shows while the mouse moves.
#pragma once

#include <QCursor>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class CTool {
public:
    // cursor: the tool's cursor or null; not owned, it must outlive the tool.
    explicit CTool(const QCursor* cursor) : m_cursor(cursor) {}
    // Puts the arrow back where the tool's cursor is still showing.
    virtual ~CTool();
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    virtual void OnLButtonDown(QWidget* view, unsigned flags, QPoint pt);
    virtual void OnRButtonDown(QWidget* view, unsigned flags, QPoint pt);
    virtual void OnLButtonDblClk(QWidget* view, unsigned flags, QPoint pt);
    virtual void OnMouseMove(QWidget* view, unsigned flags, QPoint pt);
    virtual void OnLButtonUp(QWidget* view, unsigned flags, QPoint pt);
    virtual void OnCancelMode(QWidget* view);
    // down: 1 pressed, 0 released.
    virtual void OnControlKey(QWidget* view, int down);
    virtual void OnTimer(QWidget* view, int timerId);

    // Gesture flags: cancelled (Escape or cancel mode) and the Delete key pressed meanwhile.
    enum { kFlagsCancel = 0xFFFE, kFlagsDelete = 0xFFFF };

    const QCursor* GetCursor() const { return m_cursor; }

    // The flags a tool takes with a mouse event: the buttons held, Shift and Ctrl.
    static unsigned MouseFlags(const QMouseEvent* e);

protected:
    // Shows the tool's cursor over the view, when it has one.
    void ApplyCursor(QWidget* view);
    // Releases the mouse when this view holds it, and only then.
    static void ReleaseCaptureOf(QWidget* view);

private:
    const QCursor* m_cursor;
    QPointer<QWidget> m_shownOn;  // where the cursor was last applied
};
