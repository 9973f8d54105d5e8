// LV2 plug-ins of chosen Debian packages for a test: LV2_PATH set to a folder of links to their
// bundles (the machine's standard folders hold far more, slow to read), and discovery reloaded.
#pragma once

#include "support/CommandLine.h"

#include "plugins/Lv2World.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace hd::test {

// The LV2 bundles a package installs (folders ending in ".lv2" directly in an LV2 folder).
inline std::vector<std::string> BundlesOf(const std::string& package)
{
    std::vector<std::string> bundles;
    std::istringstream lines(ShellOutput("dpkg-query -L " + package + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        const std::filesystem::path p(line);
        if (p.extension() == ".lv2" && p.parent_path().filename() == "lv2" && std::filesystem::is_directory(p))
            bundles.push_back(line);
    }
    return bundles;
}

inline bool PackageInstalled(const std::string& package)
{
    return ShellOutput("dpkg-query -W -f='${Status}' " + package + " 2>/dev/null").find("install ok installed") !=
           std::string::npos;
}

// A folder of links to the bundles of the packages, named by LV2_PATH while the object lives.
class Lv2Path {
public:
    explicit Lv2Path(const std::string& folder, const std::vector<std::string>& packages) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        // The LV2 core bundles (lv2-dev) describe the port classes the plug-ins use.
        std::vector<std::string> all = packages;
        all.push_back("lv2-dev");
        for (const std::string& package : all)
            for (const std::string& bundle : BundlesOf(package)) {
                std::error_code ec;
                std::filesystem::create_directory_symlink(bundle, folder + "/" + std::filesystem::path(bundle).filename().string(), ec);
            }
        const char* old = std::getenv("LV2_PATH");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("LV2_PATH", folder.c_str(), 1);
        CLv2World::Reload();
    }
    ~Lv2Path()
    {
        if (m_hadOld)
            setenv("LV2_PATH", m_old.c_str(), 1);
        else
            unsetenv("LV2_PATH");
    }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder, m_old;
    bool m_hadOld = false;
};

}  // namespace hd::test
