// The deferred special events (see DeferredEvents.h).
#include "engine/DeferredEvents.h"

#include "engine/EnginePlayState.h"
#include "engine/MciLayer.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/SysxTransfer.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqServices.h"

// Queues events in arrival order and sends them once play time reaches their tick. DeferEvent
// fills a fixed ring and spills into a vector; PopIfDue takes the head and refills the ring, and
// both send loops run on it. The lock covers only the queue, so events can be deferred while Send
// runs.
void CDeferredEvents::DeferEvent(int32_t tick, const CEvent* event, int port)
{
    if (!event)
        return;
    CCritSecLock lock(m_lock);
    // While the overflow holds entries, a new one must go behind them, or it would overtake them.
    if (m_count == RingSize || !m_overflow.empty()) {
        try {
            m_overflow.push_back({tick, event, port});
        } catch (...) {
        }
        return;
    }
    m_ring[m_write] = {tick, event, port};
    m_write = (m_write + 1) % RingSize;
    ++m_count;
}

// Looks at the head alone: with the head at tick 480, a call for 479 returns false and one for 480
// takes it.
bool CDeferredEvents::PopIfDue(bool all, int32_t tick, Entry& out)
{
    CCritSecLock lock(m_lock);
    if (m_count == 0)
        return false;
    const Entry& e = m_ring[m_read];
    if (!all && e.tick > tick)
        return false;
    out = e;
    m_read = (m_read + 1) % RingSize;
    --m_count;
    // Entries that waited for room move into the ring in their order.
    size_t moved = 0;
    // Refilling at each pop keeps the ring full while the overflow has entries, so an empty ring
    // means nothing waits.
    while (m_count < RingSize && moved < m_overflow.size()) {
        m_ring[m_write] = m_overflow[moved++];
        m_write = (m_write + 1) % RingSize;
        ++m_count;
    }
    m_overflow.erase(m_overflow.begin(), m_overflow.begin() + static_cast<long>(moved));
    return true;
}

void CDeferredEvents::Send(const Entry& e)
{
    CSeq* playSong = m_play.song.load();
    switch (e.event->GetType()) {
    case CEvent::MciCmd:
        m_mci.SendString(e.event->GetText());
        break;
    case CEvent::SysxData:
        if (playSong && IsMidiPort(e.port) && m_ports.GetMidiOutPortCount() > 0) {
            if (CMidiOutDev* dev = m_ports.GetMidiOutPort(e.port))
                dev->SendLongMsg(e.event->GetSysxData(), static_cast<uint32_t>(e.event->GetSysxLength()));
        }
        break;
    case CEvent::SysxBank:
        // The bank number is looked up in the play song, so without one nothing is sent.
        if (CSeq* song = playSong) {
            CSysxBank* bank = nullptr;
            if (song->GetSysxBanks().Lookup(e.event->GetData1(), bank) && bank)
                CSysxTransfer::Send(m_ports, *bank, nullptr);
        }
        break;
    default: break;
    }
}

void CDeferredEvents::SendDeferredEventsUpTo(int32_t tick)
{
    Entry e{};
    while (PopIfDue(false, tick, e))
        Send(e);
}

void CDeferredEvents::SendAllDeferredEvents()
{
    Entry e{};
    // The tick is ignored when all is true.
    while (PopIfDue(true, 0, e))
        Send(e);
}

void CDeferredEvents::ClearDeferredEvents()
{
    CCritSecLock lock(m_lock);
    m_read = m_write = m_count = 0;
    m_overflow.clear();
}

int CDeferredEvents::GetWaitingCount()
{
    CCritSecLock lock(m_lock);
    return m_count + static_cast<int>(m_overflow.size());
}
