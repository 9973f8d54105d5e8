// What the notation asks of a chord symbol's guitar grid.
#pragma once

class CEvent;

// A chord event with at least one string.
bool ChordHasGrid(const CEvent& chord);
// The fret the grid is drawn from: with a as the lowest and b the highest fret of the strings
// played with a finger (1 or more), 0 when b < 5 (or no string has a finger), else a - 1.
int ChordBaseFret(const CEvent& chord);
