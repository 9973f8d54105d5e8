/*
 * Presents the usable plug-ins of CLv2World as a numbered list. The list is built anew on every
 * call, so an index holds only while the set of usable plug-ins stays the same.
 */
#include "plugins/AudFxFactory.h"

#include "plugins/Lv2World.h"

#include <cstring>
#include <vector>

namespace {
class CLv2FxFactory final : public IFxFactory {
public:
    int GetCount() override { return static_cast<int>(Usable().size()); }
    bool GetInfo(int index, FxInfo* info) override
    {
        const auto list = Usable();
        if (!info || index < 0 || index >= static_cast<int>(list.size()))
            return false;
        const SLv2PlugInInfo& p = *list[static_cast<size_t>(index)];
        std::memset(info, 0, sizeof *info);
        info->clsid = p.clsid;
        // Copies at most 127 characters; the memset above has already zeroed the last byte, so a
        // 200-character name is cut and still terminated.
        std::strncpy(info->name, p.name.c_str(), sizeof info->name - 1);
        info->audioInputs = p.audioIns;
        info->audioOutputs = p.audioOuts;
        return true;
    }

private:
    static std::vector<const SLv2PlugInInfo*> Usable()
    {
        std::vector<const SLv2PlugInInfo*> list;
        for (const SLv2PlugInInfo& p : CLv2World::Get().GetAudioPlugIns())
            if (p.Usable())
                list.push_back(&p);
        return list;
    }
};
}  // namespace

IFxFactory* AudGetFxFactory()
{
    static CLv2FxFactory factory;
    return &factory;
}
