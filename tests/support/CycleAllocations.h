// Allocations made on the thread of a sequencer-core process cycle while it runs, counted by the
// sanitizer's allocation hook (the sanitized builds have one; others count nothing): the cycle
// must never allocate.
#pragma once

#include "engine/core/SeqCoreBase.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's allocation hooks (its public interface).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#define HD_COUNT_ALLOCATIONS 1
#endif

namespace hd::test {

inline thread_local bool t_inCycle = false;
inline std::atomic<int> g_cycleAllocations{0};

#ifdef HD_COUNT_ALLOCATIONS
inline void OnCycleAllocation(const volatile void*, size_t)
{
    if (t_inCycle)
        g_cycleAllocations.fetch_add(1, std::memory_order_relaxed);
}
inline void OnCycleFree(const volatile void*) {}
#endif

// Counts the core's cycles from construction until destruction (one at a time per core: it owns
// the core's cycle observer). A core that is no CSeqCoreBase counts nothing.
struct CycleAllocationCount {
    explicit CycleAllocationCount(ISeqCore* core) : m_core(dynamic_cast<CSeqCoreBase*>(core))
    {
#ifdef HD_COUNT_ALLOCATIONS
        static bool installed = __sanitizer_install_malloc_and_free_hooks(&OnCycleAllocation, &OnCycleFree) != 0;
        (void)installed;
#endif
        g_cycleAllocations.store(0);
        if (m_core)
            m_core->SetCycleObserver([](bool entering) { t_inCycle = entering; });
    }
    ~CycleAllocationCount()
    {
        if (m_core)
            m_core->SetCycleObserver(nullptr);
    }
    CycleAllocationCount(const CycleAllocationCount&) = delete;
    CycleAllocationCount& operator=(const CycleAllocationCount&) = delete;
    int Count() const { return g_cycleAllocations.load(); }

private:
    CSeqCoreBase* m_core;
};

}  // namespace hd::test
