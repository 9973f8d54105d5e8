// A start-of-play advise for runs clocked from outside: it answers every wait with "go on" and
// gives up once the deadline has passed, so that a follower that never starts fails rather than
// hangs. It sleeps a poll interval at each idle call.
#pragma once

#include "engine/SeqStartPlayAdvise.h"

#include <chrono>
#include <thread>

class DeadlineAdvise : public ISeqStartPlayAdvise {
public:
    explicit DeadlineAdvise(std::chrono::microseconds poll, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_poll(poll), m_end(std::chrono::steady_clock::now() + limit)
    {
    }
    int OnCountIn(int) override { return 0; }
    int OnWaitForMidiSync() override { return 0; }
    int OnWaitForSmpte(int) override { return 0; }
    int OnSmptePosition(int, int, int, int) override { return OnIdle(); }
    int OnIdle() override
    {
        std::this_thread::sleep_for(m_poll);
        return std::chrono::steady_clock::now() > m_end ? 1 : 0;
    }

private:
    std::chrono::microseconds m_poll;
    std::chrono::steady_clock::time_point m_end;
};
