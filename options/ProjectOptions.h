// The Project Options sheet: Metronome, MIDI Input, MIDI Out and Clock of one song. OK writes the
// pages into the song in a fixed order without marking it modified; Cancel changes nothing.
#pragma once

class CTunemillDoc;
class QWidget;

// Remembers the page active at closing when opened at the remembered page (startPage -1).
// Answers the sheet's result (IDOK or IDCANCEL).
int RunProjectOptions(CTunemillDoc& doc, int startPage, QWidget* parent);
// The page the next opening from the menu starts at (0 at start).
int GetProjectOptionsPage();

