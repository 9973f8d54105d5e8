/*
 * Holds the filter slots in one global array and tests events against them. Every way in passes
 * through EnsureReady, directly or through GetEvtFilter, so the slots have their defaults before
 * they are read or changed. A match first separates events without a channel, which need only
 * their kind's flag, from channel events, which must also pass the channel, beat and tick ranges
 * and those of their kind. The setters write into the same records, so a change counts from the
 * next event tested.
 */
#include "editing/EvtFilter.h"

#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"

namespace {

EvtFilter g_slots[kEvtFilterSlots];
bool g_ready = false;

// Gives all ranges 0 to 127 first, then widens or replaces those that need other bounds.
void ResetSlot(EvtFilter& f, int include)
{
    for (auto& r : f.range)
        r = {0, 127, 0};
    f.range[efrDuration].max = 65535;
    // One above the highest bank number, because matching compares the bank plus one: bank -1 is
    // tested as 0 and bank 16383 as 16384.
    f.range[efrBank].max = 16384;
    f.range[efrWheel].max = 16383;
    f.range[efrRpnNumber].max = f.range[efrRpnValue].max = 16383;
    f.range[efrNrpnNumber].max = f.range[efrNrpnValue].max = 16383;
    f.range[efrChannel].max = 15;
    f.range[efrBeat] = {1, 99, 0};
    f.range[efrTick].max = 1919;
    if (include != -1)
        for (auto& k : f.include)
            k = static_cast<uint32_t>(include);
}

// The scripts' kind codes: 144.. the channel kinds by status byte, 0..10 the special kinds.
const struct {
    int code;
    int kind;
} kCodes[] = {
    {144, efkNote}, {160, efkKeyAft}, {176, efkControl}, {192, efkPatch}, {208, efkChanAft},
    {224, efkWheel}, {0, efkSysxBank}, {1, efkText}, {2, efkLyric}, {3, efkAudio}, {4, efkMci},
    {5, efkExpression}, {6, efkHairpin}, {7, efkChord}, {8, efkSysxData}, {9, efkRpn}, {10, efkNrpn},
};

// The array starts out zeroed, which would let no listed kind pass, so the first use turns all
// kinds on.
void EnsureReady()
{
    if (!g_ready) {
        g_ready = true;
        for (auto& f : g_slots)
            ResetSlot(f, 1);
    }
}

// Only the low byte of a bound is the key; SetReplaceKeySpellings keeps a spelling in the byte
// above. With the pitch class flag the minimum alone decides: 0x84 holds class 4 and matches keys
// 4, 16 and 64, among others.
bool KeyPasses(const EvtFilterRange& r, int key)
{
    uint32_t low = r.min & 0xFF;
    if (low & kPitchClassFlag)
        return static_cast<uint32_t>(key % 12) == (low & 0x7F);
    return EvtFilterRangePasses({low, r.max & 0xFF, r.exclude}, static_cast<uint32_t>(key));
}

bool SpecialIncluded(const EvtFilter& f, int type)
{
    switch (type) {
    case CEvent::SysxBank: return f.include[efkSysxBank] != 0;
    case CEvent::SysxData: return f.include[efkSysxData] != 0;
    case CEvent::Text: return f.include[efkText] != 0;
    case CEvent::Lyric: return f.include[efkLyric] != 0;
    case CEvent::MciCmd: return f.include[efkMci] != 0;
    case CEvent::Audio: return f.include[efkAudio] != 0;
    case CEvent::Expression: return f.include[efkExpression] != 0;
    case CEvent::Hairpin: return f.include[efkHairpin] != 0;
    case CEvent::Chord: return f.include[efkChord] != 0;
    default: return true;
    }
}

// Ties the test to slot 0. The slot is read for each event, so later changes to it need no new
// installation.
bool SelectionTest(const CEvent& event, int32_t time, const CSeq* song)
{
    return EvtFilterMatches(0, event, time, song);
}

} // namespace

EvtFilter* GetEvtFilter(int slot)
{
    EnsureReady();
    return slot >= 0 && slot < kEvtFilterSlots ? &g_slots[slot] : nullptr;
}

bool ResetEvtFilters(int slot, int include)
{
    // Comes first because include -1 keeps the flags: they must hold their defaults by then, and a
    // later first use must not reset the slots again.
    EnsureReady();
    if (slot == -1) {
        for (auto& f : g_slots)
            ResetSlot(f, include);
        return true;
    }
    if (slot < 0 || slot >= kEvtFilterSlots)
        return false;
    ResetSlot(g_slots[slot], include);
    return true;
}

bool EvtFilterRangePasses(const EvtFilterRange& r, uint32_t v)
{
    // Equal bounds take the second form and match that one value; bounds of 100 and 20 accept 20
    // to 100.
    bool inside = r.min < r.max ? (r.min <= v && v <= r.max) : (r.max <= v && v <= r.min);
    return r.exclude ? !inside : inside;
}

bool EvtFilterMatches(int slot, const CEvent& event, int32_t time, const CSeq* song)
{
    const EvtFilter* f = GetEvtFilter(slot);
    if (!f)
        return true;
    // Events without a channel leave here, so the channel, beat and tick ranges do not limit them.
    if (!event.HasChannel())
        return SpecialIncluded(*f, event.GetType());
    const EvtFilterRange* r = f->range;
    if (!EvtFilterRangePasses(r[efrChannel], static_cast<uint32_t>(event.GetChannel())))
        return false;
    if (song && song->GetMeterKeyMap()) {
        int measure = 0, beat = 0, tick = 0;
        song->GetMeterKeyMap()->TicksToMBT(time, measure, beat, tick);
        if (!EvtFilterRangePasses(r[efrBeat], static_cast<uint32_t>(beat))
            || !EvtFilterRangePasses(r[efrTick], static_cast<uint32_t>(tick)))
            return false;
    }
    auto in = [&](int index, int value) { return EvtFilterRangePasses(r[index], static_cast<uint32_t>(value)); };
    switch (event.GetType()) {
    case CEvent::Note:
        return f->include[efkNote] && KeyPasses(r[efrKey], event.GetKey()) && in(efrVelocity, event.GetData2() & 0x7F)
               && in(efrDuration, event.GetDuration() & 0xFFFF);
    case CEvent::KeyAft:
        return f->include[efkKeyAft] && KeyPasses(r[efrAftKey], event.GetKey()) && in(efrAftPressure, event.GetValue());
    case CEvent::Control:
        return f->include[efkControl] && in(efrCtlNumber, event.GetParamNumber()) && in(efrCtlValue, event.GetParamValue());
    case CEvent::Patch:
        return f->include[efkPatch] && in(efrPatch, event.GetData1()) && in(efrBank, event.GetBank() + 1);
    case CEvent::ChanAft:
        return f->include[efkChanAft] && in(efrChanPressure, event.GetValue());
    case CEvent::Wheel:
        return f->include[efkWheel] && in(efrWheel, event.GetWheelValue());
    case CEvent::Rpn:
        return f->include[efkRpn] && in(efrRpnNumber, event.GetParamNumber()) && in(efrRpnValue, event.GetParamValue());
    case CEvent::Nrpn:
        return f->include[efkNrpn] && in(efrNrpnNumber, event.GetParamNumber()) && in(efrNrpnValue, event.GetParamValue());
    default: return true;
    }
}

bool SetEvtFilterKind(int slot, int kindCode, int include)
{
    EvtFilter* f = GetEvtFilter(slot);
    if (!f)
        return false;
    for (const auto& c : kCodes)
        if (c.code == kindCode) {
            f->include[c.kind] = static_cast<uint32_t>(include);
            return true;
        }
    return false;
}

bool SetEvtFilterRange(int slot, int index, bool inside, int min, int max)
{
    EvtFilter* f = GetEvtFilter(slot);
    if (!f || index < 0 || index >= efrRangeCount)
        return false;
    // Bounds are cut to 16 bits, so -1 is stored as 65535. The script's inside flag is the reverse
    // of the stored exclude.
    f->range[index] = {static_cast<uint16_t>(min), static_cast<uint16_t>(max), inside ? 0u : 1u};
    return true;
}

std::vector<std::string> EvtFilterScriptForms(int slot)
{
    const EvtFilter* f = GetEvtFilter(slot);
    if (!f)
        return {};
    EvtFilter defaults;
    // The local record starts uninitialized; resetting it as the first script form does gives the
    // state the later forms are compared with.
    ResetSlot(defaults, 1);
    std::vector<std::string> forms{"(ResetFilter " + std::to_string(slot) + " 1)"};
    for (const auto& c : kCodes)
        if (!f->include[c.kind])
            forms.push_back("(SetFilterKind " + std::to_string(slot) + " " + std::to_string(c.code) + " 0)");
    for (int i = 0; i < efrRangeCount; ++i) {
        const EvtFilterRange& r = f->range[i];
        const EvtFilterRange& d = defaults.range[i];
        if (r.min == d.min && r.max == d.max && r.exclude == d.exclude)
            continue;
        // Velocity 20 to 100 in slot 2 gives (SetFilterRange 2 1 1 20 100): slot, range index,
        // inside, minimum, maximum.
        forms.push_back("(SetFilterRange " + std::to_string(slot) + " " + std::to_string(i) + " " +
                        (r.exclude ? "0" : "1") + " " + std::to_string(r.min) + " " + std::to_string(r.max) + ")");
    }
    return forms;
}

void InstallSelectionEvtFilter()
{
    EnsureReady();
    CTrkEvtSelection::SetFilterTest(SelectionTest);
}
