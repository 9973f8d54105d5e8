// What the staff view's draw tool puts into the song: a palette object stands for the chosen
// note value or symbol. The objects hold no state; the view keeps one and replaces it at every
// palette command. The commands' arithmetic (length, dot, triplet, duration) lives with the view
// (StaffViewPalette.cpp).
#pragma once

#include "resources/CommandIds.h"
#include "song/Event.h"

#include <memory>

class CStaffPaletteButton {
public:
    virtual ~CStaffPaletteButton() = default;
    // The event kind the draw tool inserts (CEvent::Type).
    virtual int GetEventKind() const = 0;
    // The note value as an exponent of two: 0 whole .. 5 thirty-second; -1 no note.
    virtual int GetNoteValue() const { return -1; }
    // The palette command this object stands for (its button shows pressed).
    virtual int GetCommand() const = 0;

    // The object of a palette command (a note value or a symbol), null for any other command.
    static std::unique_ptr<CStaffPaletteButton> Create(int command);
    // The note value command of an exponent (0 whole .. 5 thirty-second).
    static int NoteCommand(int noteValue);
};

template <int Command, int Kind, int NoteValue>
class CStaffPaletteButtonOf final : public CStaffPaletteButton {
public:
    int GetEventKind() const override { return Kind; }
    int GetNoteValue() const override { return NoteValue; }
    int GetCommand() const override { return Command; }
};

using CStaffPaletteButtonWhole = CStaffPaletteButtonOf<ID_STAFF_WHOLE_NOTE, CEvent::Note, 0>;
using CStaffPaletteButtonHalf = CStaffPaletteButtonOf<ID_STAFF_HALF_NOTE, CEvent::Note, 1>;
using CStaffPaletteButtonQuarter = CStaffPaletteButtonOf<ID_STAFF_QUARTER_NOTE, CEvent::Note, 2>;
using CStaffPaletteButtonEighth = CStaffPaletteButtonOf<ID_STAFF_EIGHTH_NOTE, CEvent::Note, 3>;
using CStaffPaletteButtonSixteenth = CStaffPaletteButtonOf<ID_STAFF_SIXTEENTH_NOTE, CEvent::Note, 4>;
using CStaffPaletteButtonThirtySecond = CStaffPaletteButtonOf<ID_STAFF_THIRTY_SECOND_NOTE, CEvent::Note, 5>;
using CStaffPaletteButtonLyric = CStaffPaletteButtonOf<ID_STAFF_LYRIC, CEvent::Lyric, -1>;
using CStaffPaletteButtonChord = CStaffPaletteButtonOf<ID_STAFF_CHORD, CEvent::Chord, -1>;
using CStaffPaletteButtonDynamic = CStaffPaletteButtonOf<ID_STAFF_EXPRESSION, CEvent::Expression, -1>;
using CStaffPaletteButtonHairpin = CStaffPaletteButtonOf<ID_STAFF_HAIRPIN, CEvent::Hairpin, -1>;
using CStaffPaletteButtonPedal = CStaffPaletteButtonOf<ID_STAFF_PEDAL, CEvent::Control, -1>;
