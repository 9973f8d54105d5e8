// Note names of the panels' pitch fields. The spelling tables are the program's own (CPitchStr);
// what the panels add is the octave numbering by the base octave the host reported when the
// first panel was made, and the key-signature names of their own string range.
#pragma once

#include <cstdint>

// 1 with letter, accidental (blank when natural) and octave written; 128..139 write "?" for the
// octave; any other pitch outside 0..127 writes "???" and answers 0. spelling 0 spells by key.
int PanelPitchToName(int pitch, int key, char* text, int spelling = 0);
// The pitch 0..127, the pitch class | 0x80 for "?" when allowed, or -1. spelling, when given,
// receives the spelling code of the name read.
int PanelNameToPitch(const char* text, bool allowNoOctave, int key, int* spelling = nullptr);
uint16_t PanelPitchToDiatonic(int pitch, int key, int spelling = 0);
int PanelDiatonicToPitch(uint16_t diatonic, int key, int* spelling = nullptr);
// "7 Flats (C-Flat)" .. "7 Sharps (C-Sharp)" for keys -7..7; false and an empty text otherwise.
bool GetPanelKeySigName(int key, char* text, int size);

// Room a pitch text needs.
constexpr int kPanelPitchTextSize = 16;
