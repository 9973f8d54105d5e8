// Events the core cannot play (media control commands, system-exclusive data and bank
// references), kept in tick order until play time reaches them and sent on the idle step.
// Threads: the play thread's renderer defers, the user-interface thread sends and clears; every
// function takes the lock, and sends outside it.
#pragma once

#include "platform/sys/CritSec.h"

#include <cstdint>
#include <vector>

class CEvent;
class CMciLayer;
class CMidiPorts;
struct CEnginePlayState;

class CDeferredEvents {
public:
    static constexpr int RingSize = 128;

    // Events are sent for the engine's play song to its ports, media control commands to its
    // media control layer.
    CDeferredEvents(const CEnginePlayState& play, CMidiPorts& ports, CMciLayer& mci)
        : m_play(play), m_ports(ports), m_mci(mci)
    {
    }
    CDeferredEvents(const CDeferredEvents&) = delete;
    CDeferredEvents& operator=(const CDeferredEvents&) = delete;

    // The event is referred to, not copied: it must stay valid until sent or cleared. A full ring
    // never overwrites a waiting entry: further entries wait behind it in arrival order.
    void DeferEvent(int32_t tick, const CEvent* event, int port);
    void SendDeferredEventsUpTo(int32_t tick);
    void SendAllDeferredEvents();
    void ClearDeferredEvents();
    int GetWaitingCount();

private:
    struct Entry {
        int32_t tick;
        const CEvent* event;
        int port;
    };
    bool PopIfDue(bool all, int32_t tick, Entry& out);
    void Send(const Entry& e);

    const CEnginePlayState& m_play;
    CMidiPorts& m_ports;
    CMciLayer& m_mci;
    CCritSec m_lock;  // the ring and its overflow
    Entry m_ring[RingSize] GUARDED_BY(m_lock){};
    int m_write GUARDED_BY(m_lock) = 0;
    int m_read GUARDED_BY(m_lock) = 0;
    int m_count GUARDED_BY(m_lock) = 0;
    std::vector<Entry> m_overflow GUARDED_BY(m_lock);
};
