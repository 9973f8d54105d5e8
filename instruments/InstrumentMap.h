// Which instrument serves each output port and MIDI channel, kept in "INSTRMAP.INI".
#pragma once

#include "QRVUtil/Dict.h"

#include <string>

class CInstrument;

// Table key of a port and channel: port << 8 | channel as a 32-bit value (channel -1 gives -1).
int AssignmentKey(int port, int channel);

void AssignInstrument(int port, int channel, CInstrument* instrument);
// The assigned instrument, else "<default>".
CInstrument* GetAssignedInstrument(int port, int channel);
// Every entry naming the instrument gets "<default>"; the entries stay.
void UnassignInstrument(const CInstrument* instrument);
bool IsInstrumentAssigned(const CInstrument* instrument);
// The table itself, in ascending key order (empty before InitInstruments).
const CDict<int, CInstrument*>& GetAssignments();

// False when the file cannot be opened; the table is then unchanged.
bool ReadInstrumentAssignments(const std::string& path);
// Writes to a temporary file renamed into place: on failure the old file stays and the result is false.
bool WriteInstrumentAssignments(const std::string& path);

// File name of the assignments in the program-data folder.
inline constexpr const char* InstrumentMapFileName = "INSTRMAP.INI";

// Start and end of the table; called by InitInstruments and ExitInstruments.
bool InitAssignments();
void ExitAssignments();
