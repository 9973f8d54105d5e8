#include "plugins/PlugInManager.h"

#include "engine/MidiFxRegistry.h"
#include "plugins/PlugInClassId.h"

CMidiPlugInManager& CMidiPlugInManager::GetInstance()
{
    static CMidiPlugInManager manager;
    return manager;
}

bool CMidiPlugInManager::Enumerate()
{
    Destroy();
    // The folders as they are now: a scan kept from before would list the plug-ins of another
    // program-data folder, or miss those installed since.
    CMidiFxRegistry::Rescan();
    const int count = CMidiFxRegistry::CountMidiFilters();
    for (int i = 0; i < count; ++i) {
        MfxGuid clsid{};
        if (!CMidiFxRegistry::GetMidiFilterClsid(i, clsid))
            continue;
        char name[128] = "";
        CMidiFxRegistry::GetClassUserType(clsid, name, sizeof name);
        // A class without a name of its own is shown by its class id.
        const std::string display = name[0] ? CutName(name) : ClassIdText(clsid);
        auto entry = std::make_unique<CMidiPlugIn>(clsid, display);
        ReadClassSettings(clsid, *entry);
        entry->offline = entry->realTime = true;
        InsertSorted(std::move(entry), display);
    }
    GroupEntries();
    return true;
}
