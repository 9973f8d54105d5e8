// The MIDI file writer's pending note-offs: earliest first, equal times in arrival order, no limit.
#include "song/NoteOffQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(NoteOffQueue, EarliestFirstAndEqualTimesInArrivalOrder)
{
    CNoteOffQueue q;
    // More overlapping notes than a fixed queue of 127 would hold: none may be lost.
    for (int i = 0; i < 300; ++i)
        q.Push(1000 - i % 7, static_cast<uint8_t>(i % 128), 0x90);
    q.Push(5, 60, 0x91);
    q.Push(5, 61, 0x92);
    std::vector<int> times;
    int lastTime = -1;
    uint32_t lastOrder = 0;
    ASSERT_EQ(q.Top().key, 60);
    while (!q.IsEmpty()) {
        const CNoteOffQueue::Entry& e = q.Top();
        EXPECT_GE(e.time, lastTime);
        if (e.time == lastTime) {
            EXPECT_GT(e.order, lastOrder);
        }
        lastTime = e.time;
        lastOrder = e.order;
        times.push_back(e.time);
        q.Pop();
    }
    EXPECT_EQ(times.size(), 302u);
}
