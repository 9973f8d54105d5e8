// A chord symbol drawn: its guitar grid (strings, frets, dots, open and muted marks, barres, the
// fret label) and its name with real flat and sharp signs from the notation font.
#pragma once

class CEvent;
class CNotationDC;

// The grid's centre at x, its lowest fret line at y, strings S and frets F apart; only the name
// without strings or with showGrid false. highlights (six flags, or null) mark sounding strings.
void DrawChordGrid(CNotationDC& dc, const CEvent& chord, int x, int y, int S, int F, bool showGrid,
                   const bool* highlights = nullptr);
// The name up to its first '[' without outer blanks, centred on x with its bottom at y when it
// holds a 'b' or '#' (those drawn raised from the notation font), else in the current alignment.
void DrawChordName(CNotationDC& dc, int x, int y, const char* name);
