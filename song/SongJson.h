// The canonical JSON form of a song (docs/songdump.md): what songdump prints and what tests
// compare to see that two songs are the same.
#pragma once

#include <string>

class CSeq;

// The whole song with the load status it came with; without emptyClips, clips that hold no
// events are left out.
std::string SongToJson(CSeq& song, int status, bool emptyClips = true);

// The effect chains a project file holds, as its loaded song keeps them when no effect host reads
// them: {"loops": [[bus, [names]]...], "inserts": [[track, [names]]...], "outputs": [[output,
// [names]]...]}, each chain's effects by name in chain order. False when the chunks are damaged.
bool FxChainsToJson(CSeq& song, std::string& out);
