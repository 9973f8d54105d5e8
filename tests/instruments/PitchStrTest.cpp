// Pitch texts both ways, the spelling tables of every key and explicit spelling, diatonic steps
// and key-signature names.
#include "instruments/PitchStr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Sp = IDiatonicString::EnharmonicSpelling;

std::string Name(const CPitchStr& ps, int pitch, int key, Sp spelling = IDiatonicString::spellByKey)
{
    char text[CPitchStr::TextSize];
    ps.PitchToString(pitch, key, text, spelling);
    return text;
}

// Cells as the tables write them: "bb" double flat, "_" natural.
std::string Cell(const std::string& cell)
{
    // What follows the letter picks the one accidental character the real texts use: "Dbb" becomes
    // D", "C_" becomes "C " with a space, and "Fx" or "F#" pass through as they are. The result
    // has two characters, so it compares directly with the first two of a pitch text.
    std::string acc = cell.substr(1);
    char c = acc == "bb" ? '"' : acc == "b" ? 'b' : acc == "_" ? ' ' : acc[0];
    return std::string{cell[0], c};
}

std::vector<std::string> Cells(const char* row)
{
    // Reading by whitespace lets the tables pad their columns with extra blanks.
    std::istringstream in(row);
    std::vector<std::string> out;
    for (std::string c; in >> c;)
        out.push_back(Cell(c));
    return out;
}

} // namespace

TEST(PitchStr, EveryKeyRowSpellsEveryPitchClassInEveryOctaveAndReadsBack)
{
    // Row key + 7 belongs to the key, so row 0 has seven flats, row 7 none and row 14 seven
    // sharps. The column is the pitch class, pitch % 12, counted from C.
    const char* rows[15] = {
        "Dbb Db Ebb Eb Fb F_ Gb G_ Ab Bbb Bb Cb", "C_ Db D_ Eb Fb F_ Gb Abb Ab Bbb Bb Cb",
        "C_ Db Ebb Eb Fb F_ Gb G_ Ab A_ Bb Cb",   "C_ Db D_ Eb E_ F_ Gb G_ Ab Bbb Bb Cb",
        "C_ Db D_ Eb Fb F_ Gb G_ Ab A_ Bb B_",    "C_ Db D_ Eb E_ F_ F# G_ Ab A_ Bb Cb",
        "C_ C# D_ Eb E_ F_ Gb G_ Ab A_ Bb B_",    "C_ Db D_ Eb E_ F_ F# G_ G# A_ Bb B_",
        "C_ C# D_ D# E_ F_ F# G_ Ab A_ Bb B_",    "C_ C# D_ Eb E_ F_ F# G_ G# A_ A# B_",
        "C_ C# D_ D# E_ E# F# G_ G# A_ Bb B_",    "B# C# D_ D# E_ F_ F# G_ G# A_ A# B_",
        "C_ C# D_ D# E_ E# F# Fx G# A_ A# B_",    "B# C# Cx D# E_ E# F# G_ G# A_ A# B_",
        "B# C# D_ D# E_ E# F# Fx G# Gx A# B_",
    };
    CPitchStr ps;
    for (int key = -7; key <= 7; ++key) {
        std::vector<std::string> cells = Cells(rows[key + 7]);
        // Must stop the test: a short row would make cells[pitch % 12] read past the end.
        ASSERT_EQ(cells.size(), 12u);
        for (int pitch = 0; pitch < 128; ++pitch) {
            std::string text = Name(ps, pitch, key);
            SCOPED_TRACE("key " + std::to_string(key) + " pitch " + std::to_string(pitch) + " '" + text + "'");
            EXPECT_EQ(text.substr(0, 2), cells[pitch % 12]);
            // Starts from a value other than the expected one, so the check below shows that
            // StringToPitch really wrote spellByKey.
            Sp spelling = IDiatonicString::spellCommon;
            EXPECT_EQ(ps.StringToPitch(text.c_str(), false, key, &spelling), pitch);
            EXPECT_EQ(spelling, IDiatonicString::spellByKey);
        }
        // Any-octave pitches spell by the same row and end with "?".
        for (int pc = 0; pc < 12; ++pc)
            EXPECT_EQ(Name(ps, 128 + pc, key), cells[pc] + "?");
    }
}

TEST(PitchStr, ExplicitSpellingsWinOverTheKeyAndReadBack)
{
    // Row s - 1 holds spelling value s. The first row uses only sharps and double sharps, the last
    // only flats and double flats, so each pitch class is forced away from its plain name there.
    const char* rows[3] = {
        "B# Bx Cx D# Dx E# Ex Fx G# Gx A# Ax",
        "C_ C# D_ Eb E_ F_ F# G_ G# A_ Bb B_",
        "Dbb Db Ebb Fbb Fb Gbb Gb Abb Ab Bbb Cbb Cb",
    };
    CPitchStr ps;
    for (int s = 1; s <= 3; ++s) {
        std::vector<std::string> cells = Cells(rows[s - 1]);
        // Both extremes and the middle of the key range must give the same cells, since an
        // explicit spelling ignores the key.
        for (int key : {-7, 0, 7}) {
            for (int pitch = 0; pitch < 128; ++pitch) {
                std::string text = Name(ps, pitch, key, static_cast<Sp>(s));
                SCOPED_TRACE("spelling " + std::to_string(s) + " pitch " + std::to_string(pitch) + " '" + text + "'");
                EXPECT_EQ(text.substr(0, 2), cells[pitch % 12]);
                // The spelling read back need not equal s: "C 5" written with spelling 2 reads
                // back as spellByKey in key 0, because the key spells it the same way. That is why
                // the check compares the text written again and not the enum value.
                Sp spelling{};
                EXPECT_EQ(ps.StringToPitch(text.c_str(), false, key, &spelling), pitch);
                // The spelling read back names the same text again.
                EXPECT_EQ(Name(ps, pitch, key, spelling), text);
            }
        }
    }
}

TEST(PitchStr, OctaveNumbersFollowTheWrittenLetter)
{
    CPitchStr ps;
    struct Case { int pitch; int key; Sp spelling; const char* text; };
    // The octave belongs to the letter as written, not to pitch / 12. Pitch 60 is "C 5", but as B
    // sharp it is written from the B below and becomes "B#4"; pitch 59 as C flat belongs to the C
    // above and becomes "Cb5". Pitch 0 as B sharp even drops to octave -1.
    const Case cases[] = {
        {60, 0, IDiatonicString::spellByKey, "C 5"},
        {0, 0, IDiatonicString::spellByKey, "C 0"},
        {127, 0, IDiatonicString::spellByKey, "G 10"},
        {60, 0, IDiatonicString::spellSharps, "B#4"},
        {59, -7, IDiatonicString::spellByKey, "Cb5"},
        {60, 0, IDiatonicString::spellFlats, "D\"5"},
        {0, 0, IDiatonicString::spellSharps, "B#-1"},
        {133, 0, IDiatonicString::spellByKey, "F ?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(ps, c.pitch, c.key, c.spelling), c.text) << c.pitch;

    char text[CPitchStr::TextSize];
    EXPECT_EQ(ps.PitchToString(140, 0, text), 0);
    EXPECT_STREQ(text, "???");
    EXPECT_EQ(ps.PitchToString(-1, 0, text), 0);
    EXPECT_STREQ(text, "???");
    EXPECT_EQ(ps.PitchToString(139, 0, text), 1);
}

TEST(PitchStr, ReadsTextsAndRefusesWhatIsNoPitch)
{
    CPitchStr ps;
    struct Case { const char* text; bool anyOctave; int pitch; int spelling; };
    // A pitch of -1 means the text is refused, and a spelling of -1 means it is not checked.
    // "G#10" would be 128 and "C -1" would be -12, both out of range. With "?" the pitch class
    // wraps inside 128 to 139: "B#?" gives 128 and "Cb?" gives 139. Text after a complete pitch is
    // ignored.
    const Case cases[] = {
        {"C 5", false, 60, 0},   {"c5", false, 60, 0},    {"  C#5", false, 61, 2}, {"Db5", false, 61, 0},
        {"G 10", false, 127, 0}, {"G#10", false, -1, -1}, {"C -1", false, -1, -1}, {"H 4", false, -1, -1},
        {"F#?", true, 134, -1},  {"B#?", true, 128, -1},  {"Cb?", true, 139, -1},  {"F#?", false, -1, -1},
        {"C", false, -1, -1},    {"", false, -1, -1},     {"C 99999999999999999", false, -1, -1},
        {"CX5", false, 62, -1},  {"C 5 tail", false, 60, -1},
    };
    for (const Case& c : cases) {
        // Starting from 9, a spelling that was never written cannot pass for the expected 0 or 2.
        Sp spelling = static_cast<Sp>(9);
        EXPECT_EQ(ps.StringToPitch(c.text, c.anyOctave, 0, &spelling), c.pitch) << c.text;
        if (c.spelling >= 0) {
            EXPECT_EQ(spelling, c.spelling) << c.text;
        }
    }
    EXPECT_EQ(ps.StringToPitch(nullptr, false, 0), -1);
}

TEST(PitchStr, BaseOctaveMovesTheNumbersBothWays)
{
    CPitchStr ps;
    // The base is added to the octave number: with -1, pitch 60 is 60 / 12 - 1 = 4.
    ps.SetBaseOctave(-1);
    EXPECT_EQ(Name(ps, 0, 0), "C -1");
    EXPECT_EQ(ps.StringToPitch("C -1", false, 0), 0);
    EXPECT_EQ(Name(ps, 60, 0), "C 4");
    CPitchStr copy(ps);
    EXPECT_EQ(copy.GetBaseOctave(), -1);
    CPitchStr assigned;
    assigned = ps;
    EXPECT_EQ(assigned.GetBaseOctave(), -1);
    // An absurd setting still writes a bounded text.
    ps.SetBaseOctave(-2147483647 - 1);
    // The lowest int gives the longest octave number; size() must stay below TextSize to leave
    // room for the terminator.
    EXPECT_LT(Name(ps, 0, 0).size(), static_cast<size_t>(CPitchStr::TextSize));
}

TEST(PitchStr, DiatonicStepsCarryTheImpliedAccidental)
{
    struct Case { int pitch; int key; uint16_t note; };
    // The low byte is the step, seven per octave plus the letter: F in octave 5 is 5 * 7 + 3 = 38.
    // The high byte is the accidental, with 0x80 added when the key already implies it. F sharp is
    // therefore marked as implied in key 1 but not in key 0, while F natural in key 1 carries an
    // unmarked space.
    const Case cases[] = {
        {66, 1, static_cast<uint16_t>(((0x80 | '#') << 8) | 38)},
        {66, 0, static_cast<uint16_t>(('#' << 8) | 38)},
        {65, 1, static_cast<uint16_t>((' ' << 8) | 38)},
        {60, 0, static_cast<uint16_t>(((0x80 | ' ') << 8) | 35)},
        {70, -1, static_cast<uint16_t>(((0x80 | 'b') << 8) | 41)},
        {71, -1, static_cast<uint16_t>((' ' << 8) | 41)},
        {62, 6, static_cast<uint16_t>(('x' << 8) | 35)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPitchStr::PitchToDiatonic(c.pitch, c.key), c.note) << c.pitch << " in " << c.key;
    EXPECT_EQ(CPitchStr::PitchToDiatonic(128, 0), 0xFFFF);
    EXPECT_EQ(CPitchStr::PitchToDiatonic(-1, 0), 0xFFFF);

    uint16_t implied = ((0x80 | '#') << 8) | 38;
    Sp spelling = IDiatonicString::spellCommon;
    // With 0x80 set, the key decides the accidental and the stored '#' does not: step 38 is F
    // sharp, 66, in key 1 but plain F, 65, in key 0.
    EXPECT_EQ(CPitchStr::DiatonicToPitch(implied, 1, &spelling), 66);
    EXPECT_EQ(spelling, IDiatonicString::spellByKey);
    EXPECT_EQ(CPitchStr::DiatonicToPitch(implied, 0), 65);

    // Every pitch of every key and spelling comes back from its diatonic note.
    for (int key = -7; key <= 7; ++key)
        for (int s = 0; s <= 3; ++s)
            for (int pitch = 0; pitch < 128; ++pitch) {
                // The spelling is not passed back, so the note alone must carry enough to recover
                // the pitch. This includes pitch 0 written as B sharp, whose letter lies below
                // step 0.
                uint16_t note = CPitchStr::PitchToDiatonic(pitch, key, static_cast<Sp>(s));
                EXPECT_EQ(CPitchStr::DiatonicToPitch(note, key), pitch) << pitch << " key " << key << " sp " << s;
            }
}

TEST(PitchStr, KeySignatureOffsetsAndNames)
{
    struct Case { int key; int semitones; int result; };
    // The results follow key - 7 * semitones, brought back by twelves: {0, 7} gives -49 + 48 = -1,
    // and {-7, -13} gives -7 + 91 = 84, which is 0. Whole octaves leave the key as it was.
    const Case cases[] = {{0, 1, 5}, {0, 7, -1}, {2, -12, 2}, {3, 24, 3}, {0, -1, -5}, {-7, -13, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CPitchStr::KeysigOfs(c.key, c.semitones), c.result) << c.key << "+" << c.semitones;

    // Filled beforehand so that the empty text after a refused key is seen to be written by the
    // call.
    char text[64] = "junk";
    EXPECT_FALSE(CPitchStr::GetKeySigName(-8, text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(CPitchStr::GetKeySigName(0, text, sizeof text));
    EXPECT_STREQ(text, "C");
    EXPECT_TRUE(CPitchStr::GetKeySigName(-7, text, sizeof text));
    EXPECT_STREQ(text, "7 Flats (C-Flat)");
    EXPECT_TRUE(CPitchStr::GetKeySigName(6, text, sizeof text));
    EXPECT_STREQ(text, "6 Sharps (F-Sharp)");
    // A short buffer gets as much as fits, terminated.
    char small[4];
    // Cutting the name short still counts as success: four bytes hold "7 S" and the terminator.
    EXPECT_TRUE(CPitchStr::GetKeySigName(7, small, sizeof small));
    EXPECT_STREQ(small, "7 S");
}
