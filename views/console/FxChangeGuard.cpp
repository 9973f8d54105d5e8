/*
 * Switches input monitoring off for the guard's lifetime and on again at its end, only when built
 * with monitoring true.
 */
#include "views/console/FxChangeGuard.h"

CFxChangeGuard::CFxChangeGuard(IPlayTransport& transport, bool monitoring, CSeq* song)
    : m_transport(transport), m_monitoring(monitoring), m_pause(transport, song)
{
    if (m_monitoring)
        m_transport.EnableInputMonitor(false);
}

CFxChangeGuard::~CFxChangeGuard()
{
    if (m_monitoring)
        m_transport.EnableInputMonitor(true);
}
