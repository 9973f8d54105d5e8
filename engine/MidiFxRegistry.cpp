// Plug-in discovery (see MidiFxRegistry.h).
#include "engine/MidiFxRegistry.h"

#include "platform/sys/AppPaths.h"
#include "platform/sys/CritSec.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {
// Keeps one process-wide table of plug-in classes, filled on first use by loading the shared
// libraries in the plug-in folders and asking each for its classes. The calls that read the table
// take g_lock and run EnsureScanned first, so no set-up call is needed. CreateInstance copies a
// class's factory pointer out of the table and calls it once the lock is released. That pointer
// stays valid across a rescan because libraries are never closed.
struct ClassEntry {
    MfxGuid clsid;
    std::string name;
    MfxCreateInstanceProc create;
};
// Any thread may list the plug-ins or make one.
CMutex g_lock;
bool g_scanned GUARDED_BY(g_lock) = false;
std::vector<ClassEntry> g_classes GUARDED_BY(g_lock);
// Loaded libraries by path; never closed, since their objects may outlive any list.
std::map<std::string, void*> g_libraries GUARDED_BY(g_lock);

// Adds one folder's classes to g_classes. A folder that cannot be opened adds nothing, and a file
// that fails a step is skipped without stopping the rest.
void ScanFolder(const std::string& folder) REQUIRES(g_lock)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> files;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        // The name must be longer than the suffix, so a file called just ".so" is passed over, as
        // is "x.so.1".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir gives no fixed order. Sorting makes it repeatable which library wins when two offer
    // the same class.
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        void* lib = nullptr;
        auto it = g_libraries.find(path);
        // A rescan reuses the handle, so a file replaced under the same path keeps its old code
        // until the program restarts.
        if (it != g_libraries.end()) {
            lib = it->second;
        } else {
            lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib)
                continue;
            g_libraries[path] = lib;
        }
        auto count = reinterpret_cast<MfxGetClassCountProc>(dlsym(lib, MFX_EXPORT_COUNT));
        auto info = reinterpret_cast<MfxGetClassInfoProc>(dlsym(lib, MFX_EXPORT_INFO));
        auto create = reinterpret_cast<MfxCreateInstanceProc>(dlsym(lib, MFX_EXPORT_CREATE));
        if (!count || !info || !create)
            continue;
        int n = count();
        // The cap bounds the loop whatever count the plug-in reports; a negative count gives no
        // classes.
        for (int i = 0; i < n && i < 256; ++i) {
            MfxGuid clsid{};
            char name[128] = "";
            if (!info(i, &clsid, name, sizeof name))
                continue;
            name[sizeof name - 1] = 0;
            // The first class found with an id is kept, so ids in the table are unique and earlier
            // folders take precedence.
            bool known = std::any_of(g_classes.begin(), g_classes.end(),
                                     [&](const ClassEntry& c) { return c.clsid == clsid; });
            if (!known)
                g_classes.push_back({clsid, name, create});
        }
    }
}

void EnsureScanned() REQUIRES(g_lock)
{
    if (g_scanned)
        return;
    // Set before the scan, so a folder that yields nothing is not tried again until Rescan clears
    // the flag.
    g_scanned = true;
    g_classes.clear();
    for (const std::string& folder : CMidiFxRegistry::GetFolders())
        ScanFolder(folder);
}
}  // namespace

std::vector<std::string> CMidiFxRegistry::GetFolders()
{
    std::vector<std::string> folders{GetProgramDataDir() + "/mfx"};
    for (const std::string& share : GetShareDirs())
        folders.push_back(share + "/mfx");
    return folders;
}

void CMidiFxRegistry::Rescan()
{
    CMutexLock lock(g_lock);
    g_scanned = false;
    EnsureScanned();
}

int CMidiFxRegistry::CountMidiFilters()
{
    CMutexLock lock(g_lock);
    EnsureScanned();
    return static_cast<int>(g_classes.size());
}

// The index is a position in the current table and may mean another class after Rescan.
bool CMidiFxRegistry::GetMidiFilterClsid(int index, MfxGuid& clsid)
{
    CMutexLock lock(g_lock);
    EnsureScanned();
    if (index < 0 || index >= static_cast<int>(g_classes.size()))
        return false;
    clsid = g_classes[static_cast<size_t>(index)].clsid;
    return true;
}

bool CMidiFxRegistry::GetClassUserType(const MfxGuid& clsid, char* buffer, int size)
{
    CMutexLock lock(g_lock);
    EnsureScanned();
    if (!buffer || size <= 0)
        return false;
    for (const ClassEntry& c : g_classes) {
        if (c.clsid == clsid) {
            // A long name is cut to fit: with size 4, "Delay" becomes "Del" and the terminator.
            std::strncpy(buffer, c.name.c_str(), static_cast<size_t>(size - 1));
            buffer[size - 1] = 0;
            return true;
        }
    }
    return false;
}

MFXRESULT CMidiFxRegistry::CreateInstance(const MfxGuid& clsid, const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    *out = nullptr;
    MfxCreateInstanceProc create = nullptr;
    {
        // The lock covers only the lookup, so other threads need not wait while a plug-in builds
        // its object.
        CMutexLock lock(g_lock);
        EnsureScanned();
        for (const ClassEntry& c : g_classes)
            if (c.clsid == clsid)
                create = c.create;
    }
    if (!create)
        return MFX_E_NOINTERFACE;
    return create(&clsid, &iid, out);
}
