/*
 * Presents a filter slot as a row of property objects, one for each entry of kDescs, and carries
 * values both ways. LoadEvtFilterProps copies a slot into the properties and StoreEvtFilterProps
 * copies them back, both finding the slot's word through SlotWord and shifting it by the entry's
 * offset. There is one set of properties for all slots, so loading another slot or converting an
 * old preset overwrites values that were not stored. The position in kDescs is the property index
 * throughout, in the conversion of old presets as well.
 */
#include "editing/EvtFilterProps.h"

#include <memory>

#include "editing/EvtFilter.h"
#include "editing/OptionBinding.h"
#include "instruments/PitchStr.h"
#include "props/PropBool.h"
#include "props/PropDur.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "props/PropWord.h"

const uint8_t kEvtFilterPresetClassId[16] = {0xC0, 0x90, 0xEA, 0xFD, 0xFC, 0xFC, 0xCF, 0x11,
                                             0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};

namespace {

// Selects the property class. Props creates by it and GetValue and SetValue cast by it without a
// check, so the three have to agree.
enum EKind { kBool, kPitch, kWord, kDur, kInt };

// The limits reach only the kWord and kInt properties; the other kinds are created without them.
struct SDesc {
    SEvtFilterPropInfo info;
    EKind kind;
    int min, max;
};

// Exclude, minimum and maximum of one range.
#define RANGE3(exc, lo, hi, range, kind, min, max, off)                                                               \
    {{exc, efpExclude, range, 0}, kBool, 0, 1}, {{lo, efpMin, range, off}, kind, min, max},                            \
        {{hi, efpMax, range, off}, kind, min, max}

// The order is part of the old preset format, whose records are read by position. The offset is
// added on the way to the property: a stored channel of 9 shows as 10, a stored bank of 0 as -1,
// and a stored wheel value of 8192 as 0.
const SDesc kDescs[kEvtFilterPropCount] = {
    {{1506, efpInclude, efkNote, 0}, kBool, 0, 1},
    RANGE3(1507, 1508, 1509, efrKey, kPitch, 0, 255, 0),
    RANGE3(1510, 1511, 1512, efrVelocity, kWord, 0, 127, 0),
    RANGE3(1513, 1514, 1515, efrDuration, kDur, 0, 65535, 0),
    {{1516, efpInclude, efkKeyAft, 0}, kBool, 0, 1},
    RANGE3(1517, 1518, 1519, efrAftKey, kPitch, 0, 255, 0),
    RANGE3(1520, 1521, 1522, efrAftPressure, kWord, 0, 127, 0),
    {{1523, efpInclude, efkControl, 0}, kBool, 0, 1},
    RANGE3(1524, 1525, 1526, efrCtlNumber, kWord, 0, 127, 0),
    RANGE3(1527, 1528, 1529, efrCtlValue, kWord, 0, 127, 0),
    {{1544, efpInclude, efkPatch, 0}, kBool, 0, 1},
    RANGE3(1545, 1546, 1547, efrBank, kInt, -1, 16383, -1),
    RANGE3(1548, 1549, 1550, efrPatch, kWord, 0, 127, 0),
    {{1551, efpInclude, efkChanAft, 0}, kBool, 0, 1},
    RANGE3(1552, 1553, 1554, efrChanPressure, kWord, 0, 127, 0),
    {{1555, efpInclude, efkWheel, 0}, kBool, 0, 1},
    RANGE3(1556, 1557, 1558, efrWheel, kInt, -8192, 16383, -8192),
    {{1568, efpMin, efrChannel, 1}, kWord, 1, 16},
    {{1569, efpMax, efrChannel, 1}, kWord, 1, 16},
    {{1570, efpMin, efrBeat, 0}, kWord, 1, 99},
    {{1571, efpMax, efrBeat, 0}, kWord, 1, 99},
    {{1572, efpMin, efrTick, 0}, kWord, 0, 1919},
    {{1573, efpMax, efrTick, 0}, kWord, 0, 1919},
    {{1560, efpInclude, efkSysxBank, 0}, kBool, 0, 1},
    {{1562, efpInclude, efkText, 0}, kBool, 0, 1},
    {{1563, efpInclude, efkLyric, 0}, kBool, 0, 1},
    {{1559, efpInclude, efkAudio, 0}, kBool, 0, 1},
    {{1564, efpInclude, efkMci, 0}, kBool, 0, 1},
    {{1565, efpInclude, efkExpression, 0}, kBool, 0, 1},
    {{1566, efpInclude, efkChord, 0}, kBool, 0, 1},
    {{1567, efpInclude, efkHairpin, 0}, kBool, 0, 1},
    {{1530, efpInclude, efkRpn, 0}, kBool, 0, 1},
    RANGE3(1531, 1532, 1533, efrRpnNumber, kWord, 0, 16383, 0),
    RANGE3(1534, 1535, 1536, efrRpnValue, kWord, 0, 16383, 0),
    {{1537, efpInclude, efkNrpn, 0}, kBool, 0, 1},
    RANGE3(1538, 1539, 1540, efrNrpnNumber, kWord, 0, 16383, 0),
    RANGE3(1541, 1542, 1543, efrNrpnValue, kWord, 0, 16383, 0),
    {{1561, efpInclude, efkSysxData, 0}, kBool, 0, 1},
};
#undef RANGE3

// The static flag's initializer fills the array on the first call only. The array keeps ownership,
// so the plain pointers given out stay valid while the program runs.
std::unique_ptr<CProperty>* Props()
{
    static std::unique_ptr<CProperty> props[kEvtFilterPropCount];
    static bool made = [] {
        for (int i = 0; i < kEvtFilterPropCount; ++i) {
            const SDesc& d = kDescs[i];
            switch (d.kind) {
            case kBool: props[i] = std::make_unique<CPropBool>(0); break;
            case kPitch: props[i] = std::make_unique<CPropPitch>(0, 0); break;
            case kWord:
                props[i] = std::make_unique<CPropWord>(static_cast<uint16_t>(d.min), static_cast<uint16_t>(d.min),
                                                       static_cast<uint16_t>(d.max));
                break;
            case kDur: props[i] = std::make_unique<CPropDur>(0); break;
            case kInt: props[i] = std::make_unique<CPropInt>(d.min, d.min, d.max); break;
            }
        }
        return true;
    }();
    (void)made;
    return props;
}

int32_t GetValue(int i)
{
    CProperty* p = Props()[i].get();
    switch (kDescs[i].kind) {
    case kBool: return static_cast<CPropBool*>(p)->m_value;
    case kPitch: return static_cast<CPropPitch*>(p)->m_value;
    case kWord: return static_cast<CPropWord*>(p)->m_value;
    case kDur: return static_cast<CPropDur*>(p)->m_value;
    case kInt: return static_cast<CPropInt*>(p)->m_value;
    }
    return 0;
}

// Writes the member directly, so the limits in kDescs are not applied here. A pitch keeps 16 bits,
// enough for the key and the spelling byte above it.
void SetValue(int i, int32_t v)
{
    CProperty* p = Props()[i].get();
    switch (kDescs[i].kind) {
    case kBool: static_cast<CPropBool*>(p)->m_value = v != 0; break;
    case kPitch: static_cast<CPropPitch*>(p)->m_value = v & 0xFFFF; break;
    case kWord: static_cast<CPropWord*>(p)->m_value = static_cast<uint16_t>(v); break;
    case kDur: static_cast<CPropDur*>(p)->m_value = static_cast<uint16_t>(v); break;
    case kInt: static_cast<CPropInt*>(p)->m_value = v; break;
    }
}

// The index counts kinds for efpInclude and ranges for the other roles, so it means nothing
// without the role.
uint32_t* SlotWord(EvtFilter& f, const SEvtFilterPropInfo& info)
{
    switch (info.role) {
    case efpInclude: return &f.include[info.index];
    case efpExclude: return &f.range[info.index].exclude;
    case efpMin: return &f.range[info.index].min;
    case efpMax: return &f.range[info.index].max;
    }
    return nullptr;
}

} // namespace

// The index must lie in 0 to kEvtFilterPropCount - 1; only GetEvtFilterProp answers null for
// others.
const SEvtFilterPropInfo& GetEvtFilterPropInfo(int i)
{
    return kDescs[i].info;
}

CProperty* GetEvtFilterProp(int i)
{
    return i >= 0 && i < kEvtFilterPropCount ? Props()[i].get() : nullptr;
}

bool LoadEvtFilterProps(int slot)
{
    EvtFilter* f = GetEvtFilter(slot);
    if (!f)
        return false;
    for (int i = 0; i < kEvtFilterPropCount; ++i)
        SetValue(i, static_cast<int32_t>(*SlotWord(*f, kDescs[i].info)) + kDescs[i].info.offset);
    return true;
}

bool StoreEvtFilterProps(int slot)
{
    EvtFilter* f = GetEvtFilter(slot);
    if (!f)
        return false;
    // Takes off the offset that loading added: channel 16 goes back as 15 and bank -1 as 0.
    for (int i = 0; i < kEvtFilterPropCount; ++i)
        *SlotWord(*f, kDescs[i].info) = static_cast<uint32_t>(GetValue(i) - kDescs[i].info.offset);
    return true;
}

// Reads one 20-byte record per property, with the value in four bytes, lowest first, from byte 8;
// the value of property 2 thus starts at byte 48. The values pass through the shared properties,
// which keep them afterwards.
bool ConvertLegacyEvtFilterPreset(const uint8_t* old, size_t size, CFile& out)
{
    if (!old || size < static_cast<size_t>(kEvtFilterPropCount) * 20)
        return false;
    CProperty* props[kEvtFilterPropCount];
    for (int i = 0; i < kEvtFilterPropCount; ++i) {
        const uint8_t* p = old + 20 * i + 8;
        int32_t v = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        // These kinds hold 16 bits, so the upper half of the stored word is dropped.
        if (kDescs[i].kind == kWord || kDescs[i].kind == kDur)
            v &= 0xFFFF;
        // Old records hold the bank bounds one higher than the property does, so 0 becomes -1. The
        // role is checked as well because efkChord and efrBank are both 13, and the index alone
        // would also change the chord's include flag.
        if (kDescs[i].info.index == efrBank && kDescs[i].info.role != efpExclude && kDescs[i].info.role != efpInclude)
            v -= 1;
        SetValue(i, v);
        props[i] = Props()[i].get();
    }
    return WritePresetVariants(out, props, kEvtFilterPropCount);
}

// Gives single keys in slot 2 a spelling that suits the key signature, stored in bits 8 to 15 of
// both bounds. Matching looks at the low byte only, so the same events pass as before.
void SetReplaceKeySpellings(int keySig)
{
    EvtFilter* f = GetEvtFilter(2);
    for (int range : {efrKey, efrAftKey}) {
        EvtFilterRange& r = f->range[range];
        int key = static_cast<int>(r.min & 0xFF);
        // Left alone are ranges of several keys, pitch classes and keys that already carry a
        // spelling.
        if ((r.min & 0xFF) != (r.max & 0xFF) || (r.min & kPitchClassFlag) || (r.min >> 8 & 0xFF) != 0)
            continue;
        uint16_t note = CPitchStr::PitchToDiatonic(key, keySig);
        auto spelling = IDiatonicString::spellByKey;
        CPitchStr::DiatonicToPitch(note, 7, &spelling);
        // The second try is made only when the first leaves the spelling at spellByKey.
        if (spelling == IDiatonicString::spellByKey)
            CPitchStr::DiatonicToPitch(note, -7, &spelling);
        // Key 61 is 0x3D; a spelling value of 2 would make both bounds 0x23D.
        uint32_t byte = static_cast<uint32_t>(spelling) << 8;
        r.min = (r.min & 0xFF) | byte;
        r.max = (r.max & 0xFF) | byte;
    }
}
