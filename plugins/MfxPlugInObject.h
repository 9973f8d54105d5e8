// A MIDI-effect plug-in object seen through the program's plug-in object: its parameters through
// IMfxParameters, its state through IMfxPersistStream, its factory presets through
// IMfxFactoryPresets, each only when the plug-in answers it.
#pragma once

#include "plugins/PlugInObject.h"

class CMfxPlugInObject final : public CPlugInObject {
public:
    // Takes over the object's reference.
    CMfxPlugInObject(const MfxGuid& clsid, IMfxUnknown* object);
    ~CMfxPlugInObject() override;
    CMfxPlugInObject(const CMfxPlugInObject&) = delete;
    CMfxPlugInObject& operator=(const CMfxPlugInObject&) = delete;

    IMfxUnknown* GetObject() const { return m_object; }

    MfxGuid GetClassId() const override { return m_clsid; }
    bool IsAudio() const override { return false; }
    int GetParamCount() const override { return static_cast<int>(m_params.size()); }
    const SPlugInParam* GetParamInfo(int index) const override;
    float GetParam(int index) const override;
    bool SetParam(int index, float value) override;
    bool HasState() const override { return m_persist != nullptr; }
    bool SaveState(std::vector<uint8_t>& out) override;
    bool LoadState(const uint8_t* bytes, size_t size) override;
    bool HasFactoryPresets() const override { return m_presets != nullptr; }
    bool GetFactoryPresetName(int index, std::string& name) override;
    bool LoadFactoryPreset(int index) override;

private:
    MfxGuid m_clsid;
    IMfxUnknown* m_object;
    IMfxPersistStream* m_persist = nullptr;
    IMfxParameters* m_paramsIf = nullptr;
    IMfxFactoryPresets* m_presets = nullptr;
    std::vector<SPlugInParam> m_params;
};
