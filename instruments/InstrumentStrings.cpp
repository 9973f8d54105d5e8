// String-table access for the instrument library.
#include "instruments/InstrumentStrings.h"

#include <utility>

// Returns fixed texts for numeric ids by searching a small constant table from start to end.
const char* GetInstrumentString(int id)
{
    // The pointers returned lead to string literals, which last as long as the program, so callers
    // must neither free nor change them.
    static const std::pair<int, const char*> texts[] = {
        {16480, "7 Flats (C-Flat)"}, {16481, "6 Flats (G-Flat)"}, {16482, "5 Flats (D-Flat)"},
        {16483, "4 Flats (A-Flat)"}, {16484, "3 Flats (E-Flat)"}, {16485, "2 Flats (B-Flat)"},
        {16486, "1 Flat (F)"},       {16487, "C"},                {16488, "1 Sharp (G)"},
        {16489, "2 Sharps (D)"},     {16490, "3 Sharps (A)"},     {16491, "4 Sharps (E)"},
        {16492, "5 Sharps (B)"},     {16493, "6 Sharps (F-Sharp)"}, {16494, "7 Sharps (C-Sharp)"},
    };
    for (const auto& t : texts)
        if (t.first == id)
            return t.second;
    return "";
}
