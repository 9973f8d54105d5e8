// Reads a Standard MIDI File into a song for the player: one track per file track, notes paired
// into durations, tempo and meter changes into the maps. Enough for checking playback from outside.
#pragma once

#include <string>

class CSeq;

// False, with the reason in *why, when the file cannot be read or is not a MIDI file.
bool ImportSmf(CSeq* song, const std::string& path, std::string* why);
