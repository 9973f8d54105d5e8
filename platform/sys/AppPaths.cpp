// Program-data and share folder rules.
#include "platform/sys/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A variable set to nothing counts as unset, so the caller falls through to its next choice.
std::string EnvOrEmpty(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

// Removes all trailing slashes but keeps a lone "/", so "/a//" becomes "/a".
std::string StripSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}
} // namespace

// The environment is read at every call, so a changed variable takes effect at once, also for the
// settings store's next load or save.
std::string GetProgramDataDir()
{
    std::string dir = EnvOrEmpty("HEARTHDESK_HOME");
    if (dir.empty()) {
        std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
        if (config.empty()) {
            std::string home = EnvOrEmpty("HOME");
            config = (home.empty() ? std::string("/tmp") : home) + "/.config";
        }
        dir = StripSlash(config) + "/hearthdesk";
    }
    dir = StripSlash(dir);
    std::error_code ec;
    // The error is not reported here; a folder that could not be made shows up when a file in it
    // fails to open.
    fs::create_directories(dir, ec);
    return dir;
}

std::vector<std::string> GetShareDirs()
{
    std::vector<std::string> dirs;
    // The installed share folder, relative to the running executable first.
    char exe[4096];
    // readlink does not end its result with a NUL, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        // Two steps up from the program: /opt/x/bin/app gives /opt/x, and so
        // /opt/x/share/hearthdesk.
        fs::path prefix = fs::path(exe).parent_path().parent_path();
        dirs.push_back((prefix / "share" / "hearthdesk").string());
    }
    dirs.push_back(HD_INSTALL_SHARE_DIR);
    dirs.push_back(HD_SOURCE_SHARE_DIR);
    return dirs;
}

std::string FindInstalledDocFile(const std::string& name)
{
    if (!IsPlainFileName(name))
        return {};
    std::vector<fs::path> dirs;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        dirs.push_back(fs::path(exe).parent_path().parent_path() / "share" / "doc" / "hearthdesk");
    }
    dirs.push_back(HD_INSTALL_DOC_DIR);
    std::error_code ec;
    for (const fs::path& dir : dirs)
        if (fs::is_regular_file(dir / name, ec))
            return (dir / name).string();
    return {};
}

// Keeps a name from leading out of the folder it is joined to; a NUL is refused because system
// calls would end the path there.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

std::string GetUserDataPath(const std::string& name)
{
    if (!IsPlainFileName(name))
        return {};
    return GetProgramDataDir() + "/" + name;
}

std::string FindDataFile(const std::string& name)
{
    if (!IsPlainFileName(name))
        return {};
    std::string user = GetUserDataPath(name);
    std::error_code ec;
    // A user's own copy wins over the shipped one.
    if (fs::exists(user, ec))
        return user;
    for (const std::string& dir : GetShareDirs()) {
        std::string p = dir + "/" + name;
        if (fs::exists(p, ec))
            return p;
    }
    return user;
}
