// The one report of the audio engine's last error: what a failed engine call of a command shows.
#pragma once

#include <cstdint>
#include <string>

// "Out of memory.": what the audio commands show for a shortage of their own.
inline constexpr int IDS_AUD_OUT_OF_MEMORY = 17146;

// The text for a last error (status, its code and result word); empty when nothing is shown
// (none, or a cancel by the user).
std::string AudioEngineErrorText(int status, uint32_t code, int32_t result);
// Shows the engine's last error as a warning; always false, so that a caller's failure path can
// return it.
bool ReportAudioEngineError();
