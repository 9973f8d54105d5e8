// Where KSP programs start from: a program file run by name or through the Open dialog (Run KSP,
// key bindings), a text evaluated with a result buffer (the panels' host), and the settings read
// once at start-up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CTunemillDoc;

inline constexpr int kKspFileTooLargeText = 16587;
inline constexpr int kKspFileFilterText = 16701;     // "KSP^*.KSP"
inline constexpr int kKspFileExtensionText = 16721;  // "KSP"

// Runs the text on the document as KspRun does, under the host's wait cursor; out (may be null)
// is emptied first and takes at most outLength - 2 characters. Answers 1 when it ran (also after
// an error), 0 when another run was active.
int KspEvaluate(CTunemillDoc* document, const char* text, char* out, size_t outLength, const char* hostName,
                int* hostValue);
// Runs a program file. A name with "/" is a path; any other is looked for in the KSP folder. A
// name (or a path's last part) beginning with "." runs "AUTOEXEC.KSP" there instead, and says
// nothing when that file is missing. Without a name the host's Open dialog asks. The file's
// folder becomes the KSP folder's current path; its text is read as code page 437. Answers
// KspEvaluate's result, or 0 when nothing ran (every failure but the quiet one has a warning).
int KspRunFile(CTunemillDoc* document, const std::string& name);
// Sorts the built-in table and reads "MaxEvalStack", "HeapInitSize" and "KspSendMIDIRaw" of the
// settings section "KSP View" through the reader (key, default), each clamped.
void KspLoadSettings(const std::function<int(const char* key, int defaultValue)>& readInt);
