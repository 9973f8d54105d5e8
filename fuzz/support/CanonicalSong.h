// The comparison form of a song for the round-trip checks: songdump's JSON document plus what a
// song file carries beyond it (song texts, system-exclusive banks, SMPTE offset, the media-player
// mark, bank-select methods).
#pragma once

#include <string>

class CSeq;

std::string CanonicalSong(CSeq& song);
