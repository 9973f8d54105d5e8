// The stand-in for media control command strings: no such device layer exists here, so a command
// is noted and answered with an error text. Nothing is ever run. One per engine: the deferred
// events of playback and its documents' transport send to it.
//
// Threads: any thread may send a command or read those sent.
#pragma once

#include "platform/sys/CritSec.h"

#include <deque>
#include <string>
#include <vector>

class CMciLayer {
public:
    static constexpr int ErrorNotAvailable = 1;
    static constexpr const char* NotAvailableText = "Media control commands are not available on this system.";

    // Notes the command and gives ErrorNotAvailable, with the error text in *answer when given.
    int SendString(const char* command, std::string* answer = nullptr);
    // The last commands sent (at most 64), oldest first; for the transport's log and tests.
    std::vector<std::string> GetSentCommands() const;
    void ClearSentCommands();

private:
    mutable CMutex m_lock;
    std::deque<std::string> m_sent GUARDED_BY(m_lock);
};
