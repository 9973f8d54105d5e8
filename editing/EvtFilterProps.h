// The event filter's page properties: 68 values in a fixed order, each bound to a control of the
// filter page and converted to and from one word of a filter slot. They are also the filter's
// preset (Interpolate shares its preset class).
#pragma once

#include <cstddef>
#include <cstdint>

class CFile;
class CProperty;

constexpr int kEvtFilterPropCount = 68;
// {FDEA90C0-FCFC-11CF-953F-00AA00A76449}
extern const uint8_t kEvtFilterPresetClassId[16];

enum EEvtFilterPropRole { efpInclude, efpExclude, efpMin, efpMax };

struct SEvtFilterPropInfo {
    int control;
    EEvtFilterPropRole role;
    int index;  // the kind (include) or the range (the others)
    int offset; // property value = slot value + offset
};

const SEvtFilterPropInfo& GetEvtFilterPropInfo(int i);
CProperty* GetEvtFilterProp(int i);
// Slot to properties and back, with the conversions; false for a slot outside 0..2.
bool LoadEvtFilterProps(int slot);
bool StoreEvtFilterProps(int slot);
// On the replace slot, a key range of one key without a spelling yet gets that key's spelling in
// the key signature (sharps first, else flats), so that replaced notes are spelled alike.
void SetReplaceKeySpellings(int keySig);
// A legacy preset (68 records of 20 bytes, the value at byte 8 of each) into the properties, then
// the properties in order to out as the current preset form; false for a shorter block.
bool ConvertLegacyEvtFilterPreset(const uint8_t* old, size_t size, CFile& out);
