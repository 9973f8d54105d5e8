// A SoundFont host for tests and benchmarks: loads end on the synthesizer's thread, and the
// caller's thread takes them over with Drain(), as the program's user-interface thread does.
// (The default host runs them at once on the synthesizer's thread, beside the caller's.)
#pragma once

#include "engine/SoundFontBanks.h"

#include <deque>
#include <functional>
#include <mutex>

class SoundFontQueueHost : public ISoundFontHost {
public:
    void Post(std::function<void()> fn) override
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(fn));
    }
    void Drain()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_lock);
                if (m_queue.empty())
                    return;
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            fn();
        }
    }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_queue;
};
