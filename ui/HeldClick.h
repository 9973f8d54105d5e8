// The press or close that ended an in-place edit from outside, held back with the rest of its
// click until the edit has gone, then delivered in order: whatever the click runs (a toolbar's
// Stop, a menu, the window under the edit) sees a whole click after the edit's commit.
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

class QEvent;
class QObject;

class CHeldClick {
public:
    // Holds the event that ended the edit, aimed at target.
    void Hold(QObject* target, const QEvent* e);
    // Once the edit has ended: true when the event is the click's next mouse event to the same
    // target, now held too.
    bool HoldRest(QObject* watched, const QEvent* e);
    // Posts the held events to their target (when it still exists) and forgets them.
    void Deliver();

private:
    QPointer<QObject> m_target;
    std::vector<std::unique_ptr<QEvent>> m_events;
};
