/*
 * Runs numbered timers on one of two clocks. Start makes an entry through At on first use, and
 * Stop keeps it for the next Start. On Qt's clock the entry's QTimer calls the handler; after
 * UseManualClock, which is final, only Advance does, comparing due with m_now.
 */
#include "app/FrameTimers.h"

#include <QTimer>

CFrameTimers::CFrameTimers(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

CFrameTimers::~CFrameTimers() = default;

CFrameTimers::Entry& CFrameTimers::At(int id)
{
    Entry& e = m_entries[id];
    if (!e.timer) {
        e.timer = new QTimer(this);
        connect(e.timer, &QTimer::timeout, this, [this, id] {
            if (m_handler)
                m_handler(id);
        });
    }
    return e;
}

void CFrameTimers::Start(int id, int msec)
{
    Entry& e = At(id);
    // At least 1 ms: with a period of 0, due would not move on and the loop in Advance would not
    // end.
    e.interval = msec > 0 ? msec : 1;
    e.active = true;
    e.due = m_now + e.interval;
    if (m_manual)
        e.timer->stop();
    else
        e.timer->start(e.interval);
}

void CFrameTimers::Stop(int id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second.active = false;
    it->second.timer->stop();
}

bool CFrameTimers::IsActive(int id) const
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.active;
}

int CFrameTimers::GetInterval(int id) const
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.active ? it->second.interval : 0;
}

void CFrameTimers::UseManualClock()
{
    if (m_manual)
        return;
    m_manual = true;
    for (auto& [id, e] : m_entries) {
        e.timer->stop();
        e.due = m_now + e.interval;
    }
}

void CFrameTimers::Advance(int msec)
{
    if (!m_manual)
        return;
    const int64_t end = m_now + (msec > 0 ? msec : 0);
    for (;;) {
        int next = 0;
        const Entry* first = nullptr;
        // Ids come in rising order and the test is strict, so of timers due together the lowest id
        // fires first.
        for (const auto& [id, e] : m_entries)
            if (e.active && e.due <= end && (!first || e.due < first->due)) {
                first = &e;
                next = id;
            }
        if (!first)
            break;
        Entry& e = m_entries[next];
        m_now = e.due;
        // Moved on before the handler runs, so a Start inside it has the last word. With a period
        // of 10, Advance(25) from 0 fires at 10 and 20 and leaves due at 30.
        e.due += e.interval;
        // The handler may stop or restart any timer, this one too.
        if (m_handler)
            m_handler(next);
    }
    m_now = end;
}
