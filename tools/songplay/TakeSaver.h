// Saves what a recording kept: a song of the recorded takes alone, with the tempo map, timebase
// and system-exclusive banks of the song recorded into, as a project file or (by extension
// ".mid", ".midi", ".smf") a Standard MIDI File of format 1. Written to a temporary file and renamed.
#pragma once

#include <string>
#include <vector>

class CSeq;
class CStream;

bool SaveTakes(const CSeq& song, const std::vector<CStream*>& takes, const std::string& path, std::string* why);
