/*
 * Holds the one plug-in list of the process and the lilv world that effects are made from. Get and
 * StartLoading both try the kept list first and fall back to Scan, Get on the calling thread and
 * StartLoading on its own; the result is published through an atomic pointer, so later calls to
 * Get take no lock. Scan uses a lilv world of its own and frees it, while GetWorld opens a second
 * one on demand and keeps it. Where the loader's lock and the lilv lock are held together, the
 * loader's is taken first.
 */
#include "plugins/Lv2World.h"

#include "plugins/Lv2PlugInCache.h"
#include "plugins/PlugInClassId.h"
#include "platform/sys/SysThread.h"

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

struct CLv2World::Imp {
    // Guards ids and uris alone. The plugins map is not covered by it: PlugInOf relies on its
    // caller holding the lilv lock.
    std::mutex lock;
    std::unordered_map<std::string, uint32_t> ids;
    std::deque<std::string> uris;  // id - 1 -> uri; a deque keeps the texts where they are
    std::unordered_map<std::string, const LilvPlugin*> plugins;  // of the effects' world, by URI
};

namespace {
// The world and its reading thread. One object, so that at exit the thread is stopped before the
// locks and the world it uses go.
struct SLoader {
    std::mutex lock;                  // world, reading, listener
    std::condition_variable ended;
    std::recursive_mutex lilv;        // CLv2World::Lock
    std::unique_ptr<CLv2World> world;
    std::atomic<CLv2World*> ready{nullptr};  // world, once Get may answer it without the lock
    // True from before the thread starts until it has published or dropped its result; changed
    // under lock, and Get waits for it to turn false.
    bool reading = false;
    // Atomic because Scan polls it between plug-ins without holding lock.
    std::atomic<bool> stop{false};
    std::function<void()> listener;
    CSysThread thread;

    ~SLoader()
    {
        stop = true;
        thread.Join();
    }
};

// Made on first use, and the language makes that first call exclusive even when several threads
// arrive together.
SLoader& Loader()
{
    static SLoader loader;
    return loader;
}

// The node stays the caller's to free; a null node gives an empty text.
std::string NodeText(const LilvNode* node)
{
    if (!node)
        return {};
    const char* s = lilv_node_as_string(node);
    return s ? s : "";
}

// The first value of a property, as text; empty when there is none.
std::string FirstValue(const LilvPlugin* plugin, LilvNode* property, bool uriOnly)
{
    LilvNodes* values = lilv_plugin_get_value(plugin, property);
    std::string text;
    LILV_FOREACH (nodes, i, values) {
        const LilvNode* v = lilv_nodes_get(values, i);
        if (!uriOnly || lilv_node_is_uri(v)) {
            text = NodeText(v);
            break;
        }
    }
    lilv_nodes_free(values);
    return text;
}
}  // namespace

CLv2World::CLv2World(std::vector<SLv2PlugInInfo> plugins) : m_plugins(std::move(plugins)), m_imp(std::make_unique<Imp>()) {}

// Frees the effects' world if one was opened; the LilvPlugin pointers handed out by PlugInOf die
// with it.
CLv2World::~CLv2World()
{
    if (m_world)
        lilv_world_free(static_cast<LilvWorld*>(m_world));
}

CLv2World& CLv2World::Get()
{
    SLoader& l = Loader();
    // The acquire pairs with the release store made after the world is complete, so a thread that
    // sees the pointer also sees the finished list.
    if (CLv2World* w = l.ready.load(std::memory_order_acquire))
        return *w;
    std::unique_lock<std::mutex> guard(l.lock);
    // The wait lets go of the lock, which the reading thread needs in order to publish. If that
    // reading was stopped, no world is there afterwards and this call loads one itself.
    l.ended.wait(guard, [&l] { return !l.reading; });
    if (!l.world) {
        std::lock_guard<std::recursive_mutex> lilv(l.lilv);
        l.world = Read(nullptr);
        if (!l.world)
            l.world.reset(new CLv2World({}));
        l.ready.store(l.world.get(), std::memory_order_release);
    }
    return *l.world;
}

void CLv2World::StartLoading()
{
    SLoader& l = Loader();
    std::unique_lock<std::mutex> guard(l.lock);
    if (l.world || l.reading)
        return;
    // The list kept from an earlier run is one small file: read here, without a thread.
    std::vector<SLv2PlugInInfo> kept;
    if (ReadKept(kept)) {
        l.world.reset(new CLv2World(std::move(kept)));
        l.ready.store(l.world.get(), std::memory_order_release);
        // Copied and called after unlocking, so a listener may itself call functions that take
        // this lock, such as SetLoadedListener.
        std::function<void()> listener = l.listener;
        guard.unlock();
        if (listener)
            listener();
        return;
    }
    l.thread.Join();  // a reading that was stopped
    l.stop = false;
    l.reading = true;
    const bool started = l.thread.Start([&l] {
        SetCurrentThreadName("plug-in scan");
        std::vector<SLv2PlugInInfo> plugins;
        std::unique_ptr<CLv2World> world;
        {
            // Held for the whole scan, and released before the loader's lock is taken below:
            // holding it across would reverse the order Get uses and could deadlock.
            std::lock_guard<std::recursive_mutex> lilv(l.lilv);
            if (Scan(&l.stop, plugins))
                world.reset(new CLv2World(std::move(plugins)));
        }
        std::function<void()> listener;
        {
            std::lock_guard<std::mutex> done(l.lock);
            // The flag is looked at again because a stop may come after the scan's last check. The
            // world is then dropped, though its list has already been saved for the next load.
            if (!l.stop && world) {
                l.world = std::move(world);
                l.ready.store(l.world.get(), std::memory_order_release);
                listener = l.listener;
            }
            l.reading = false;
        }
        l.ended.notify_all();
        // Still set only when it was not published, as the move above empties it.
        if (world) {
            std::lock_guard<std::recursive_mutex> lilv(l.lilv);
            world.reset();
        }
        if (listener)
            listener();
    });
    if (!started)
        l.reading = false;  // Get loads it then
}

bool CLv2World::IsLoaded()
{
    return Loader().ready.load(std::memory_order_acquire) != nullptr;
}

// Joining before the flag is cleared matters: cleared earlier, the scan might miss it and run to
// its end.
void CLv2World::StopLoading()
{
    SLoader& l = Loader();
    l.stop = true;
    l.thread.Join();
    l.stop = false;
}

void CLv2World::SetLoadedListener(std::function<void()> listener)
{
    SLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.lock);
    l.listener = std::move(listener);
}

// Get comes first because it may need the loader's lock. The mutex is recursive, so a thread that
// already holds it can call this again.
std::unique_lock<std::recursive_mutex> CLv2World::Lock()
{
    Get();
    return std::unique_lock<std::recursive_mutex>(Loader().lilv);
}

// Ends a running reading before taking the locks, as its thread needs both of them to finish.
// References from Get, pointers into the list and ids from Map belong to the dropped world and
// must not be used afterwards.
void CLv2World::Forget()
{
    StopLoading();
    SLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.lock);
    std::lock_guard<std::recursive_mutex> lilv(l.lilv);
    l.ready.store(nullptr, std::memory_order_release);
    l.world.reset();
}

void CLv2World::Reload()
{
    Forget();
    Get();
}

// Scan compares required features with this list and Lv2BundleKey writes it into the key, so an
// edit here makes the next start read the bundles again.
const std::vector<std::string>& CLv2World::SupportedFeatures()
{
    static const std::vector<std::string> features = {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                      LV2_BUF_SIZE__boundedBlockLength, LV2_WORKER__schedule,
                                                      LV2_CORE__inPlaceBroken};
    return features;
}

namespace {
// The path has to be set before the bundles are loaded, since loading is what uses it. The caller
// owns the world returned.
LilvWorld* NewWorld(const std::string& searchPath)
{
    LilvWorld* world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, searchPath.c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    return world;
}
}  // namespace

// The key is handed out even when no list is found, as it is set before the file is read.
bool CLv2World::ReadKept(std::vector<SLv2PlugInInfo>& plugins, std::string* key)
{
    const std::string bundles = Lv2BundleKey(Lv2SearchPath());
    if (key)
        *key = bundles;
    return ReadLv2PlugInCache(Lv2PlugInCachePath(), bundles, plugins);
}

std::unique_ptr<CLv2World> CLv2World::Read(const std::atomic<bool>* stop)
{
    std::vector<SLv2PlugInInfo> plugins;
    if (!ReadKept(plugins) && !Scan(stop, plugins))
        return nullptr;
    return std::unique_ptr<CLv2World>(new CLv2World(std::move(plugins)));
}

// Fills plugins in lilv's order and saves them only after a full pass; a stopped pass leaves a
// partial list, which the callers drop. The caller holds the lilv lock or is the only one using
// lilv.
bool CLv2World::Scan(const std::atomic<bool>* stop, std::vector<SLv2PlugInInfo>& plugins)
{
    plugins.clear();
    const std::string searchPath = Lv2SearchPath();
    // Taken before the reading: bundles changed meanwhile make the next run read them again.
    const std::string key = Lv2BundleKey(searchPath);
    LilvWorld* world = NewWorld(searchPath);
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* output = lilv_new_uri(world, LV2_CORE__OutputPort);
    LilvNode* comment = lilv_new_uri(world, LILV_NS_RDFS "comment");
    LilvNode* documentation = lilv_new_uri(world, LV2_CORE__documentation);
    LilvNode* homepage = lilv_new_uri(world, "http://usefulinc.com/ns/doap#homepage");
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    bool stopped = false;
    LILV_FOREACH (plugins, it, all) {
        if (stop && *stop) {
            stopped = true;
            break;
        }
        const LilvPlugin* p = lilv_plugins_get(all, it);
        SLv2PlugInInfo info;
        const uint32_t ports = lilv_plugin_get_num_ports(p);
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
            // Control and other ports are not counted. A plug-in with two audio inputs, two audio
            // outputs and five controls ends with 2 and 2.
            if (!lilv_port_is_a(p, port, audio))
                continue;
            if (lilv_port_is_a(p, port, input))
                ++info.audioIns;
            else if (lilv_port_is_a(p, port, output))
                ++info.audioOuts;
        }
        // Instruments without audio inputs and analysers without audio outputs leave here, before
        // their texts are read.
        if (info.audioIns == 0 || info.audioOuts == 0)
            continue;
        info.uri = NodeText(lilv_plugin_get_uri(p));
        LilvNode* name = lilv_plugin_get_name(p);
        info.name = NodeText(name);
        lilv_node_free(name);
        // The cache parser refuses an empty name, so one nameless plug-in would otherwise make the
        // whole saved list unreadable.
        if (info.name.empty())
            info.name = info.uri;
        info.clsid = ClassIdFromUri(info.uri);
        info.comment = FirstValue(p, comment, false);
        info.helpPage = FirstValue(p, documentation, true);
        if (info.helpPage.empty())
            info.helpPage = FirstValue(p, homepage, true);
        // Optional features are not asked for: only a required one that the host lacks makes a
        // plug-in unusable.
        LilvNodes* required = lilv_plugin_get_required_features(p);
        LILV_FOREACH (nodes, f, required) {
            const std::string feature = NodeText(lilv_nodes_get(required, f));
            const auto& ok = SupportedFeatures();
            if (std::find(ok.begin(), ok.end(), feature) == ok.end())
                info.missingFeatures.push_back(feature);
        }
        lilv_nodes_free(required);
        plugins.push_back(std::move(info));
    }
    // Nodes belong to the world they were made in, so they are freed before it.
    for (LilvNode* n : {audio, input, output, comment, documentation, homepage})
        lilv_node_free(n);
    // Every plug-in's data read is tens of megabytes that the list no longer needs: given back.
    lilv_world_free(world);
    // Freed memory can stay with the C library's allocator; this glibc call asks it to return what
    // it can to the system.
    malloc_trim(0);
    if (stopped)
        return false;
    WriteLv2PlugInCache(Lv2PlugInCachePath(), key, plugins);
    return true;
}

// Opened without a lock of its own, so two callers not holding Lock() could each build a world.
void* CLv2World::GetWorld()
{
    if (!m_world)
        m_world = NewWorld(Lv2SearchPath());
    return m_world;
}

// Looks a plug-in up once and remembers the answer, a null one included, so a plug-in that has
// gone is not searched for again. The pointer belongs to the world and is not freed by the caller.
const void* CLv2World::PlugInOf(const SLv2PlugInInfo& info)
{
    auto found = m_imp->plugins.find(info.uri);
    if (found != m_imp->plugins.end())
        return found->second;
    auto* world = static_cast<LilvWorld*>(GetWorld());
    LilvNode* uri = lilv_new_uri(world, info.uri.c_str());
    const LilvPlugin* plugin = uri ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri) : nullptr;
    lilv_node_free(uri);
    m_imp->plugins.emplace(info.uri, plugin);
    return plugin;
}

// The result points into the list, which is not changed after construction, so it holds as long as
// this world does.
const SLv2PlugInInfo* CLv2World::Find(const MfxGuid& clsid) const
{
    for (const SLv2PlugInInfo& p : m_plugins)
        if (p.clsid == clsid)
            return &p;
    return nullptr;
}

// Gives the same URI the same number for the life of this world. Numbers start at 1, since LV2
// keeps 0 for no id: the first URI is stored at index 0 and the size, now 1, becomes its id.
uint32_t CLv2World::Map(const char* uri)
{
    std::lock_guard<std::mutex> guard(m_imp->lock);
    auto it = m_imp->ids.find(uri);
    if (it != m_imp->ids.end())
        return it->second;
    m_imp->uris.emplace_back(uri);
    const auto id = static_cast<uint32_t>(m_imp->uris.size());
    m_imp->ids.emplace(uri, id);
    return id;
}

// Zero and numbers not yet given out yield null. The text may be used after the lock is released,
// because entries are never removed and adding to the end of a deque does not move them.
const char* CLv2World::Unmap(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_imp->lock);
    return id >= 1 && id <= m_imp->uris.size() ? m_imp->uris[id - 1].c_str() : nullptr;
}
