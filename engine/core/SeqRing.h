// Fixed-capacity single-producer single-consumer ring: how the real-time process callback
// talks to other threads without locks or allocation. Several producers share one ring by
// serialising among themselves (never with the consumer).
#pragma once

#include <atomic>
#include <cstddef>

template <typename T, size_t N>
class CSeqRing {
    static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

public:
    bool Push(const T& value)
    {
        size_t w = m_write.load(std::memory_order_relaxed);
        if (w - m_read.load(std::memory_order_acquire) >= N)
            return false;
        m_items[w & (N - 1)] = value;
        m_write.store(w + 1, std::memory_order_release);
        return true;
    }
    // The oldest item without taking it; null when empty.
    const T* Peek() const
    {
        size_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire))
            return nullptr;
        return &m_items[r & (N - 1)];
    }
    void Drop() { m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool Pop(T& out)
    {
        const T* p = Peek();
        if (!p)
            return false;
        out = *p;
        Drop();
        return true;
    }
    size_t Size() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }
    bool Empty() const { return Size() == 0; }

private:
    T m_items[N]{};
    std::atomic<size_t> m_write{0};
    std::atomic<size_t> m_read{0};
};
