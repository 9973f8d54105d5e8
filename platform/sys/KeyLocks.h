// The keyboard's lock states (caps, num and scroll lock) as the kernel's keyboard lights show
// them: the lights under /sys/class/leds follow the locks whatever display server runs.
#pragma once

#include <string>

struct SKeyLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const SKeyLocks&) const = default;
};

// Any keyboard with the lock's light on counts; none found reads as off.
SKeyLocks ReadKeyLocks();
// The same from another folder of lights (tests give their own).
SKeyLocks ReadKeyLocksFrom(const std::string& ledsFolder);
