// The auto-repeat of a drag that scrolled its pane: while the left button stays held, the pane
// gets a mouse move at the pointer's last place again after 100 ms, so a pointer kept outside
// the pane goes on scrolling it step by step without moving.
#pragma once

#include <QPoint>
#include <functional>

class QWidget;

class CMouseAutoRepeat {
public:
    static constexpr int kMsec = 100;

    // Every mouse event of the pane: where the pointer is.
    void Track(QPoint pt) { m_last = pt; }
    QPoint Last() const { return m_last; }
    // After a step that scrolled: one move is sent to the pane in kMsec unless one is due
    // already, the button was let go or stillDragging answers false by then. The pane owns this
    // object, so the timer goes with it.
    void Arm(QWidget* pane, std::function<bool()> stillDragging);

private:
    QPoint m_last;
    bool m_pending = false;
};
