// A live effect of a document's chains as a plug-in object, for its property view: every call
// finds the effect where it sits now (it may have moved to another chain), so a change reaches
// the playing chain at once and is heard from the next block. Once the effect has left the
// document's chains the object answers nothing and refuses every change.
#pragma once

#include "plugins/PlugInObject.h"

#include <memory>

class CAudDocument;
class CAudFxChain;
class CLv2Effect;

class CAudFxEffectObject final : public CPlugInObject {
public:
    // effect: CAudFxChain::GetEffect; clsid: the class of its record.
    CAudFxEffectObject(CAudDocument& doc, uint64_t effect, const MfxGuid& clsid);
    ~CAudFxEffectObject() override;

    uint64_t GetEffect() const { return m_effect; }
    // Whether the effect is still in one of the document's chains.
    bool IsPresent() const override;

    MfxGuid GetClassId() const override { return m_clsid; }
    bool IsAudio() const override { return true; }
    int GetParamCount() const override;
    const SPlugInParam* GetParamInfo(int index) const override;
    float GetParam(int index) const override;
    bool SetParam(int index, float value) override;
    bool HasState() const override { return true; }
    bool SaveState(std::vector<uint8_t>& out) override;
    bool LoadState(const uint8_t* bytes, size_t size) override;
    // The plug-in's LV2 presets; loading one loads its state into the live effect.
    bool HasFactoryPresets() const override;
    bool GetFactoryPresetName(int index, std::string& name) override;
    bool LoadFactoryPreset(int index) override;

private:
    // The chain holding the effect and its index there; null when it is gone.
    CAudFxChain* Find(int& index) const;
    // An instance of the class the presets are read from (never the playing one).
    CLv2Effect* PresetSource() const;

    CAudDocument& m_doc;
    uint64_t m_effect;
    MfxGuid m_clsid;
    mutable std::unique_ptr<CLv2Effect> m_presets;
};
