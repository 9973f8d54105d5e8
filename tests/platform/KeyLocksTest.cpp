// The lock states read from a folder of keyboard lights laid out as the kernel lays them out.
#include "platform/sys/KeyLocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestHome.h"

namespace {

void Light(const std::string& folder, const std::string& name, int brightness)
{
    std::filesystem::create_directories(folder + "/" + name);
    std::ofstream(folder + "/" + name + "/brightness") << brightness << "\n";
}

} // namespace

TEST(KeyLocks, AnyKeyboardsLightCountsAndOtherLightsAreIgnored)
{
    TestHome home;
    const std::string leds = home.File("leds");
    EXPECT_EQ(ReadKeyLocksFrom(leds), SKeyLocks{}) << "no folder: all off";
    Light(leds, "input3::capslock", 0);
    Light(leds, "input3::numlock", 1);
    Light(leds, "input3::scrolllock", 0);
    Light(leds, "input7::capslock", 1);
    Light(leds, "phy0-led", 255);
    const SKeyLocks locks = ReadKeyLocksFrom(leds);
    EXPECT_TRUE(locks.caps);
    EXPECT_TRUE(locks.num);
    EXPECT_FALSE(locks.scroll);
}
