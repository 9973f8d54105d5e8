// What a command's audition needs of the application: play the song over a tick range on the
// engine and let it run. The application installs the engine's implementation; without one an
// audition plays nothing.
#pragma once

#include <cstdint>

#include "QRVUtil/Installed.h"

class CSeq;

// No default: GetInstalled() is null until the application installs the engine's.
class IAuditionPlayer : public CInstalled<IAuditionPlayer, void> {
public:
    virtual ~IAuditionPlayer() = default;
    // Starts playback of song from Now; false when it cannot play.
    virtual bool Play(CSeq* song) = 0;
    virtual bool IsPlaying() = 0;
    // One step of the wait: pending window messages and the transport's poll.
    virtual void Poll() = 0;
    virtual void Stop() = 0;
};
