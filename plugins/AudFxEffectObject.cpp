/*
 * Passes each parameter and state call on to the chain that holds the effect. Find turns the
 * effect's lasting id into a chain and an index for one call only, so neither is stored between
 * calls. Factory presets take another route: they are read from a separate instance and reach the
 * chain as saved state.
 */
#include "plugins/AudFxEffectObject.h"

#include "audio/AudDocument.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/Lv2Effect.h"
#include "plugins/Lv2World.h"

CAudFxEffectObject::CAudFxEffectObject(CAudDocument& doc, uint64_t effect, const MfxGuid& clsid)
    : m_doc(doc), m_effect(effect), m_clsid(clsid)
{
}

CAudFxEffectObject::~CAudFxEffectObject() = default;

// index is written only when the effect is found, so callers start it at 0 and test the returned
// chain before using it.
CAudFxChain* CAudFxEffectObject::Find(int& index) const
{
    SFxPlace place;
    if (!CAudFxChains::FindEffect(m_doc, m_effect, place))
        return nullptr;
    index = place.index;
    return place.chain;
}

bool CAudFxEffectObject::IsPresent() const
{
    int index = 0;
    return Find(index) != nullptr;
}

int CAudFxEffectObject::GetParamCount() const
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    return chain ? chain->GetParamCount(index) : 0;
}

const SPlugInParam* CAudFxEffectObject::GetParamInfo(int param) const
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    return chain ? chain->GetParamInfo(index, param) : nullptr;
}

float CAudFxEffectObject::GetParam(int param) const
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    return chain ? chain->GetParam(index, param) : 0.f;
}

bool CAudFxEffectObject::SetParam(int param, float value)
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    return chain && chain->SetParam(index, param, value);
}

bool CAudFxEffectObject::SaveState(std::vector<uint8_t>& out)
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    return chain && chain->SaveState(index, out);
}

bool CAudFxEffectObject::LoadState(const uint8_t* bytes, size_t size)
{
    int index = 0;
    CAudFxChain* chain = Find(index);
    // Only loading asks IsAvailable first; SaveState above passes its request on without that
    // test.
    return chain && chain->IsAvailable(index) && chain->LoadState(index, bytes, size);
}

CLv2Effect* CAudFxEffectObject::PresetSource() const
{
    // Made at the first preset call and kept for the object's lifetime. If creation fails the
    // pointer stays null, so the next call tries again.
    if (!m_presets)
        if (const SLv2PlugInInfo* plugin = CLv2World::Get().Find(m_clsid); plugin && plugin->Usable())
            m_presets = CLv2Effect::Create(*plugin, m_doc.GetSampleRate());
    return m_presets.get();
}

bool CAudFxEffectObject::HasFactoryPresets() const
{
    CLv2Effect* source = PresetSource();
    return source && source->HasFactoryPresets();
}

bool CAudFxEffectObject::GetFactoryPresetName(int index, std::string& name)
{
    CLv2Effect* source = PresetSource();
    return source && source->GetFactoryPresetName(index, name);
}

bool CAudFxEffectObject::LoadFactoryPreset(int index)
{
    // The preset goes into a spare instance, and its state from there into the playing effect.
    CLv2Effect* source = PresetSource();
    std::vector<uint8_t> state;
    // Each step runs only if the one before succeeded, so a preset that fails to load or save
    // never reaches the chain.
    return source && source->LoadFactoryPreset(index) && source->SaveState(state) && LoadState(state.data(), state.size());
}
