// songcmd's effect plug-in options: --midi-effect and --audio-effect run a plug-in on the selection.
#pragma once

#include <string>

class CTunemillDoc;

// handled is false when the option is not one of these.
bool RunEffectOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled);
