// The process-wide switch for gradient backgrounds.
#include "platform/ui/GradientBackgrounds.h"

#include <atomic>

namespace {
// Set on the user-interface thread, read while painting; atomic so no thread sees a torn value.
std::atomic<bool> g_gradientBackgrounds{true};
} // namespace

bool GetGradientBackgrounds()
{
    return g_gradientBackgrounds.load(std::memory_order_relaxed);
}

void SetGradientBackgrounds(bool on)
{
    g_gradientBackgrounds.store(on, std::memory_order_relaxed);
}
