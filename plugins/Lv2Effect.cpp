/*
 * Hosts one LV2 plug-in instance through lilv. Create sorts the ports by type, gives each a
 * buffer, instantiates the plug-in, connects it, collects its presets and activates it. Parameters
 * live in one array of control values that the plug-in reads directly, so SetParam, loaded states
 * and factory presets all take effect by writing there. Run lends the plug-in the caller's audio
 * buffers for a single block and then connects its own again. Creating, saving and loading work on
 * the shared lilv world and hold its lock meanwhile.
 */
#include "plugins/Lv2Effect.h"

#include "plugins/Lv2World.h"

#include <lilv/lilv.h>
#include <sord/sord.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
// Full size of each atom port's buffer, with the atom header counted in.
constexpr uint32_t kAtomBytes = 65536;
constexpr const char* kStateUri = "urn:hearthdesk:plugin-state";

// The handle goes unused, because ids come from the shared CLv2World and not from a table per
// instance.
LV2_URID MapUri(LV2_URID_Map_Handle, const char* uri)
{
    return CLv2World::Get().Map(uri);
}
const char* UnmapUri(LV2_URID_Unmap_Handle, LV2_URID id)
{
    return CLv2World::Get().Unmap(id);
}

// Whether the Turtle text describes a preset that applies to the plug-in. lilv reads a text
// without such a subject by a null node (a crash), so bytes from a file are looked at first.
bool IsStateOf(const std::string& text, const std::string& pluginUri)
{
    SordWorld* world = sord_world_new();
    // Two indexes for the two lookups below: by predicate and object to find the preset, then by
    // subject and predicate to find its plug-in.
    SordModel* model = sord_new(world, SORD_SPO | SORD_OPS, false);
    SerdEnv* env = serd_env_new(nullptr);
    // The prefixes lilv reads states with: its own texts leave them out.
    for (const auto& [name, prefix] : {std::pair{"atom", LV2_ATOM_PREFIX}, {"lv2", LV2_CORE_PREFIX}, {"pset", LV2_PRESETS_PREFIX},
                                       {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
                                       {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"}, {"state", LV2_STATE_PREFIX},
                                       {"xsd", "http://www.w3.org/2001/XMLSchema#"}})
        serd_env_set_prefix_from_strings(env, reinterpret_cast<const uint8_t*>(name), reinterpret_cast<const uint8_t*>(prefix));
    SerdReader* reader = sord_new_reader(model, env, SERD_TURTLE, nullptr);
    // Parse errors are swallowed and the reader's status is not checked. A broken text is judged
    // by the statements that were read from it.
    serd_reader_set_error_sink(reader, [](void*, const SerdError*) { return SERD_SUCCESS; }, nullptr);
    serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(text.c_str()));
    auto uri = [&](const char* u) { return sord_new_uri(world, reinterpret_cast<const uint8_t*>(u)); };
    SordNode* type = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    SordNode* preset = uri(LV2_PRESETS__Preset);
    SordNode* appliesTo = uri(LV2_CORE__appliesTo);
    // Only one preset subject is looked at, even if the text describes several. sord_get hands out
    // references of its own, which is why subject and plugin are freed with the rest.
    SordNode* subject = sord_get(model, nullptr, type, preset, nullptr);
    SordNode* plugin = subject ? sord_get(model, subject, appliesTo, nullptr, nullptr) : nullptr;
    // Worked out before the nodes are freed, since the string belongs to the plugin node.
    const bool ours = plugin && sord_node_get_type(plugin) == SORD_URI &&
                      pluginUri == reinterpret_cast<const char*>(sord_node_get_string(plugin));
    for (SordNode* n : {type, preset, appliesTo, subject, plugin})
        if (n)
            sord_node_free(world, n);
    serd_reader_free(reader);
    serd_env_free(env);
    sord_free(model);
    sord_world_free(world);
    return ours;
}

// lilv unloads a plug-in's binary with its last instance. Binaries and the libraries they bring
// in (cairo's pixman under the LSP plug-ins) allocate at load and never free it, so every unload
// would lose that memory and every later instance would run their start-up again: once a binary
// has made an instance, it stays loaded for the run.
void KeepPlugInBinaryLoaded(const LilvPlugin* plugin)
{
    const LilvNode* uri = lilv_plugin_get_library_uri(plugin);
    char* path = uri ? lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr) : nullptr;
    if (!path)
        return;
    // The instance holds the binary: this loads nothing, only marks it never to be unloaded.
    if (void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(handle);
    lilv_free(path);
}
}  // namespace

// Everything one instance needs, at an address that must not change: the features and the worker
// schedule point back into this object, and the plug-in is given pointers to its buffers. It is
// therefore made on the heap and never copied or moved.
struct CLv2Effect::Imp {
    const SLv2PlugInInfo* info = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    double rate = 44100;
    std::vector<uint32_t> audioIn, audioOut;      // port indexes
    std::vector<uint32_t> controlIn;              // parameter i -> port index
    // Runs parallel to controlIn and symbols: entry i of all three is the same parameter.
    std::vector<SPlugInParam> params;
    std::vector<std::string> symbols;             // of the parameters' ports
    std::vector<float> controls;                  // every port's control value (by port index)
    std::vector<std::vector<float>> scratch;      // CV and unconnected audio
    std::vector<std::vector<uint8_t>> atoms;
    std::vector<std::pair<uint32_t, bool>> atomPorts;  // port, is input
    std::vector<std::string> presetUris;
    std::vector<std::string> presetNames;
    // Index into controls, or -1 when the plug-in reports no latency.
    int latencyPort = -1;
    LV2_URID sequenceType = 0, chunkType = 0;  // mapped once: mapping takes a lock
    const float* savedParams = nullptr;         // while SaveState reads another copy of the values

    LV2_URID_Map map{nullptr, MapUri};
    LV2_URID_Unmap unmap{nullptr, UnmapUri};
    LV2_Worker_Schedule schedule{this, ScheduleWork};
    // The block lengths promised to the plug-in through the options; Run refuses blocks outside
    // them.
    int32_t minBlock = 1, maxBlock = static_cast<int32_t>(kMaxBlock);
    float sampleRate = 44100;
    LV2_Options_Option options[4]{};
    // fOptions carries the address of this array, which Create fills before it instantiates the
    // plug-in.
    LV2_Feature fMap{LV2_URID__map, &map}, fUnmap{LV2_URID__unmap, &unmap}, fOptions{LV2_OPTIONS__options, options},
        fBounded{LV2_BUF_SIZE__boundedBlockLength, nullptr}, fWorker{LV2_WORKER__schedule, &schedule},
        fInPlace{LV2_CORE__inPlaceBroken, nullptr};
    // The list ends with a null pointer, as LV2 requires. Announcing inPlaceBroken puts a duty on
    // callers of Run: their pointers are connected as they are, so such a plug-in needs input and
    // output buffers that do not overlap.
    const LV2_Feature* features[7] = {&fMap, &fUnmap, &fOptions, &fBounded, &fWorker, &fInPlace, nullptr};
    const LV2_Worker_Interface* worker = nullptr;

    // Does the work at once on the calling thread, with no queue. The data is not copied, as it is
    // used up before the plug-in's schedule call returns, and a slow job lengthens the block that
    // asked for it.
    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto* self = static_cast<Imp*>(handle);
        // Create sets worker only after instantiation, so work scheduled while the plug-in is
        // being instantiated is turned down here.
        if (!self->worker || !self->worker->work)
            return LV2_WORKER_ERR_UNKNOWN;
        return self->worker->work(lilv_instance_get_handle(self->instance), Respond, self, size, data);
    }
    // Called from inside work, and passes the response straight on to the plug-in in the same
    // call.
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto* self = static_cast<Imp*>(handle);
        if (self->worker && self->worker->work_response)
            return self->worker->work_response(lilv_instance_get_handle(self->instance), size, data);
        return LV2_WORKER_SUCCESS;
    }
    // Called by lilv for each port value in a state or preset. Values that are not floats and
    // symbols that match no parameter are skipped without an error.
    static void SetPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
    {
        auto* self = static_cast<Imp*>(user);
        if (size != sizeof(float) || type != CLv2World::Get().Map(LV2_ATOM__Float))
            return;
        for (size_t i = 0; i < self->symbols.size(); ++i)
            if (self->symbols[i] == symbol) {
                float v = 0;
                // Copied bytewise, so the value needs no particular alignment.
                std::memcpy(&v, value, sizeof v);
                self->controls[self->controlIn[i]] = ClampParam(self->params[i], v);
            }
    }
    // Called by lilv for port values while a state is saved. It returns a pointer to the value, or
    // null with size and type 0 for an unknown symbol.
    static const void* GetPortValue(const char* symbol, void* user, uint32_t* size, uint32_t* type)
    {
        auto* self = static_cast<Imp*>(user);
        for (size_t i = 0; i < self->symbols.size(); ++i)
            if (self->symbols[i] == symbol) {
                *size = sizeof(float);
                *type = CLv2World::Get().Map(LV2_ATOM__Float);
                // The two sources are indexed differently: for parameter 0 on port 4 this is
                // savedParams[0] or controls[4].
                return self->savedParams ? &self->savedParams[i] : &self->controls[self->controlIn[i]];
            }
        *size = *type = 0;
        return nullptr;
    }
    // Prepares the atom buffers for the next run. It has to be repeated because the plug-in
    // replaces an output's header with the size and type of what it wrote, which would otherwise
    // be taken as the room left next time.
    void ResetAtoms()
    {
        for (auto& [port, input] : atomPorts) {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms[port].data());
            if (input) {
                // An empty sequence: the size counts the body header alone, with no events after
                // it.
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = sequenceType;
            } else {
                // For an output the size states the room after the atom header: 65536 - 8 = 65528
                // bytes. The chunk type marks it as space to be filled.
                seq->atom.size = kAtomBytes - sizeof(LV2_Atom);
                seq->atom.type = chunkType;
            }
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
    }
};

// Returns null for an unusable record, a rate that is not positive, a plug-in the world does not
// have or a failed instantiation.
std::unique_ptr<CLv2Effect> CLv2Effect::Create(const SLv2PlugInInfo& info, double sampleRate)
{
    if (!info.Usable() || sampleRate <= 0)
        return nullptr;
    const auto lilv = CLv2World::Lock();
    CLv2World& world = CLv2World::Get();
    auto* w = static_cast<LilvWorld*>(world.GetWorld());
    const auto* plugin = static_cast<const LilvPlugin*>(world.PlugInOf(info));
    if (!plugin)
        return nullptr;
    auto imp = std::make_unique<Imp>();
    // Only the address is kept, so the record must outlive the effect.
    imp->info = &info;
    imp->plugin = plugin;
    imp->rate = sampleRate;
    imp->sampleRate = static_cast<float>(sampleRate);
    imp->sequenceType = world.Map(LV2_ATOM__Sequence);
    imp->chunkType = world.Map(LV2_ATOM__Chunk);
    const LV2_URID intType = world.Map(LV2_ATOM__Int), floatType = world.Map(LV2_ATOM__Float);
    // The options point at members of Imp, so the values stay readable for as long as the instance
    // lives.
    imp->options[0] = {LV2_OPTIONS_INSTANCE, 0, world.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &imp->minBlock};
    imp->options[1] = {LV2_OPTIONS_INSTANCE, 0, world.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &imp->maxBlock};
    imp->options[2] = {LV2_OPTIONS_INSTANCE, 0, world.Map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &imp->sampleRate};
    // An entry with key 0 and no value ends the list.
    imp->options[3] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};

    const LilvPlugin* p = imp->plugin;
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
    LilvNode* toggled = lilv_new_uri(w, LV2_CORE__toggled);
    LilvNode* integer = lilv_new_uri(w, LV2_CORE__integer);
    LilvNode* enumeration = lilv_new_uri(w, LV2_CORE__enumeration);
    LilvNode* logarithmic = lilv_new_uri(w, LV2_PORT_PROPS__logarithmic);
    LilvNode* notOnGui = lilv_new_uri(w, LV2_PORT_PROPS__notOnGUI);
    LilvNode* unitSymbol = lilv_new_uri(w, "http://lv2plug.in/ns/extensions/units#symbol");
    LilvNode* unitProp = lilv_new_uri(w, "http://lv2plug.in/ns/extensions/units#unit");
    const uint32_t ports = lilv_plugin_get_num_ports(p);
    // Sized once for all ports and not resized later, because the plug-in is handed addresses
    // inside this array.
    imp->controls.assign(ports, 0.f);
    imp->scratch.resize(ports);
    imp->atoms.resize(ports);
    std::vector<float> mins(ports), maxs(ports), defs(ports);
    lilv_plugin_get_port_ranges_float(p, mins.data(), maxs.data(), defs.data());
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        const bool in = lilv_port_is_a(p, port, input);
        if (lilv_port_is_a(p, port, audio)) {
            (in ? imp->audioIn : imp->audioOut).push_back(i);
            imp->scratch[i].assign(kMaxBlock, 0.f);
        } else if (lilv_port_is_a(p, port, control)) {
            // lilv gives NaN for a bound or default the plug-in does not state. A port with only a
            // maximum of 10 becomes 0 to 10 and starts at 0.
            const float lo = std::isnan(mins[i]) ? 0.f : mins[i], hi = std::isnan(maxs[i]) ? 1.f : maxs[i];
            const float def = std::isnan(defs[i]) ? lo : defs[i];
            imp->controls[i] = def;
            // Output controls keep their slot in controls, where the plug-in writes and GetLatency
            // reads, but they are not offered as parameters.
            if (!in)
                continue;
            SPlugInParam param;
            LilvNode* name = lilv_port_get_name(p, port);
            param.name = name ? lilv_node_as_string(name) : "";
            lilv_node_free(name);
            param.symbol = lilv_node_as_string(lilv_port_get_symbol(p, port));
            param.minimum = lo;
            param.maximum = hi;
            param.defaultValue = def;
            param.toggled = lilv_port_has_property(p, port, toggled);
            param.integer = lilv_port_has_property(p, port, integer);
            param.enumeration = lilv_port_has_property(p, port, enumeration);
            // A logarithmic scale cannot reach zero, so the property counts only when both bounds
            // are positive: 20 to 20000 qualifies, 0 to 1 does not.
            param.logarithmic = lilv_port_has_property(p, port, logarithmic) && lo > 0 && hi > 0;
            // If several units are given, the symbol found last is kept.
            if (LilvNodes* units = lilv_port_get_value(p, port, unitProp)) {
                LILV_FOREACH (nodes, u, units) {
                    LilvNode* sym = lilv_world_get(w, lilv_nodes_get(units, u), unitSymbol, nullptr);
                    if (sym)
                        param.unit = lilv_node_as_string(sym);
                    lilv_node_free(sym);
                }
                lilv_nodes_free(units);
            }
            if (LilvScalePoints* points = lilv_port_get_scale_points(p, port)) {
                LILV_FOREACH (scale_points, s, points) {
                    const LilvScalePoint* sp = lilv_scale_points_get(points, s);
                    param.scalePoints.emplace_back(lilv_node_as_float(lilv_scale_point_get_value(sp)),
                                                   lilv_node_as_string(lilv_scale_point_get_label(sp)));
                }
                lilv_scale_points_free(points);
                // lilv promises no order for scale points, so they are sorted here.
                std::sort(param.scalePoints.begin(), param.scalePoints.end());
            }
            (void)notOnGui;
            // The three lists grow together to keep their indexes equal. The symbol has to be
            // copied before param is moved from.
            imp->controlIn.push_back(i);
            imp->symbols.push_back(param.symbol);
            imp->params.push_back(std::move(param));
        } else if (lilv_port_is_a(p, port, atom)) {
            imp->atoms[i].assign(kAtomBytes, 0);
            imp->atomPorts.emplace_back(i, in);
        } else {
            imp->scratch[i].assign(kMaxBlock, 0.f);  // CV and any other buffer port
        }
    }
    for (LilvNode* n : {audio, control, input, atom, toggled, integer, enumeration, logarithmic, notOnGui, unitSymbol, unitProp})
        lilv_node_free(n);

    if (lilv_plugin_has_latency(p))
        imp->latencyPort = static_cast<int>(lilv_plugin_get_latency_port_index(p));
    // The last step that can fail. Imp does not free the instance, ~CLv2Effect does, so an early
    // return added between here and the end would have to free it itself.
    imp->instance = lilv_plugin_instantiate(p, sampleRate, imp->features);
    if (!imp->instance)
        return nullptr;
    KeepPlugInBinaryLoaded(p);
    // Null when the plug-in has no worker interface; ScheduleWork and Respond both check for that.
    imp->worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(imp->instance, LV2_WORKER__interface));
    // Which buffer is filled tells the kind of port: atom ports have one in atoms, audio and CV
    // ports one in scratch. Control ports have neither and get their slot in controls. Every port
    // is connected before the instance is activated.
    for (uint32_t i = 0; i < ports; ++i) {
        if (!imp->atoms[i].empty())
            lilv_instance_connect_port(imp->instance, i, imp->atoms[i].data());
        else if (!imp->scratch[i].empty())
            lilv_instance_connect_port(imp->instance, i, imp->scratch[i].data());
        else
            lilv_instance_connect_port(imp->instance, i, &imp->controls[i]);
    }
    LilvNode* presetClass = lilv_new_uri(w, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(w, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    // A preset's label may be in a file of its own, so its resource is loaded before the label is
    // asked for. Without a label the URI serves as the name. presetUris and presetNames share
    // their indexes.
    LILV_FOREACH (nodes, it, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        lilv_world_load_resource(w, preset);
        LilvNode* name = lilv_world_get(w, preset, label, nullptr);
        imp->presetUris.emplace_back(lilv_node_as_uri(preset));
        imp->presetNames.emplace_back(name ? lilv_node_as_string(name) : lilv_node_as_uri(preset));
        lilv_node_free(name);
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
    lilv_node_free(label);
    lilv_instance_activate(imp->instance);
    return std::unique_ptr<CLv2Effect>(new CLv2Effect(std::move(imp)));
}

CLv2Effect::CLv2Effect(std::unique_ptr<Imp> imp) : m_imp(std::move(imp)) {}

// Deactivates before freeing, the counterpart of the activation at the end of Create.
CLv2Effect::~CLv2Effect()
{
    if (m_imp->instance) {
        lilv_instance_deactivate(m_imp->instance);
        lilv_instance_free(m_imp->instance);
    }
}

MfxGuid CLv2Effect::GetClassId() const { return m_imp->info->clsid; }
int CLv2Effect::GetParamCount() const { return static_cast<int>(m_imp->params.size()); }
int CLv2Effect::GetAudioInputs() const { return static_cast<int>(m_imp->audioIn.size()); }
int CLv2Effect::GetAudioOutputs() const { return static_cast<int>(m_imp->audioOut.size()); }
double CLv2Effect::GetSampleRate() const { return m_imp->rate; }

// Reads what the plug-in last wrote to its latency port; before the first run that is the port's
// default.
int64_t CLv2Effect::GetLatency() const
{
    const int port = m_imp->latencyPort;
    if (port < 0 || port >= static_cast<int>(m_imp->controls.size()))
        return 0;
    const float v = m_imp->controls[static_cast<size_t>(port)];
    // Rounded to whole samples, so 255.6 gives 256. NaN, infinite, zero and negative values count
    // as no latency.
    return std::isfinite(v) && v > 0 ? static_cast<int64_t>(std::lround(v)) : 0;
}

// Deactivating and activating again makes the plug-in drop its signal history, such as delay lines
// and tails. The parameters keep their values, as controls is not touched.
void CLv2Effect::Reset()
{
    lilv_instance_deactivate(m_imp->instance);
    m_imp->ResetAtoms();
    lilv_instance_activate(m_imp->instance);
}

// The pointer stays valid for the life of the effect, since the list does not change after Create;
// null for a bad index.
const SPlugInParam* CLv2Effect::GetParamInfo(int index) const
{
    return index >= 0 && index < GetParamCount() ? &m_imp->params[static_cast<size_t>(index)] : nullptr;
}

// Goes from parameter number to port number through controlIn. A bad index gives 0, which can also
// be a real value.
float CLv2Effect::GetParam(int index) const
{
    return index >= 0 && index < GetParamCount() ? m_imp->controls[m_imp->controlIn[static_cast<size_t>(index)]] : 0.f;
}

// Stores the value after ClampParam; the plug-in finds it there at its next run, without being
// called now.
bool CLv2Effect::SetParam(int index, float value)
{
    if (index < 0 || index >= GetParamCount())
        return false;
    m_imp->controls[m_imp->controlIn[static_cast<size_t>(index)]] = ClampParam(m_imp->params[static_cast<size_t>(index)], value);
    return true;
}

// Saves with the given parameter values in place of the current ones, leaving controls untouched.
// params needs one value per parameter, in parameter order, and null saves the current values. The
// pointer is cleared afterwards so that later saves read controls again.
bool CLv2Effect::SaveState(std::vector<uint8_t>& out, const float* params)
{
    m_imp->savedParams = params;
    const bool saved = SaveState(out);
    m_imp->savedParams = nullptr;
    return saved;
}

bool CLv2Effect::SaveState(std::vector<uint8_t>& out)
{
    const auto lilv = CLv2World::Lock();
    CLv2World& world = CLv2World::Get();
    auto* w = static_cast<LilvWorld*>(world.GetWorld());
    // The null arguments are the directories for files, so the state is made without any.
    // Parameter values come through GetPortValue, the rest from the plug-in's own save function if
    // it has one.
    LilvState* state = lilv_state_new_from_instance(m_imp->plugin, m_imp->instance, &m_imp->map, nullptr, nullptr,
                                                    nullptr, nullptr, Imp::GetPortValue, m_imp.get(),
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, m_imp->features);
    if (!state)
        return false;
    char* text = lilv_state_to_string(w, &m_imp->map, &m_imp->unmap, state, kStateUri, nullptr);
    lilv_state_free(state);
    if (!text)
        return false;
    // Stored without the closing zero; LoadState goes by the size instead. If an earlier step
    // failed, out keeps its old content.
    out.assign(text, text + std::strlen(text));
    lilv_free(text);
    return !out.empty();
}

bool CLv2Effect::LoadState(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return false;
    // A zero byte inside is refused below, because the readers take the text as a C string and
    // would stop there.
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // A state saved from another plug-in is not this one's.
    if (text.find('\0') != std::string::npos || !IsStateOf(text, m_imp->info->uri))
        return false;
    // Taken only now, as IsStateOf works in a sord world of its own.
    const auto lilv = CLv2World::Lock();
    auto* w = static_cast<LilvWorld*>(CLv2World::Get().GetWorld());
    LilvState* state = lilv_state_new_from_string(w, &m_imp->map, text.c_str());
    if (!state)
        return false;
    // Asked once more of the state as lilv read it; nothing is restored unless the plug-in's URI
    // matches exactly.
    const LilvNode* of = lilv_state_get_plugin_uri(state);
    const bool ours = of && m_imp->info->uri == lilv_node_as_uri(of);
    // Parameter values arrive through SetPortValue, and the plug-in restores its own data.
    // Parameters the state does not mention keep their present values.
    if (ours)
        lilv_state_restore(state, m_imp->instance, Imp::SetPortValue, m_imp.get(), 0, m_imp->features);
    lilv_state_free(state);
    return ours;
}

bool CLv2Effect::HasFactoryPresets() const { return !m_imp->presetUris.empty(); }

// Leaves name alone when the index is bad.
bool CLv2Effect::GetFactoryPresetName(int index, std::string& name)
{
    if (index < 0 || index >= static_cast<int>(m_imp->presetNames.size()))
        return false;
    name = m_imp->presetNames[static_cast<size_t>(index)];
    return true;
}

bool CLv2Effect::LoadFactoryPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(m_imp->presetUris.size()))
        return false;
    const auto lilv = CLv2World::Lock();
    auto* w = static_cast<LilvWorld*>(CLv2World::Get().GetWorld());
    LilvNode* uri = lilv_new_uri(w, m_imp->presetUris[static_cast<size_t>(index)].c_str());
    // Finds the preset's data in the world because Create loaded the resource of each listed
    // preset.
    LilvState* state = lilv_state_new_from_world(w, &m_imp->map, uri);
    lilv_node_free(uri);
    if (!state)
        return false;
    lilv_state_restore(state, m_imp->instance, Imp::SetPortValue, m_imp.get(), 0, m_imp->features);
    lilv_state_free(state);
    return true;
}

// Processes one block. in and out must hold one pointer for each audio input and output, with at
// least frames samples behind each. When it returns false, the plug-in has not run and out is
// unchanged.
bool CLv2Effect::Run(const float* const* in, float* const* out, uint32_t frames)
{
    // kMaxBlock is the longest block the plug-in was told to expect, so longer audio has to be
    // split by the caller.
    if (frames == 0 || frames > kMaxBlock || !in || !out)
        return false;
    for (size_t i = 0; i < m_imp->audioIn.size(); ++i)
        lilv_instance_connect_port(m_imp->instance, m_imp->audioIn[i], const_cast<float*>(in[i]));
    for (size_t i = 0; i < m_imp->audioOut.size(); ++i)
        lilv_instance_connect_port(m_imp->instance, m_imp->audioOut[i], out[i]);
    // Needed before every run: it empties the inputs and gives the outputs their full room again.
    m_imp->ResetAtoms();
    lilv_instance_run(m_imp->instance, frames);
    // Back to the host's own buffers, so that no pointer of the caller's stays connected.
    for (uint32_t port : m_imp->audioIn)
        lilv_instance_connect_port(m_imp->instance, port, m_imp->scratch[port].data());
    for (uint32_t port : m_imp->audioOut)
        lilv_instance_connect_port(m_imp->instance, port, m_imp->scratch[port].data());
    return true;
}
