// Interpolate: rescales the values of the selected events that pass the search filter (slot 1)
// from the search ranges to the replace ranges (slot 2).
#pragma once

#include <cstdint>

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"
#include "resources/CommandIds.h"

class CEvent;

class CCmdInterpolate : public CCommand, public IForEachEvent {
public:
    static constexpr int kCommandId = ID_EDIT_INTERPOLATE;

    const char* GetKspName() override { return "EditInterpolate"; }
    int GetCommandId() override { return kCommandId; }
    // The criteria are the filter slots as they stand; the script's arguments are not examined.
    bool KspBindArguments(const std::vector<std::string>&, std::string&) override { return true; }
    // Scripts give it no options: a replay interpolates with the ones its sheet holds then.
    bool GetKspArguments(std::vector<std::string>&) override { return true; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
};

// r1 + (r2 - r1) * (v - s1) / (s2 - s1), truncated toward zero; r1 when either range is one value.
// Computed wide and clamped to 32 bits.
int32_t RescaleValue(int32_t v, int32_t s1, int32_t s2, int32_t r1, int32_t r2);
// Rescales one event from slot 1's ranges to slot 2's.
void RescaleEvent(CEvent& event);
