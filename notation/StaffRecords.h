// The records of a staff notation layout: staves, measure slots, voices, groups, notes and symbol
// references. Painting, hit testing, the staff tools and printing only read them; CStaffLayout
// fills them.
#pragma once

#include <cstdint>

class CStream;

inline constexpr int MaxStaffTracks = 24;
inline constexpr int MaxStaves = 24;
inline constexpr int SlotCount = 32;
// The diatonic step of middle C (MIDI 60); step 0 is C of MIDI octave -1.
inline constexpr int MiddleCStep = 35;
// Steps a note may have: seven per octave over the MIDI range (and the table MarkAccidentals keeps).
inline constexpr int StepCount = 77;

// Clef codes: the step of the top line above middle C, or a percussion kind.
enum ClefCode : int {
    ClefTreble = 10,
    ClefBass = -2,
    ClefAlto = 4,
    ClefTenor = 2,
    ClefOctaveTreble = 3,
    ClefPercussionStaff = 127,
    ClefPercussionLine = 126,
    ClefAutomatic = -127,
};
inline bool IsPercussionClef(int clef) { return clef == ClefPercussionStaff || clef == ClefPercussionLine; }

// NoteItem flags.
enum : uint8_t {
    HeadPlacementMask = 0x07, // 1 stays beside a displaced neighbour, 2 displaced
    TiedToNext = 0x08,
    TiedFromPrevious = 0x10,
};
// Accidental bit: the accidental is implied (key signature or earlier in the measure) and not drawn.
inline constexpr uint8_t AccidentalHidden = 0x80;
// Percussion bits of a NoteItem.
enum : uint8_t {
    PercHeadMask = 0x07,
    PercMarkShift = 3,
    PercMarkMask = 0x38,
    PercCircled = 0x40,
    PercParenthesized = 0x80,
};

struct NoteItem {
    NoteItem* next;
    uint8_t step;       // ascending along the list
    uint8_t accidental; // ' ', '#', 'b', '"' (double flat), 'x'; bit 7: not drawn
    CStream* clip;      // the note's event; every piece of a split note keeps it
    int32_t event;
    uint8_t percussion;
    uint8_t flags;
    int8_t channel;     // the event's MIDI channel, kept for voice separation
};

// A time segment of a voice. Length in ticks while unit is 0 (collecting), else in 32nds or 48ths.
// Lengths are 32-bit here so that long measures at high timebases never wrap.
struct NoteGroup {
    NoteGroup* next;
    int32_t length;
    uint8_t unit;       // 0 ticks, 32 or 48
    NoteItem* notes;    // none: a rest
    NoteGroup* sharedRest; // another voice's rest that stands for this one (then not drawn)
    uint8_t restOverlap;
    int8_t restIndex;
};

struct VoiceNode {
    VoiceNode* next;
    NoteGroup* groups;
    int32_t channel;
};

struct SymbolRef {
    SymbolRef* next;
    CStream* clip;
    int32_t event;
    int32_t offset; // ticks from the measure's start
};

// A clip and event index of a text carried in from before the first shown measure.
struct CarriedText {
    CStream* clip = nullptr;
    int32_t event = -1;
    bool hyphen = false;
};

struct StaffTrackEntry {
    int16_t track = 0;
    int8_t firstStaff = 0;
    uint8_t splitPitch = 0; // 0: one staff; else notes below it go to the second staff
};

struct StaffInfo {
    int32_t y = 0;
    int8_t topLineStep = 0;
    int8_t clef = ClefTreble;
    int32_t topExtent = 0;
    int32_t bottomExtent = 0;
    CarriedText carriedLyric;
    CarriedText carriedExpression;
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
};

// MeasureSlot flags.
enum : uint8_t {
    SlotTimeSigShown = 0x01,
    SlotCompound = 0x02,
    SlotKeySigCountShift = 2,
    SlotKeySigCountMask = 0x1C,
};
// Key-signature display byte: bits 0..2 symbols, bit 3 naturals that cancel flats.
inline constexpr uint8_t KeyDisplayCountMask = 0x07;
inline constexpr uint8_t KeyDisplayCancelsFlats = 0x08;

struct MeasureSlot {
    VoiceNode* voices[MaxStaves];
    SymbolRef* symbols[MaxStaves];
    int32_t xOrigin;
    int32_t leadIn;
    int32_t pixelsPerWhole;
    uint8_t beats;
    uint8_t beatLength; // 32nds; 0 for beat values of 1/64 and shorter, which the layout leaves empty
    uint8_t flags;
    int8_t keySig[MaxStaves];
    uint8_t keyDisplay[MaxStaves];
    // Kept with the slot for readers: the measure number and its first tick.
    int32_t measure;
    int32_t startTick;

    int Length32() const { return beats * beatLength; }
};
