// The media control command stand-in (see MciLayer.h).
#include "engine/MciLayer.h"

#include "platform/sys/CritSec.h"

#include <deque>

namespace {
// Any thread may send a command or read those sent.
CMutex g_mciLock;
std::deque<std::string> g_sent GUARDED_BY(g_mciLock);
constexpr size_t kKept = 64;
}  // namespace

int CMciLayer::SendString(const char* command, std::string* answer)
{
    {
        CMutexLock lock(g_mciLock);
        try {
            g_sent.emplace_back(command ? command : "");
            if (g_sent.size() > kKept)
                g_sent.pop_front();
        } catch (...) {
        }
    }
    if (answer)
        *answer = NotAvailableText;
    return ErrorNotAvailable;
}

std::vector<std::string> CMciLayer::GetSentCommands()
{
    CMutexLock lock(g_mciLock);
    return {g_sent.begin(), g_sent.end()};
}

void CMciLayer::ClearSentCommands()
{
    CMutexLock lock(g_mciLock);
    g_sent.clear();
}
