// The media control command stand-in (see MciLayer.h).
#include "engine/MciLayer.h"

#include <deque>
#include <mutex>

namespace {
std::mutex g_mciLock;
std::deque<std::string> g_sent;
constexpr size_t kKept = 64;
}  // namespace

int CMciLayer::SendString(const char* command, std::string* answer)
{
    {
        std::lock_guard<std::mutex> lock(g_mciLock);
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
    std::lock_guard<std::mutex> lock(g_mciLock);
    return {g_sent.begin(), g_sent.end()};
}

void CMciLayer::ClearSentCommands()
{
    std::lock_guard<std::mutex> lock(g_mciLock);
    g_sent.clear();
}
