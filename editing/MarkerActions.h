// Announcing a change of the song's markers (hint 0).
#pragma once

#include <cstdint>

class CSeq;
class CView;

void AnnounceMarkerChange(CSeq* song, CView* sender, intptr_t arg);
