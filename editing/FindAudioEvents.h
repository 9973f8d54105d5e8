// Whether a selection holds audio to process: a selected audio event that overlaps the selection's
// sample range (one that only touches it does not count). The audio commands are enabled by it.
#pragma once

class CSelection;

// With count, every such event is counted; without, the walk stops at the first.
bool FindAudioEvents(CSelection* selection, int* count = nullptr);
