// The rules every finished layout keeps, checked from outside: the fuzz target and the tests ask
// it after each rebuild.
#pragma once

#include <string>

class CStaffLayout;

// "" when the shown slots (and slot 0) keep the rules; otherwise the first rule broken: every
// voice fills its measure with groups of positive length in 32nds or whole triplets of 48ths,
// chords list their notes by ascending step, and every note names an event of a clip.
std::string CheckStaffLayout(const CStaffLayout& layout);
