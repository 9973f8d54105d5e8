// The engine's aux-bus count (see AudFxLoop.h).
#include "audio/AudFxLoop.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_loops{2};
}

void CAudFxLoop::SetCount(int count) { g_loops.store(std::clamp(count, 0, static_cast<int>(MaxLoops))); }
int CAudFxLoop::GetCount() { return g_loops.load(); }
