// An effect plug-in run on a document's selection without its dialog (songcmd, scripts): the
// plug-in named by its class id or LV2 URI (audio) or its class id or menu name (MIDI), its
// controls set by symbol or name, then the edit as one undo step of the document.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CTunemillDoc;

using EffectSettings = std::vector<std::pair<std::string, std::string>>;

// Audio settings besides the controls: "mode" (0 in place, 1 stereo output tracks, 2 send submix),
// "return" (mode 2's return track, 0 to 254), "keep" (keep the original data, 0 or 1).
// False with the reason in error; nothing changes then.
bool RunScriptedEffect(CTunemillDoc& doc, bool audio, const std::string& plugIn, const EffectSettings& settings,
                       std::string& error);
