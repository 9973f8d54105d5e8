// A plug-in object as the preset store sees it: a stream of its state, and its factory presets.
#pragma once

#include "platform/ui/PersistStream.h"
#include "ui/PresetStore.h"

class CPlugInObject;

class CPlugInObjectStream final : public IPersistStream, public IFactoryPresets {
public:
    explicit CPlugInObjectStream(CPlugInObject& object) : m_object(object) {}
    HRESULT GetClassID(uint8_t clsid[16]) override;
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(CFile& stream) override;
    HRESULT Save(CFile& stream, bool clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    bool GetFactoryPresetName(int index, std::string& name) override;
    bool LoadFactoryPreset(int index) override;

private:
    CPlugInObject& m_object;
};
