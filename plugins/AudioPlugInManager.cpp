#include "plugins/PlugInManager.h"

#include "plugins/AudFxFactory.h"
#include "plugins/Lv2World.h"

CAudioPlugInManager& CAudioPlugInManager::GetInstance()
{
    static CAudioPlugInManager manager;
    return manager;
}

std::string CAudioPlugInManager::DisplayName(const std::string& name)
{
    static const std::string kStereo = " Stereo ";
    const size_t at = name.find(kStereo);
    if (name.rfind("Tunemill", 0) != 0 || at == std::string::npos)
        return name;
    return name.substr(0, at) + name.substr(at + kStereo.size() - 1) + " (Stereo)";
}

CPlugIn* CAudioPlugInManager::FindByClsid(const MfxGuid& clsid) const
{
    for (const auto& e : m_entries)
        if (e->GetClassId() == clsid)
            return e.get();
    return nullptr;
}

bool CAudioPlugInManager::Enumerate()
{
    Destroy();
    // The offline effects: every usable LV2 plug-in with audio in and out, sorted after any
    // entry of the same name (its key carries "...").
    for (const SLv2PlugInInfo& info : CLv2World::Get().GetAudioPlugIns()) {
        if (!info.Usable())
            continue;
        const std::string name = CutName(info.name);
        auto entry = std::make_unique<CAudioPlugIn>(info.clsid, CPlugIn::createAudioFilter, DisplayName(name));
        entry->description = info.comment;
        entry->helpPage = info.helpPage;
        ReadClassSettings(info.clsid, *entry);
        entry->offline = true;
        InsertSorted(std::move(entry), name + "...");
    }
    // The engine's real-time effects: the same plug-ins gain the real-time flag; one the
    // offline pass did not list becomes a real-time entry of its own.
    IFxFactory* factory = AudGetFxFactory();
    const int count = factory->GetCount();
    for (int i = 0; i < count; ++i) {
        FxInfo fx{};
        if (!factory->GetInfo(i, &fx))
            continue;
        CPlugIn* found = FindByClsid(fx.clsid);
        if (!found) {
            if (GetCount() >= kMaxEntries)
                continue;  // counted as left out by the offline pass
            const std::string name(fx.name);
            auto entry = std::make_unique<CAudioPlugIn>(fx.clsid, CPlugIn::createEngineOnly, name);
            entry->description = name;
            found = entry.get();
            InsertSorted(std::move(entry), name);
        }
        found->realTime = true;
    }
    GroupEntries();
    return true;
}
