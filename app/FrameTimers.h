// The numbered timers of a window (timer 1 of the main frame, timer 2 of the hardware update...):
// each is started, restarted with a new period or stopped by its id, and every expiry calls the
// window's handler with the id. They run on Qt's timers, or on a manual clock that tests step.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class QTimer;

class CFrameTimers : public QObject {
public:
    using Handler = std::function<void(int id)>;

    CFrameTimers(QObject* parent, Handler handler);
    ~CFrameTimers() override;

    // Starts the timer, or restarts it with the new period.
    void Start(int id, int msec);
    void Stop(int id);
    bool IsActive(int id) const;
    // The period of a running timer; 0 when it is not running.
    int GetInterval(int id) const;

    // From now on the timers run on a manual clock stepped by Advance; running timers move over
    // and start their periods afresh.
    void UseManualClock();
    bool IsManual() const { return m_manual; }
    // Manual clock: moves time on by msec, firing every timer that falls due, in time order.
    void Advance(int msec);

private:
    struct Entry {
        QTimer* timer = nullptr;
        int interval = 0;
        int64_t due = 0;
        bool active = false;
    };
    Entry& At(int id);

    Handler m_handler;
    std::map<int, Entry> m_entries;
    bool m_manual = false;
    int64_t m_now = 0;
};
