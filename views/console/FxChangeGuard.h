// Held around a change of the audio engine's effect routing (an aux bus's pre/post switch): the
// console's input monitoring is off and playback paused for its time, then both come back.
#pragma once

#include "document/PlayTransport.h"

class CSeq;

class CFxChangeGuard {
public:
    CFxChangeGuard(IPlayTransport& transport, bool monitoring, CSeq* song);
    ~CFxChangeGuard();
    CFxChangeGuard(const CFxChangeGuard&) = delete;
    CFxChangeGuard& operator=(const CFxChangeGuard&) = delete;

private:
    IPlayTransport& m_transport;
    bool m_monitoring;
    // Paused before the monitoring goes off, resumed after it is back on.
    CPlayPause m_pause;
};
