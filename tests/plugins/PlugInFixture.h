// What the plug-in tests share: a private program-data folder, LV2_PATH set to a folder of links to
// the bundles of chosen Debian packages (the machine's standard folders hold more), and the test
// MIDI-effect plug-ins copied into the folder's "mfx".
#pragma once

#include "support/CommandLine.h"
#include "support/Lv2Path.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include "engine/MidiFxRegistry.h"
#include "platform/registry/Registry.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"
#include "song/Event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace plugtest {

using hd::test::BundlesOf;
using hd::test::Lv2Path;
using hd::test::PackageInstalled;

inline constexpr const char* kAmpUri = "http://plugin.org.uk/swh-plugins/amp";
inline constexpr const char* kDetuneUri = "http://drobilla.net/plugins/mda/Detune";

// The command id of the manager's entry of that menu name; -1 (and a failure) when none has it.
inline int MenuCommandId(const CPlugInManager& manager, const std::string& name)
{
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i)->GetMenuName() == name)
            return manager.FirstCommandId() + i;
    ADD_FAILURE() << name << " not listed";
    return -1;
}

// A note of velocity 100.
inline CEvent NoteAt(int32_t time, int key, int duration = 60)
{
    CEvent e;
    e.Init(CEvent::Note, time);
    e.SetKey(key);
    e.SetVelocity(100);
    e.SetDuration(duration);
    return e;
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PlugInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        home = std::make_unique<TestHome>();
        std::filesystem::create_directories(home->File("mfx"));
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home->File("mfx/hd_test_mfx.so"));
        CMidiFxRegistry::Rescan();
    }
    void TearDown() override
    {
        lv2.reset();
        RegUnloadAll();
        home.reset();
        CMidiFxRegistry::Rescan();
    }
    // LV2_PATH with the packages' bundles only; false (the test skips) when one is not installed.
    bool UsePackages(const std::vector<std::string>& packages)
    {
        for (const std::string& p : packages)
            if (!PackageInstalled(p))
                return false;
        lv2.reset();
        lv2 = std::make_unique<Lv2Path>(home->File("lv2-" + std::to_string(++m_paths)), packages);
        return true;
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<Lv2Path> lv2;

private:
    int m_paths = 0;
};

}  // namespace plugtest
