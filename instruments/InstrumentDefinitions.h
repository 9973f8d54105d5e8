// Instrument definition files (".ins"): the store of name lists and instruments, read into and
// written from the program-wide arrays; import and export of single instruments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CInstrument;
class CNameList;
class CNameListArray;

// File name of the master definitions in the program-data folder (a default one is shipped).
inline constexpr const char* MasterInsFileName = "MASTER.INS";

// Reads a whole file into the program-wide lists and instruments; false only when it cannot be read.
// A file that is not UTF-8 is taken as Windows-1252, the character set of older definition files.
bool ReadInstrumentDefinitions(const std::string& path);
// The same from text already in memory (the fuzz target's entry).
void ReadInstrumentDefinitionsText(std::string_view text);
// Writes every list and instrument that belongs in a file. The old file stays unless the whole new
// one was written; false on any failure.
bool WriteInstrumentDefinitions(const std::string& path);
// The text WriteInstrumentDefinitions writes.
std::string FormatInstrumentDefinitions();

// Titles of the instrument sections, in file order; false when the file cannot be read.
bool ListFileInstruments(const std::string& path, std::vector<std::string>& names);
// Reads only the chosen instruments and the lists they name; the defaults stay.
bool ImportInstrumentDefinitions(const std::string& path, const std::vector<std::string>& names);
// Writes one instrument with the lists it uses into a file of its own.
bool ExportInstrumentDefinition(const std::string& path, std::string_view instrumentName);

// Applies one key line of an instrument section ("Patch[0]=General MIDI", "Control=Standard", ...).
void ParseInstrumentKey(std::string_view line, CInstrument* instrument);

// Pieces of the writer, appending to out.
void WriteSectionHeader(std::string& out, std::string_view section);
void WriteNameList(const CNameList* list, std::string& out);
void WriteInstrument(const CInstrument* instrument, std::string& out);
void WriteNameListArray(const CNameListArray& lists, std::string& out);
void WriteInstrumentsSection(std::string& out);
