// The program-wide instruments: the array the user sees (names unique, case matters), the
// "<default>" instrument, and start-up and shut-down of the whole subsystem.
#pragma once

#include "QRVUtil/WArray.h"

#include <string_view>

class CInstrument;
class CNameList;

class CInstrumentArray : public CWArray<CInstrument*> {
public:
    // Exact, case-sensitive comparison.
    bool FindByName(std::string_view name, CInstrument*& instrument) const;
    // Appends; refused when an instrument of that name is there.
    bool Add(CInstrument* instrument);
    bool Remove(CInstrument* instrument);
    bool UsesNameList(const CNameList* list) const;
    // Every instrument drops the list (called by each name list's destructor).
    void ReleaseNameList(const CNameList* list);
};

CInstrumentArray& GetInstruments();
// Null before InitInstruments and after ExitInstruments.
CInstrumentArray* FindInstruments();
CInstrument* GetDefaultInstrument();

// Builds the assignment table, the name-list arrays with the generated lists and their defaults,
// the instrument array and the "<default>" instrument. True on success.
bool InitInstruments();
// Deletes every instrument of the array ("<default>" last) and empties the assignment table.
void ExitInstruments();
inline void ReleaseInstruments() { ExitInstruments(); }

// Name of the built-in instrument that serves unassigned ports and channels.
inline constexpr const char* DefaultInstrumentName = "<default>";
