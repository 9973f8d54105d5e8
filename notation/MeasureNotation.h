// The writable values of one measure of one staff: durations on the display grid in 32nds,
// triplets in 48ths, voices packed, notes filled to the beat, groups split into values that can
// be written at their place in the measure, and the accidentals decided.
#pragma once

struct NoteGroup;

// The length of the first writable piece of a group of length n at position p (both in the
// group's unit) in a measure of beats B of length L, compound or not, for a note or a rest.
int NotatableLength(int p, int n, int beats, bool compound, int beatLength, bool isNote);

// Moves every note of from into into's list, keeping ascending steps; from is left without notes.
void MergeNoteLists(NoteGroup* from, NoteGroup* into);
