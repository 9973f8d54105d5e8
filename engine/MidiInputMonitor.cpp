// The input monitor's observer set (see MidiInputMonitor.h).
#include "engine/MidiInputMonitor.h"

#include "QRVUtil/Set.h"
#include "platform/sys/CritSec.h"

#include <atomic>

namespace {
// Made on first use and kept for the life of the program, so late input finds them.
CSet<CMidiInputMonitor::CObserver*>& Observers()
{
    static auto* set = new CSet<CMidiInputMonitor::CObserver*>(16);
    return *set;
}
CCritSec& ObserverLock()
{
    static auto* lock = new CCritSec;
    return *lock;
}
std::atomic<int> g_count{0};
}  // namespace

bool CMidiInputMonitor::AddObserver(CObserver* observer)
{
    if (!observer)
        return false;
    CCritSecLock lock(ObserverLock());
    if (Observers().Contains(observer) || !Observers().Add(observer))
        return false;
    g_count.store(Observers().GetCount());
    return true;
}

bool CMidiInputMonitor::RemoveObserver(CObserver* observer)
{
    CCritSecLock lock(ObserverLock());
    bool removed = Observers().Remove(observer);
    g_count.store(Observers().GetCount());
    return removed;
}

void CMidiInputMonitor::NotifyShortMsg(uint32_t message)
{
    CCritSecLock lock(ObserverLock());
    for (int i = 0; i < Observers().GetCount(); ++i)
        Observers().GetAt(i)->OnShortMsg(message);
}

void CMidiInputMonitor::NotifyLongMsg(const uint8_t* bytes, uint32_t length)
{
    CCritSecLock lock(ObserverLock());
    for (int i = 0; i < Observers().GetCount(); ++i)
        Observers().GetAt(i)->OnLongMsg(bytes, length);
}

int CMidiInputMonitor::GetObserverCount() { return g_count.load(); }
