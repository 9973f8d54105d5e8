// Effect plug-in discovery with swh-lv2, x42-plugins, mda-lv2 and lsp-plugins-lv2 against lilv's
// own `lv2ls -n` on the same folders (the goal: at most twice its time), and building both
// plug-in popups of a menu (the goal: under 20 ms).
#include <benchmark/benchmark.h>

#include "support/CommandLine.h"
#include "support/TestHome.h"

#include "platform/ui/UiApp.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"
#include "plugins/ui/PlugInMenus.h"

#include "BenchSkip.h"

#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// A folder of links to the packages' LV2 bundles, named by LV2_PATH; empty when one is missing.
std::string Lv2Folder(const TestHome& home)
{
    const std::string folder = home.File("lv2");
    std::filesystem::create_directories(folder);
    for (const char* package : {"swh-lv2", "x42-plugins", "mda-lv2", "lsp-plugins-lv2", "lv2-dev"}) {
        // With stderr thrown away, a package that is not installed gives no lines, so its bundle
        // count stays zero.
        std::istringstream lines(ShellOutput(std::string("dpkg-query -L ") + package + " 2>/dev/null"));
        int bundles = 0;
        for (std::string line; std::getline(lines, line);) {
            const std::filesystem::path p(line);
            // Keeps the bundle folder itself and drops what lies in it: /usr/lib/lv2/x.lv2 passes,
            // while /usr/lib/lv2/x.lv2/manifest.ttl fails on its extension.
            if (p.extension() == ".lv2" && p.parent_path().filename() == "lv2" && std::filesystem::is_directory(p)) {
                // The error_code form does not throw when a link of that name is already there;
                // the bundle still counts as found.
                std::error_code ec;
                std::filesystem::create_directory_symlink(p, folder + "/" + p.filename().string(), ec);
                ++bundles;
            }
        }
        // Returns before LV2_PATH is set, so a caller that skips has no variable to unset.
        if (bundles == 0)
            return {};
    }
    setenv("LV2_PATH", folder.c_str(), 1);
    return folder;
}

void BM_Lv2lsNames(benchmark::State& state)
{
    TestHome home;
    const std::string folder = Lv2Folder(home);
    if (folder.empty()) {
        SkipRun(state, "the LV2 plug-in packages are not installed");
        return;
    }
    // Each run goes through the shell, so the start of the process is part of the figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(ShellOutput("lv2ls -n"));
    unsetenv("LV2_PATH");
}
BENCHMARK(BM_Lv2lsNames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlugInDiscovery(benchmark::State& state)
{
    TestHome home;
    const std::string folder = Lv2Folder(home);
    if (folder.empty()) {
        SkipRun(state, "the LV2 plug-in packages are not installed");
        return;
    }
    for (auto _ : state) {
        // The reset stands inside the timed loop, so its cost counts along with the enumeration.
        ResetPlugInDiscovery(true);
        EnsurePlugInsEnumerated();
    }
    // Counts the plug-ins left out as well as the listed ones, and must be read before the reset
    // below.
    state.counters["plugins"] = CAudioPlugInManager::GetInstance().GetCount() + CAudioPlugInManager::GetInstance().GetLeftOutCount();
    ResetPlugInDiscovery(true);
    unsetenv("LV2_PATH");
}
BENCHMARK(BM_PlugInDiscovery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlugInPopups(benchmark::State& state)
{
    TestHome home;
    const std::string folder = Lv2Folder(home);
    if (folder.empty()) {
        SkipRun(state, "the LV2 plug-in packages are not installed");
        return;
    }
    CUiApp::Ensure();
    // Discovery is done here, ahead of the loop, so the timed part is menu building.
    ResetPlugInDiscovery(true);
    EnsurePlugInsEnumerated();
    for (auto _ : state) {
        // A fresh menu for each pass keeps popups from piling up; making and destroying it is part
        // of the time.
        QMenu menu;
        menu.addAction("MIDI PLUGIN ROOT");
        menu.addAction("AUDIO PLUGIN ROOT");
        benchmark::DoNotOptimize(AddPlugInPopup(CMidiPlugInManager::GetInstance(), &menu, false));
        benchmark::DoNotOptimize(AddPlugInPopup(CAudioPlugInManager::GetInstance(), &menu, false));
    }
    ResetPlugInDiscovery(true);
    unsetenv("LV2_PATH");
}
BENCHMARK(BM_PlugInPopups)->Unit(benchmark::kMillisecond);

}  // namespace
