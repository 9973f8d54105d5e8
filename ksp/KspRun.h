// One run of a KSP program on a song document: at most three top-level forms (the first, the
// forEachEvent body, the last), one run at a time, every error reported and the run's heap
// dropped whole at the end.
#pragma once

#include <cstddef>
#include <string>

class CKspSymbolTable;
class CTunemillDoc;

inline constexpr int kKspVersion = 60;
inline constexpr int kKspOutOfMemoryText = 17146;

// Runs the program. out (outLength bytes, may be null) receives the text of the first and the
// last form's results, or "#ERROR#" after an error; hostName (may be null) names a long variable
// that starts as *hostValue and is read back into it. Answers 0 when another run is active
// (nothing runs), 1 otherwise.
int KspRun(CTunemillDoc* document, const char* text, char* out, size_t outLength, const char* hostName,
           int* hostValue);
// The folder of the program file the next runs come from ("" for a program given as text), where
// include reads relative names.
void KspSetProgramFolder(const std::string& folder);
// The folder part of a path ("" for none, "/" for a file at the root).
std::string KspFolderOf(const std::string& path);
// Whether a run is active.
bool KspGetRunning();
// The names every run starts with, then the host's variable.
void KspDefinePredefined(CKspSymbolTable& table, const char* hostName, int hostValue);
