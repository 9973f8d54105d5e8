// The canonical JSON form of a song (docs/songdump.md): what songdump prints and what tests
// compare to see that two songs are the same.
#pragma once

#include <string>

class CSeq;

// The whole song with the load status it came with; without emptyClips, clips that hold no
// events are left out.
std::string SongToJson(CSeq& song, int status, bool emptyClips = true);
