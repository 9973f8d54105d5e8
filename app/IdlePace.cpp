#include "app/IdlePace.h"

#include <algorithm>
#include <cmath>

int RunningIdleInterval(double refreshRate)
{
    constexpr int kFastest = 15, kSlowest = 50;  // a pass at least 20 times a second
    const double hz = std::isfinite(refreshRate) && refreshRate > 0 ? refreshRate : 60;
    return std::clamp(static_cast<int>(std::lround(1000 / hz)), kFastest, kSlowest);
}
