/*
 * Runs effects in series over stereo blocks while another thread edits them. An edit changes
 * m_effects, then Publish builds a Live list of raw pointers from it and Swap exchanges that for
 * the one Process reads, waiting for a running cycle to end; only then may an effect left out of
 * the list be freed. Parameter values travel beside this: SetParam stores into the effect's shared
 * array and queues its id and parameter number, and DrainParams applies them at the start of a
 * cycle.
 */
#include "plugins/AudFxChain.h"

#include "audio/AudEngine.h"
#include "plugins/Lv2Effect.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInObject.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace audfxchain {

constexpr uint32_t kBlock = IAudInsert::MaxFrames;
// The engine's answers, as ReportAudioEngineError words them.
constexpr int32_t kTooManyEffects = static_cast<int32_t>(0x80070005u);  // E_ACCESSDENIED
constexpr int32_t kCannotMake = static_cast<int32_t>(0x80004005u);      // E_FAIL
constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr int kEngineRefused = 1;

// Effect identities, never reused in a run.
std::atomic<uint64_t> g_nextEffect{1};

// Returns false in every case, so that a refusal is recorded and returned in one statement.
bool Refuse(int32_t result)
{
    AudSetLastError(kEngineRefused, 0, result);
    return false;
}

}  // namespace audfxchain

// Owned by one chain's m_effects and seen by the process thread as a raw pointer in Live. What
// both threads touch while it plays (shared, resync, latency) is atomic; params is the
// user-interface thread's alone, and the port arrays are filled only in a cycle.
struct CAudFxChain::Effect {
    // Numbered per chain, so a move to another chain needs a new one: the old number could already
    // name an effect there.
    uint32_t id = 0;  // the parameter queue's name for it, in its chain
    // Unlike id, this stays through moves and loads. LoadState copies the old key over the fresh
    // one, so the counter may skip numbers.
    uint64_t key = audfxchain::g_nextEffect.fetch_add(1);
    FxInfo info{};
    // Both are null when the plug-in is missing; inst[0] is tested for that throughout.
    std::unique_ptr<CLv2Effect> inst[2];  // the second one only for a pair on the two sides
    int ins = 0, outs = 0;
    std::vector<float> params;                     // the user-interface thread's values
    // A plain array, since atomics can be neither copied nor moved as a growing vector needs.
    std::unique_ptr<std::atomic<float>[]> shared;  // the same for the process thread
    std::atomic<bool> resync{true};                // the process thread takes every value
    std::atomic<int64_t> latency{0};
    std::vector<const float*> inPorts;             // sized once: the process thread fills them
    std::vector<float*> outPorts;
    std::vector<uint8_t> keptState;                // an unavailable effect's, as read

    int ParamCount() const { return static_cast<int>(params.size()); }
};

// What one cycle runs: the effects in order, and the buffers they run between.
struct CAudFxChain::Live {
    // Filled before Swap shows the list to the process thread, and not changed after that.
    int count = 0;
    Effect* effects[MaxEffects] = {};
    static constexpr uint32_t kFrames = IAudInsert::MaxFrames;
    // Scratch for one block. silence has to stay zero, as it feeds every input past the second;
    // spare takes all outputs past the second at once, so its content means nothing.
    float mono[kFrames] = {}, outL[kFrames] = {}, outR[kFrames] = {}, silence[kFrames] = {}, spare[kFrames] = {};
};

namespace audfxchain {

using Effect = CAudFxChain::Effect;

// Instances of a discovered plug-in with their parameters at their defaults; null when the
// class is not a usable plug-in here or will not instantiate.
std::unique_ptr<Effect> MakeEffect(const MfxGuid& clsid, double rate)
{
    const SLv2PlugInInfo* plugin = CLv2World::Get().Find(clsid);
    if (!plugin || !plugin->Usable())
        return nullptr;
    auto e = std::make_unique<Effect>();
    const bool pair = plugin->audioIns == 1 && plugin->audioOuts == 1;
    // A pair needs both instances; if the second cannot be made, e frees the first on return.
    for (int k = 0; k < (pair ? 2 : 1); ++k)
        if (!(e->inst[k] = CLv2Effect::Create(*plugin, rate)))
            return nullptr;
    CLv2Effect& first = *e->inst[0];
    e->ins = first.GetAudioInputs();
    e->outs = first.GetAudioOutputs();
    e->inPorts.resize(static_cast<size_t>(e->ins));
    e->outPorts.resize(static_cast<size_t>(e->outs));
    e->info.clsid = clsid;
    // info starts zeroed, so a name cut at size - 1 bytes still ends in 0.
    std::strncpy(e->info.name, plugin->name.c_str(), sizeof e->info.name - 1);
    e->info.audioInputs = e->ins;
    e->info.audioOutputs = e->outs;
    const int n = first.GetParamCount();
    e->params.resize(static_cast<size_t>(n));
    e->shared = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        // params and shared start equal; SetParam and LoadState write both to keep them so.
        e->params[static_cast<size_t>(p)] = first.GetParam(p);
        e->shared[static_cast<size_t>(p)].store(first.GetParam(p));
    }
    return e;
}

// One effect over m frames of both sides, in place.
void RunEffect(CAudFxChain::Live& live, Effect& e, float* left, float* right, uint32_t m)
{
    if (!e.inst[0])
        return;  // its plug-in is not here
    // Cleared before the values are read, so a request that arrives during the loop is kept for
    // the next block. The exchange pairs with the release store in Post, which makes the values
    // stored before it visible here.
    if (e.resync.exchange(false, std::memory_order_acq_rel))
        for (int p = 0; p < e.ParamCount(); ++p)
            for (auto& inst : e.inst)
                if (inst)
                    inst->SetParam(p, e.shared[static_cast<size_t>(p)].load(std::memory_order_relaxed));
    // Each side has its own instance, so what a plug-in remembers between blocks, such as a delay
    // line, does not mix left with right.
    if (e.inst[1]) {
        const float* inL[1] = {left};
        const float* inR[1] = {right};
        float* outL[1] = {live.outL};
        float* outR[1] = {live.outR};
        e.inst[0]->Run(inL, outL, m);
        e.inst[1]->Run(inR, outR, m);
    } else {
        // One input takes both sides' mean; further inputs hear silence, further outputs go nowhere.
        if (e.ins == 1)
            for (uint32_t i = 0; i < m; ++i)
                live.mono[i] = 0.5f * (left[i] + right[i]);
        // With one input, left 0.8 and right 0.4 arrive as 0.6. With three, ports 0 and 1 get the
        // sides and port 2 gets silence.
        for (int i = 0; i < e.ins; ++i)
            e.inPorts[static_cast<size_t>(i)] = e.ins == 1 ? live.mono : i == 0 ? left : i == 1 ? right : live.silence;
        for (int o = 0; o < e.outs; ++o)
            e.outPorts[static_cast<size_t>(o)] = o == 0 ? live.outL : o == 1 ? live.outR : live.spare;
        e.inst[0]->Run(e.inPorts.data(), e.outPorts.data(), m);
        if (e.outs == 1)
            std::memcpy(live.outR, live.outL, m * sizeof(float));
    }
    // The plug-in wrote to the scratch buffers, not over its own input; copying back gives the
    // next effect this one's output.
    std::memcpy(left, live.outL, m * sizeof(float));
    std::memcpy(right, live.outR, m * sizeof(float));
    // Only the first of a pair is asked, as both run the same plug-in at the same rate.
    e.latency.store(e.inst[0]->GetLatency(), std::memory_order_relaxed);
}

}  // namespace audfxchain

CAudFxChain::CAudFxChain(double sampleRate) : m_rate(sampleRate)
{
    // Edits then move pointers within the room they have: none of them allocates or throws.
    m_effects.reserve(MaxEffects);
}

// Swap waits for a running cycle; m_effects, destroyed after this body, then frees effects that no
// cycle uses.
CAudFxChain::~CAudFxChain() { delete Swap(nullptr); }

int CAudFxChain::GetCount() const { return static_cast<int>(m_effects.size()); }

CAudFxChain::Live* CAudFxChain::Swap(Live* live)
{
    // The exchange comes before the wait, and Process raises m_inProcess before it loads m_live.
    // Under the default sequentially consistent order, either this thread sees the flag and waits,
    // or the cycle loads the new list. With either pair the other way round, or relaxed, the old
    // list could be freed while in use.
    Live* old = m_live.exchange(live);
    // A cycle that took the old list before the exchange ends within one block.
    while (m_inProcess.load())
        std::this_thread::yield();
    return old;
}

bool CAudFxChain::Publish()
{
    // An empty chain publishes null, and Process then leaves the sound as it is.
    std::unique_ptr<Live> live;
    if (!m_effects.empty()) {
        live.reset(new (std::nothrow) Live);
        if (!live) {
            AudSetLastError(AUD_ERR_NO_MEMORY);
            return false;
        }
        live->count = GetCount();
        for (int i = 0; i < live->count; ++i)
            live->effects[i] = m_effects[static_cast<size_t>(i)].get();
    }
    // Frees only the old list; the effects it points to belong to m_effects or to a local of the
    // calling edit.
    delete Swap(live.release());
    return true;
}

bool CAudFxChain::CanInsert(int index) const
{
    // An index equal to the count appends: a chain of 3 takes 0 to 3.
    if (index < 0 || index > GetCount())
        return audfxchain::Refuse(audfxchain::kInvalidArg);
    if (GetCount() >= MaxEffects)
        return audfxchain::Refuse(audfxchain::kTooManyEffects);
    return true;
}

// index must have passed CanInsert, which also keeps the insert within the reserved room.
bool CAudFxChain::Place(int index, std::unique_ptr<Effect> e)
{
    // Set before Publish, as DrainParams reads it on the process thread.
    e->id = m_nextId++;
    m_effects.insert(m_effects.begin() + index, std::move(e));
    if (Publish())
        return true;
    m_effects.erase(m_effects.begin() + index);
    return false;
}

bool CAudFxChain::Insert(int index, const FxInfo& info)
{
    if (!CanInsert(index))
        return false;
    std::unique_ptr<Effect> e;
    try {
        e = audfxchain::MakeEffect(info.clsid, m_rate);
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    if (!e)
        return audfxchain::Refuse(audfxchain::kCannotMake);
    // An empty name leaves the one MakeEffect took from the plug-in.
    if (info.name[0])
        std::memcpy(e->info.name, info.name, sizeof e->info.name);
    e->info.name[sizeof e->info.name - 1] = 0;
    return Place(index, std::move(e));
}

bool CAudFxChain::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return audfxchain::Refuse(audfxchain::kInvalidArg);
    // Held here because the process thread may run it until Publish has exchanged the list;
    // freeing it with the erase would be too early.
    std::unique_ptr<Effect> gone = std::move(m_effects[static_cast<size_t>(index)]);
    m_effects.erase(m_effects.begin() + index);
    if (Publish())
        return true;  // gone is freed now that no cycle runs it
    m_effects.insert(m_effects.begin() + index, std::move(gone));
    return false;
}

void CAudFxChain::RemoveAll()
{
    // Outlives the Swap below, so the effects are freed at the end of the function, after the
    // wait.
    std::vector<std::unique_ptr<Effect>> gone;
    gone.swap(m_effects);
    // The reserved room went with the old vector, and later edits count on having it.
    m_effects.reserve(MaxEffects);
    delete Swap(nullptr);
}

bool CAudFxChain::GetInfo(int index, FxInfo& info) const
{
    if (index < 0 || index >= GetCount())
        return false;
    info = m_effects[static_cast<size_t>(index)]->info;
    return true;
}

bool CAudFxChain::Move(int from, IFxChain& target, int to)
{
    // Null for a chain of another class, which could not hold an Effect.
    auto* other = dynamic_cast<CAudFxChain*>(&target);
    if (!other || from < 0 || from >= GetCount() || to < 0 || to > other->GetCount())
        return audfxchain::Refuse(audfxchain::kInvalidArg);
    if (other == this) {
        // to names the gap before an effect, counted with the moved one still in place, so the
        // gaps on both sides of it change nothing.
        if (to == from || to == from + 1)
            return true;
        // Taking the effect out moves later places down by one. In A B C D, moving 0 to 3 gives at
        // 2 and B C A D; moving 3 to 1 keeps 1 and gives A D B C.
        const int at = to > from ? to - 1 : to;
        std::unique_ptr<Effect> e = std::move(m_effects[static_cast<size_t>(from)]);
        m_effects.erase(m_effects.begin() + from);
        m_effects.insert(m_effects.begin() + at, std::move(e));
        if (Publish())
            return true;
        // Runs the same two steps backwards, so m_effects again matches the list still playing.
        e = std::move(m_effects[static_cast<size_t>(at)]);
        m_effects.erase(m_effects.begin() + at);
        m_effects.insert(m_effects.begin() + from, std::move(e));
        return false;
    }
    if (other->GetCount() >= MaxEffects)
        return audfxchain::Refuse(audfxchain::kTooManyEffects);
    if (other->m_rate != m_rate)
        return audfxchain::Refuse(audfxchain::kCannotMake);  // its instances run at this chain's rate
    // Out of this chain first, so that no cycle runs the effect in both.
    std::unique_ptr<Effect> e = std::move(m_effects[static_cast<size_t>(from)]);
    m_effects.erase(m_effects.begin() + from);
    if (!Publish()) {
        m_effects.insert(m_effects.begin() + from, std::move(e));
        return false;
    }
    // Changes still queued here stay behind: the other chain takes every value afresh.
    e->id = other->m_nextId++;
    e->resync.store(true);
    other->m_effects.insert(other->m_effects.begin() + to, std::move(e));
    if (other->Publish())
        return true;
    e = std::move(other->m_effects[static_cast<size_t>(to)]);
    other->m_effects.erase(other->m_effects.begin() + to);
    m_effects.insert(m_effects.begin() + from, std::move(e));
    Publish();
    return false;
}

int CAudFxChain::GetParamCount(int index) const
{
    return index >= 0 && index < GetCount() ? m_effects[static_cast<size_t>(index)]->ParamCount() : 0;
}

const SPlugInParam* CAudFxChain::GetParamInfo(int index, int param) const
{
    if (index < 0 || index >= GetCount() || !m_effects[static_cast<size_t>(index)]->inst[0])
        return nullptr;
    return m_effects[static_cast<size_t>(index)]->inst[0]->GetParamInfo(param);
}

float CAudFxChain::GetParam(int index, int param) const
{
    if (param < 0 || param >= GetParamCount(index))
        return 0.f;
    return m_effects[static_cast<size_t>(index)]->params[static_cast<size_t>(param)];
}

bool CAudFxChain::SetParam(int index, int param, float value)
{
    if (param < 0 || param >= GetParamCount(index))
        return false;
    Effect& e = *m_effects[static_cast<size_t>(index)];
    // GetParamCount is 0 for an effect without its plug-in, so the check above also covers this
    // use of inst[0].
    const float v = ClampParam(*e.inst[0]->GetParamInfo(param), value);
    e.params[static_cast<size_t>(param)] = v;
    // Relaxed is enough, because Post follows with a release store to the queue's head or to
    // resync. The value has to be stored before that call.
    e.shared[static_cast<size_t>(param)].store(v, std::memory_order_relaxed);
    Post(e, param);
    return true;
}

void CAudFxChain::Post(Effect& effect, int param)
{
    // Only this thread moves the head. The acquire on the tail pairs with the release in
    // DrainParams, so a slot is written again only after it has been read.
    const uint32_t head = m_queueHead.load(std::memory_order_relaxed);
    // Head and tail count on and wrap at 2^32; their unsigned difference is the fill. Head 300 and
    // tail 44 give 256, full; head 2 after a wrap with tail 4294967290 gives 8. kQueueSize must
    // divide 2^32, or the slots would jump at the wrap.
    if (head - m_queueTail.load(std::memory_order_acquire) >= kQueueSize) {
        // The queue is full (no cycle has run for a while): every value at the next block.
        effect.resync.store(true, std::memory_order_release);
        return;
    }
    m_queue[head % kQueueSize] = {effect.id, param};
    // Moved after the slot is filled, so the reader never takes an unwritten entry.
    m_queueHead.store(head + 1, std::memory_order_release);
}

void CAudFxChain::DrainParams(Live& live)
{
    uint32_t tail = m_queueTail.load(std::memory_order_relaxed);
    const uint32_t head = m_queueHead.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        const Change c = m_queue[tail % kQueueSize];
        for (int i = 0; i < live.count; ++i) {
            Effect& e = *live.effects[i];
            // An id without a match belongs to an effect that was removed, moved or reloaded
            // since, and its change is passed over. The match also keeps param within this
            // effect's shared array.
            if (e.id != c.effect)
                continue;
            // The queue carries no value, so several quick changes of one parameter all apply the
            // latest one.
            const float v = e.shared[static_cast<size_t>(c.param)].load(std::memory_order_relaxed);
            for (auto& inst : e.inst)
                if (inst)
                    inst->SetParam(c.param, v);
        }
    }
    m_queueTail.store(tail, std::memory_order_release);
}

bool CAudFxChain::SaveState(int index, std::vector<uint8_t>& out) const
{
    if (index < 0 || index >= GetCount())
        return false;
    const Effect& e = *m_effects[static_cast<size_t>(index)];
    if (!e.inst[0]) {
        out = e.keptState;
        return !out.empty();
    }
    // Hands over params, which already has the changes the process thread has not taken yet.
    return e.inst[0]->SaveState(out, e.params.data());
}

bool CAudFxChain::InsertUnavailable(int index, const FxInfo& info, std::vector<uint8_t> state)
{
    if (!CanInsert(index))
        return false;
    // inst stays null and params empty, so RunEffect returns at once and GetParamCount gives 0.
    auto e = std::unique_ptr<Effect>(new (std::nothrow) Effect);
    if (!e) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    e->keptState = std::move(state);
    e->info = info;
    return Place(index, std::move(e));
}

bool CAudFxChain::IsAvailable(int index) const
{
    return index >= 0 && index < GetCount() && m_effects[static_cast<size_t>(index)]->inst[0] != nullptr;
}

bool CAudFxChain::LoadState(int index, const uint8_t* bytes, size_t size)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The old effect plays on while fresh instances are made and loaded; a failure up to the
    // exchange leaves it untouched.
    Effect& old = *m_effects[static_cast<size_t>(index)];
    std::unique_ptr<Effect> e;
    try {
        e = audfxchain::MakeEffect(old.info.clsid, m_rate);
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    if (!e)
        return audfxchain::Refuse(audfxchain::kCannotMake);
    // Both of a pair load the same bytes, so the values are then read from inst[0] for both.
    for (auto& inst : e->inst)
        if (inst && !inst->LoadState(bytes, size))
            return audfxchain::Refuse(audfxchain::kInvalidArg);
    for (int p = 0; p < e->ParamCount(); ++p) {
        e->params[static_cast<size_t>(p)] = e->inst[0]->GetParam(p);
        e->shared[static_cast<size_t>(p)].store(e->inst[0]->GetParam(p));
    }
    e->info = old.info;
    e->key = old.key;  // the same effect with another state
    // Changes still queued for the old instances find no effect under the new id.
    e->id = m_nextId++;
    std::unique_ptr<Effect> gone = std::move(m_effects[static_cast<size_t>(index)]);
    m_effects[static_cast<size_t>(index)] = std::move(e);
    if (Publish())
        return true;
    m_effects[static_cast<size_t>(index)] = std::move(gone);
    return false;
}

uint64_t CAudFxChain::GetEffect(int index) const
{
    return index >= 0 && index < GetCount() ? m_effects[static_cast<size_t>(index)]->key : 0;
}

int64_t CAudFxChain::GetLatency() const
{
    // Added up because the effects run one after another: 64 and 128 frames give 192.
    int64_t total = 0;
    for (const auto& e : m_effects)
        total += e->latency.load(std::memory_order_relaxed);
    return total;
}

void CAudFxChain::Process(float* left, float* right, uint32_t frames)
{
    // Has to come before the load of m_live, since Swap takes a lowered flag to mean that no list
    // is in use.
    m_inProcess.store(true);
    if (Live* live = m_live.load()) {
        DrainParams(*live);
        // Cut to the length of the scratch buffers in Live. Were kBlock 512, 1200 frames would run
        // as 512, 512 and 176.
        for (uint32_t at = 0; at < frames; at += audfxchain::kBlock) {
            const uint32_t m = std::min(audfxchain::kBlock, frames - at);
            for (int i = 0; i < live->count; ++i)
                audfxchain::RunEffect(*live, *live->effects[i], left + at, right + at, m);
        }
    }
    // Lowered after the last use of live; from here a waiting Swap may return and the list be
    // freed.
    m_inProcess.store(false);
}
