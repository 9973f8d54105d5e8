// The LV2 plug-ins installed on the machine, found once through lilv (LV2_PATH, else the standard
// folders): those with audio inputs and outputs are the audio effects the program offers. A
// plug-in needing a feature the host lacks is found but not usable, and never created.
// Reading every plug-in's data takes seconds (far more with many installed) and tens of
// megabytes, so the list is read when it is first needed, kept in the program-data folder
// (Lv2PlugInCache.h) and read from there while the bundles stay as they were. A fresh reading
// runs on a thread of its own (StartLoading) and the menus ask IsLoaded instead of waiting. The
// lilv world the effects are made in is another, read when the first effect is made: only the
// bundles' manifests, and each plug-in's own data when it is first made.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

    bool Usable() const { return missingFeatures.empty(); }
};

class CLv2World {
public:
    // The world: waits for a reading StartLoading began, and loads here when nothing has.
    static CLv2World& Get();
    // Takes the kept list when the bundles are as it was made from, else reads them on a thread
    // of its own (unless the list is loaded or being read); never waits for a reading.
    static void StartLoading();
    // Whether Get answers at once.
    static bool IsLoaded();
    // A reading still running ends without its world (the next need reads again); waits for its
    // thread, which stops at the next plug-in. The program calls it before it exits.
    static void StopLoading();
    // Called on the reading thread each time a reading StartLoading began has ended with its world.
    static void SetLoadedListener(std::function<void()> listener);
    // lilv's world may be used by one thread at a time: whatever reaches it holds this lock, as
    // the reading thread does while it reads. Waits for the world first.
    static std::unique_lock<std::recursive_mutex> Lock();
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

    // The LilvWorld effects are made in, read on first use; the caller holds Lock().
    void* GetWorld();
    // The plug-in's LilvPlugin in that world (null when it has gone since the list was made);
    // the caller holds Lock().
    const void* PlugInOf(const SLv2PlugInInfo& info);
    uint32_t Map(const char* uri);
    const char* Unmap(uint32_t id);

    struct Imp;
    Imp* GetImp() const { return m_imp.get(); }

private:
    explicit CLv2World(std::vector<SLv2PlugInInfo> plugins);
    // The kept list when it was made from the bundles as they are; false when there is none.
    static bool ReadKept(std::vector<SLv2PlugInInfo>& plugins, std::string* key = nullptr);
    // Reads every plug-in's data and keeps the list for the next run; false once *stop is set
    // (part of the plug-ins read).
    static bool Scan(const std::atomic<bool>* stop, std::vector<SLv2PlugInInfo>& plugins);
    // The kept list, else a scan; null when stopped.
    static std::unique_ptr<CLv2World> Read(const std::atomic<bool>* stop);

    void* m_world = nullptr;
    std::vector<SLv2PlugInInfo> m_plugins;
    std::unique_ptr<Imp> m_imp;
};
