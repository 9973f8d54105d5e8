// The event filter: three slots of criteria on MIDI and special events (0 the selection's filter,
// 1 search and Interpolate's source, 2 Interpolate's target). Each slot is a plain record that
// matching reads directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEvent;
class CSeq;

enum EEvtFilterKind {
    efkNote, efkKeyAft, efkControl, efkPatch, efkChanAft, efkWheel, efkSysxBank, efkSysxData, efkText,
    efkLyric, efkAudio, efkMci, efkExpression, efkChord, efkHairpin, efkRpn, efkNrpn, efkKindCount
};

enum EEvtFilterRange {
    efrKey, efrVelocity, efrDuration, efrAftKey, efrAftPressure, efrCtlNumber, efrCtlValue, efrPatch,
    efrChanPressure, efrWheel, efrChannel, efrBeat, efrTick, efrBank, efrRpnNumber, efrRpnValue,
    efrNrpnNumber, efrNrpnValue, efrRangeCount
};

struct EvtFilterRange {
    uint32_t min;
    uint32_t max;
    uint32_t exclude; // nonzero: the value must lie outside
};

struct EvtFilter {
    uint32_t include[efkKindCount]; // nonzero: the kind passes
    EvtFilterRange range[efrRangeCount];
};
static_assert(sizeof(EvtFilter) == 71 * 4, "a slot is 71 words");

constexpr int kEvtFilterSlots = 3;
// A key bound whose bit 7 is set holds a pitch class that matches in every octave.
constexpr uint32_t kPitchClassFlag = 0x80;

// The slot's record; null for a slot outside 0..2.
EvtFilter* GetEvtFilter(int slot);
// With slot -1 resets all three slots, else the one slot (false outside 0..2). Every range becomes
// its full default; with include -1 the kind flags stay, otherwise they all take include.
bool ResetEvtFilters(int slot, int include);
// Whether the event passes the slot; a slot outside 0..2 passes everything. The song's meter
// splits the time into beat and tick (without a song those ranges are not tested).
bool EvtFilterMatches(int slot, const CEvent& event, int32_t time, const CSeq* song);
// The range test: the bounds may come in either order; exclude inverts.
bool EvtFilterRangePasses(const EvtFilterRange& range, uint32_t value);
// The script forms: kind codes 144.. for channel kinds and 0..10 for special kinds; unknown codes
// and slots are ignored (false).
bool SetEvtFilterKind(int slot, int kindCode, int include);
bool SetEvtFilterRange(int slot, int index, bool inside, int min, int max);
// The script forms that set the slot to what it holds: a reset, then each kind left out and each
// range that is not the default; none for a slot outside 0..2.
std::vector<std::string> EvtFilterScriptForms(int slot);
// Installs slot 0 as the selection's filter test.
void InstallSelectionEvtFilter();
