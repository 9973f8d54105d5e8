// A TestHome for a test that reads or writes settings. The settings store keeps what it read for
// the process and saves into whatever folder is current, so it is saved and forgotten before the
// folder changes and again before the folder goes: the test reads only its own folder's settings
// and leaves none loaded for the next.
#pragma once

#include "platform/registry/Registry.h"
#include "support/TestHome.h"

#include <string>

namespace hd::test {
struct SettingsUnloaded {
    SettingsUnloaded() { RegUnloadAll(); }
};
}  // namespace hd::test

// The store is forgotten first (a base built before TestHome) and last (in the destructor, which
// runs while the folder is still there).
class SettingsHome : private hd::test::SettingsUnloaded, public TestHome {
public:
    explicit SettingsHome(const std::string& sub = "") : TestHome(sub) {}
    ~SettingsHome() { RegUnloadAll(); }
};
