#include "views/console/FxChangeGuard.h"

#include "audio/AudChannels.h"

CFxChangeGuard::CFxChangeGuard(bool monitoring, CSeq* song) : m_monitoring(monitoring), m_pause(this, song)
{
    if (m_monitoring)
        CAudChannels::EnableInputMonitor(false);
}

CFxChangeGuard::~CFxChangeGuard()
{
    if (m_monitoring)
        CAudChannels::EnableInputMonitor(true);
}
