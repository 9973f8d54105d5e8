// songcmd's options that run a KSP program on the document: --ksp FILE and --ksp-text TEXT.
#pragma once

#include <string>

class CTunemillDoc;

// Runs the option when it is one of those (handled true): the result text goes to standard
// output, reports, warnings, boxes and status texts to standard error; false when the program
// raised an error or the reader warned.
bool RunKspOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled);
