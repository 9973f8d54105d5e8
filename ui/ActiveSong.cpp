// The active song pointer.
#include "ui/ActiveSong.h"

namespace {
CSeq* g_activeSong = nullptr;
}

CSeq* GetActiveSong() { return g_activeSong; }
void SetActiveSong(CSeq* song) { g_activeSong = song; }
