// The media control command stand-in (see MciLayer.h).
#include "engine/MciLayer.h"

namespace {
// Logs commands under m_lock and answers each with the same error, even when noting it failed.
constexpr size_t kKept = 64;
}  // namespace

int CMciLayer::SendString(const char* command, std::string* answer)
{
    {
        CMutexLock lock(m_lock);
        try {
            m_sent.emplace_back(command ? command : "");
            // Trimming follows the append: a 65th command drops the oldest and 64 stay.
            if (m_sent.size() > kKept)
                m_sent.pop_front();
        } catch (...) {
        }
    }
    if (answer)
        *answer = NotAvailableText;
    return ErrorNotAvailable;
}

std::vector<std::string> CMciLayer::GetSentCommands() const
{
    CMutexLock lock(m_lock);
    return {m_sent.begin(), m_sent.end()};
}

void CMciLayer::ClearSentCommands()
{
    CMutexLock lock(m_lock);
    m_sent.clear();
}
