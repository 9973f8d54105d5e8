// Objects that save their state to a byte stream and load it back (presets of property pages), and
// the sink told after a preset was applied. Results are COM-style status codes.
#pragma once

#include <cstdint>

class CFile;

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

class IPersistStream {
public:
    virtual ~IPersistStream() = default;
    virtual HRESULT GetClassID(uint8_t clsid[16]) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(CFile& stream) = 0;
    virtual HRESULT Save(CFile& stream, bool clearDirty) = 0;
    virtual HRESULT GetSizeMax(uint64_t* size) = 0;
};

class IAdviseNewPreset {
public:
    virtual ~IAdviseNewPreset() = default;
    virtual void OnNewPreset() = 0;
};
