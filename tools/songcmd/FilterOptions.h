// songcmd's options for the event filter, search, select by time and the groove folder.
#pragma once

#include <string>

class CTunemillDoc;

// Runs one of those options; false when the option is not one of them (handled stays false) or
// when it failed (handled true, message printed).
bool RunFilterOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled);
