// The audio engine's effect factory: the effects it can run in real time, each described by an
// FxInfo record. Its effects are the usable LV2 plug-ins with audio inputs and outputs.
#pragma once

#include "engine/MfxInterfaces.h"

#include <cstdint>

#pragma pack(push, 4)
struct FxInfo {
    MfxGuid clsid;
    char name[128];       // terminated, cut to fit
    int32_t audioInputs;
    int32_t audioOutputs;
};
#pragma pack(pop)
static_assert(sizeof(FxInfo) == 152);

class IFxFactory {
public:
    virtual int GetCount() = 0;
    // False for an index out of range.
    virtual bool GetInfo(int index, FxInfo* info) = 0;

protected:
    ~IFxFactory() = default;
};

// The factory; never null.
IFxFactory* AudGetFxFactory();
