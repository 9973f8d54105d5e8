/*
 * Turns a palette command into a newly made object that the caller owns, and a note value exponent
 * back into its command. Both mappings use the same order, so Create(NoteCommand(2)) gives a
 * quarter-note object whose GetNoteValue is 2 again.
 */
#include "views/staff/StaffPalette.h"

std::unique_ptr<CStaffPaletteButton> CStaffPaletteButton::Create(int command)
{
    switch (command) {
    case ID_STAFF_WHOLE_NOTE: return std::make_unique<CStaffPaletteButtonWhole>();
    case ID_STAFF_HALF_NOTE: return std::make_unique<CStaffPaletteButtonHalf>();
    case ID_STAFF_QUARTER_NOTE: return std::make_unique<CStaffPaletteButtonQuarter>();
    case ID_STAFF_EIGHTH_NOTE: return std::make_unique<CStaffPaletteButtonEighth>();
    case ID_STAFF_SIXTEENTH_NOTE: return std::make_unique<CStaffPaletteButtonSixteenth>();
    case ID_STAFF_THIRTY_SECOND_NOTE: return std::make_unique<CStaffPaletteButtonThirtySecond>();
    case ID_STAFF_LYRIC: return std::make_unique<CStaffPaletteButtonLyric>();
    case ID_STAFF_CHORD: return std::make_unique<CStaffPaletteButtonChord>();
    case ID_STAFF_EXPRESSION: return std::make_unique<CStaffPaletteButtonDynamic>();
    case ID_STAFF_HAIRPIN: return std::make_unique<CStaffPaletteButtonHairpin>();
    case ID_STAFF_PEDAL: return std::make_unique<CStaffPaletteButtonPedal>();
    default: return nullptr;
    }
}

int CStaffPaletteButton::NoteCommand(int noteValue)
{
    static const int commands[] = {ID_STAFF_WHOLE_NOTE,     ID_STAFF_HALF_NOTE,      ID_STAFF_QUARTER_NOTE,
                                   ID_STAFF_EIGHTH_NOTE,    ID_STAFF_SIXTEENTH_NOTE, ID_STAFF_THIRTY_SECOND_NOTE};
    // The range check keeps the index inside the table. The -1 that lyrics, chords and the other
    // symbols report as their note value comes out as 0 instead of reading before the array.
    return noteValue >= 0 && noteValue <= 5 ? commands[noteValue] : 0;
}
