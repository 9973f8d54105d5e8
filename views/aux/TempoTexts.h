// The texts of the tempo view: a time as the user shows times, a tempo as "%d.%02d", and the list's
// row of a tempo change (time, tab, tempo).
#pragma once

#include <string>

class CSeq;
struct TempoEntry;

std::string TempoTimeText(CSeq* song, int tick);
std::string TempoValueText(int tempo);
std::string TempoRowText(CSeq* song, const TempoEntry& entry);
