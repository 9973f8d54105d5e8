// The LV2 plug-ins installed on the machine, found once through lilv (LV2_PATH, else the standard
// folders): those with audio inputs and outputs are the audio effects the program offers. A
// plug-in needing a feature the host lacks is found but not usable, and never created.
#pragma once

#include "engine/MfxInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SLv2PlugInInfo {
    std::string uri;
    std::string name;
    MfxGuid clsid{};
    std::string comment;      // rdfs:comment
    std::string helpPage;     // lv2:documentation when it names a page, else doap:homepage
    int audioIns = 0;
    int audioOuts = 0;
    std::vector<std::string> missingFeatures;
    const void* plugin = nullptr;  // the LilvPlugin

    bool Usable() const { return missingFeatures.empty(); }
};

class CLv2World {
public:
    // The world, loaded at first use.
    static CLv2World& Get();
    // Loads again (tests change LV2_PATH between cases).
    static void Reload();
    // Drops the world; the next Get loads it.
    static void Forget();
    ~CLv2World();

    // Every plug-in with at least one audio input and one audio output, in lilv's order.
    const std::vector<SLv2PlugInInfo>& GetAudioPlugIns() const { return m_plugins; }
    const SLv2PlugInInfo* Find(const MfxGuid& clsid) const;
    // The features the host gives every instance.
    static const std::vector<std::string>& SupportedFeatures();

    void* GetWorld() const { return m_world; }  // LilvWorld
    uint32_t Map(const char* uri);
    const char* Unmap(uint32_t id);

    struct Imp;
    Imp* GetImp() const { return m_imp.get(); }

private:
    CLv2World();
    void Load();

    void* m_world = nullptr;
    std::vector<SLv2PlugInInfo> m_plugins;
    std::unique_ptr<Imp> m_imp;
};
