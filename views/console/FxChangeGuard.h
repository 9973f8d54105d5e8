// Held around a change of the audio engine's effect routing (an aux bus's pre/post switch): the
// console's input monitoring is off and playback paused for its time, then both come back.
#pragma once

#include "engine/PlayPauseGuard.h"

class CSeq;

class CFxChangeGuard {
public:
    CFxChangeGuard(bool monitoring, CSeq* song);
    ~CFxChangeGuard();
    CFxChangeGuard(const CFxChangeGuard&) = delete;
    CFxChangeGuard& operator=(const CFxChangeGuard&) = delete;

private:
    bool m_monitoring;
    CPlayPauseGuard m_pause;
};
