#include "plugins/Lv2World.h"

#include "plugins/PlugInClassId.h"

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

struct CLv2World::Imp {
    std::mutex lock;
    std::unordered_map<std::string, uint32_t> ids;
    std::deque<std::string> uris;  // id - 1 -> uri; a deque keeps the texts where they are
};

namespace {
std::unique_ptr<CLv2World>& Instance()
{
    static std::unique_ptr<CLv2World> world;
    return world;
}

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

CLv2World::CLv2World() : m_imp(std::make_unique<Imp>())
{
    Load();
}

CLv2World::~CLv2World()
{
    if (m_world)
        lilv_world_free(static_cast<LilvWorld*>(m_world));
}

CLv2World& CLv2World::Get()
{
    auto& w = Instance();
    if (!w)
        w.reset(new CLv2World);
    return *w;
}

void CLv2World::Forget()
{
    Instance().reset();
}

void CLv2World::Reload()
{
    Instance().reset(new CLv2World);
}

const std::vector<std::string>& CLv2World::SupportedFeatures()
{
    static const std::vector<std::string> features = {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                      LV2_BUF_SIZE__boundedBlockLength, LV2_WORKER__schedule,
                                                      LV2_CORE__inPlaceBroken};
    return features;
}

void CLv2World::Load()
{
    LilvWorld* world = lilv_world_new();
    m_world = world;
    lilv_world_load_all(world);
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* output = lilv_new_uri(world, LV2_CORE__OutputPort);
    LilvNode* comment = lilv_new_uri(world, LILV_NS_RDFS "comment");
    LilvNode* documentation = lilv_new_uri(world, LV2_CORE__documentation);
    LilvNode* homepage = lilv_new_uri(world, "http://usefulinc.com/ns/doap#homepage");
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH (plugins, it, all) {
        const LilvPlugin* p = lilv_plugins_get(all, it);
        SLv2PlugInInfo info;
        const uint32_t ports = lilv_plugin_get_num_ports(p);
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
            if (!lilv_port_is_a(p, port, audio))
                continue;
            if (lilv_port_is_a(p, port, input))
                ++info.audioIns;
            else if (lilv_port_is_a(p, port, output))
                ++info.audioOuts;
        }
        if (info.audioIns == 0 || info.audioOuts == 0)
            continue;
        info.uri = NodeText(lilv_plugin_get_uri(p));
        LilvNode* name = lilv_plugin_get_name(p);
        info.name = NodeText(name);
        lilv_node_free(name);
        if (info.name.empty())
            info.name = info.uri;
        info.clsid = ClassIdFromUri(info.uri);
        info.comment = FirstValue(p, comment, false);
        info.helpPage = FirstValue(p, documentation, true);
        if (info.helpPage.empty())
            info.helpPage = FirstValue(p, homepage, true);
        LilvNodes* required = lilv_plugin_get_required_features(p);
        LILV_FOREACH (nodes, f, required) {
            const std::string feature = NodeText(lilv_nodes_get(required, f));
            const auto& ok = SupportedFeatures();
            if (std::find(ok.begin(), ok.end(), feature) == ok.end())
                info.missingFeatures.push_back(feature);
        }
        lilv_nodes_free(required);
        info.plugin = p;
        m_plugins.push_back(std::move(info));
    }
    for (LilvNode* n : {audio, input, output, comment, documentation, homepage})
        lilv_node_free(n);
}

const SLv2PlugInInfo* CLv2World::Find(const MfxGuid& clsid) const
{
    for (const SLv2PlugInInfo& p : m_plugins)
        if (p.clsid == clsid)
            return &p;
    return nullptr;
}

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

const char* CLv2World::Unmap(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_imp->lock);
    return id >= 1 && id <= m_imp->uris.size() ? m_imp->uris[id - 1].c_str() : nullptr;
}
