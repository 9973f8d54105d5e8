// Announcing a change of one clip's events to the views of the song's document: hint 13 once for
// each track holding a clip that shares the clip's storage, in ascending order.
#pragma once

class CStream;
class CView;

void AnnounceEventChange(CStream* clip, CView* sender);
