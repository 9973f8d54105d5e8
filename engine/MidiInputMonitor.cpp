// The input monitor's observer set (see MidiInputMonitor.h).
#include "engine/MidiInputMonitor.h"

// Passes each incoming MIDI message to the registered observers in turn. Adding, removing and
// notifying share one lock, so a removal from another thread waits until a running notification
// ends. Both changes store the new set size in m_count before releasing the lock, for readers that
// don't take it.
bool CMidiInputMonitor::AddObserver(CObserver* observer)
{
    if (!observer)
        return false;
    CCritSecLock lock(m_lock);
    if (m_observers.Contains(observer) || !m_observers.Add(observer))
        return false;
    m_count.store(m_observers.GetCount());
    return true;
}

bool CMidiInputMonitor::RemoveObserver(CObserver* observer)
{
    CCritSecLock lock(m_lock);
    bool removed = m_observers.Remove(observer);
    m_count.store(m_observers.GetCount());
    return removed;
}

void CMidiInputMonitor::NotifyShortMsg(uint32_t message)
{
    CCritSecLock lock(m_lock);
    for (int i = 0; i < m_observers.GetCount(); ++i)
        m_observers.GetAt(i)->OnShortMsg(message);
}

void CMidiInputMonitor::NotifyLongMsg(const uint8_t* bytes, uint32_t length)
{
    CCritSecLock lock(m_lock);
    for (int i = 0; i < m_observers.GetCount(); ++i)
        m_observers.GetAt(i)->OnLongMsg(bytes, length);
}
