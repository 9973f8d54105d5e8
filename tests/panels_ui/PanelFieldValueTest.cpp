// The panels' value fields and note names without a window: every pitch in every key against the
// spelling rows as written out here, the kinds' reading, showing and stepping as tables.
#include "panels/dialogs/FieldValue.h"
#include "panels/dialogs/PanelNoteNames.h"
#include "panels/model/PanelLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The spelling rows of keys -7..7, pitch classes C..B; "bb" a double flat, "x" a double sharp.
const char* const kRows[15][12] = {
    {"Dbb", "Db", "Ebb", "Eb", "Fb", "F", "Gb", "G", "Ab", "Bbb", "Bb", "Cb"},
    {"C", "Db", "D", "Eb", "Fb", "F", "Gb", "Abb", "Ab", "Bbb", "Bb", "Cb"},
    {"C", "Db", "Ebb", "Eb", "Fb", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"},
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "Bbb", "Bb", "Cb"},
    {"C", "Db", "D", "Eb", "Fb", "F", "Gb", "G", "Ab", "A", "Bb", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "Cb"},
    {"C", "C#", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"},
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "Bb", "B"},
    {"B#", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "C#", "D", "D#", "E", "E#", "F#", "Fx", "G#", "A", "A#", "B"},
    {"B#", "C#", "Cx", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"},
    {"B#", "C#", "D", "D#", "E", "E#", "F#", "Fx", "G#", "Gx", "A#", "B"},
};

// The name the rows give: letter, the accidental character ('"' double flat, blank natural),
// and the octave counted so that B# and Cb fall in the neighbouring octave.
std::string Expected(int pitch, int key, int base)
{
    // Keys run from -7 to 7 and the rows are indexed from 0, so key -7 reads row 0 and key 7 row
    // 14. The caller must stay in that range, since nothing checks it here.
    const std::string cell = kRows[key + 7][pitch % 12];
    std::string out(1, cell[0]);
    const std::string acc = cell.substr(1);
    // The code is the accidental's shift in semitones plus 2: 0 for a double flat, 2 for a
    // natural, 4 for a double sharp. The octave sum at the end relies on that offset.
    int code = 2;
    if (acc == "bb")
        out += '"', code = 0;
    else if (acc == "b")
        out += 'b', code = 1;
    else if (acc == "#")
        out += '#', code = 3;
    else if (acc == "x")
        out += 'x', code = 4;
    else
        out += ' ';
    // Taking the shift off the pitch gives the pitch of the bare letter, whose octave is the one
    // written. The 14 is the code's offset of 2 plus an extra 12 that keeps the dividend positive,
    // because integer division would round -1 / 12 to 0; the final - 1 takes that octave out
    // again. With base 0, pitch 0 as B# gives 11 / 12 - 1 = -1, and pitch 11 as Cb gives 24 / 12 -
    // 1 = 1.
    return out + std::to_string(base + (pitch - code + 14) / 12 - 1);
}

// Sets the octave number that pitch 0 carries for one scope. The destructor puts 0 back even when
// an ASSERT leaves the test early. The pitch rows of the value tables count from 0: C#5 is 5 * 12
// + 1 = 61 there, and a leftover -1 would make it 73.
struct BaseOctave {
    explicit BaseOctave(int octave) { SetPanelLibrarySettings(128, octave, 1); }
    ~BaseOctave() { SetPanelLibrarySettings(128, 0, 1); }
};

} // namespace

// Goes through 2 base octaves, 15 keys and 128 pitches. The ASSERTs stop at the first wrong name,
// so one bad row does not flood the log with follow-on failures.
TEST(PanelNoteNames, EveryPitchInEveryKeyFollowsItsRowAndReadsBack)
{
    for (int base : {-1, 0}) {
        BaseOctave octave(base);
        for (int key = -7; key <= 7; ++key)
            for (int pitch = 0; pitch < 128; ++pitch) {
                char text[kPanelPitchTextSize];
                ASSERT_EQ(PanelPitchToName(pitch, key, text), 1);
                const std::string expected = Expected(pitch, key, base);
                ASSERT_EQ(text, expected) << "pitch " << pitch << " key " << key << " base " << base;
                // A name the key spells reads back with the key's own spelling (0), except where
                // the octave it lands in is outside the note range.
                int spelling = -1;
                // The spelling starts at -1, a value the check below refuses, so a 0 shows that
                // the call really wrote it.
                const int back = PanelNameToPitch(text, false, key, &spelling);
                if (back >= 0) {
                    EXPECT_EQ(back, pitch) << text;
                    EXPECT_EQ(spelling, 0) << text;
                }
            }
    }
}

TEST(PanelNoteNames, TheSpecialCases)
{
    char text[kPanelPitchTextSize];
    {
        BaseOctave octave(0);
        // The blank after the letter holds the place of the accidental, so a natural is as wide as
        // a sharp or flat.
        PanelPitchToName(60, 0, text);
        EXPECT_STREQ(text, "C 5");
        PanelPitchToName(0, 0, text);
        EXPECT_STREQ(text, "C 0");
        // Key 7 writes pitch 0 as B# of the octave below; key -7 pitch 11 as Cb of the one above.
        PanelPitchToName(0, 7, text);
        EXPECT_STREQ(text, "B#-1");
        PanelPitchToName(11, -7, text);
        EXPECT_STREQ(text, "Cb1");
        // Values from 128 up name a pitch class without an octave: 130 is 128 + 2, hence D with a
        // question mark. The class must stay below 12, so 140, which is 128 + 12, returns 0 and
        // gives only question marks.
        EXPECT_EQ(PanelPitchToName(130, 0, text), 1);
        EXPECT_STREQ(text, "D ?");
        EXPECT_EQ(PanelPitchToName(140, 0, text), 0);
        EXPECT_STREQ(text, "???");
    }
    {
        BaseOctave octave(-1);
        PanelPitchToName(60, 0, text);
        EXPECT_STREQ(text, "C 4");
        // Lower case, a blank before the octave and leading blanks are all accepted. With the base
        // at -1, octave 4 starts at (4 + 1) * 12 = 60, so each form gives 61.
        for (const char* name : {"C#4", "c#4", "C# 4", "  C#4"})
            EXPECT_EQ(PanelNameToPitch(name, false, 0), 61) << name;
        // The question mark is read only when the second argument is true; the result is then the
        // pitch class with bit 0x80 set. Cb wraps to class 11 instead of going below 0.
        EXPECT_EQ(PanelNameToPitch("C#?", false, 0), -1);
        EXPECT_EQ(PanelNameToPitch("C#?", true, 0), 1 | 0x80);
        EXPECT_EQ(PanelNameToPitch("Cb?", true, 0), 11 | 0x80);
        // The last two names are well formed but out of range: G#9 would be (9 + 1) * 12 + 8 =
        // 128, one above the top pitch, and C-2 would be -12.
        for (const char* bad : {"H4", "", "C", "C#x", "G#9", "C-2"})
            EXPECT_EQ(PanelNameToPitch(bad, true, 0), -1) << bad;
    }
}

TEST(PanelNoteNames, KeySignatureNamesComeFromThePanelsStrings)
{
    char text[64];
    ASSERT_TRUE(GetPanelKeySigName(-7, text, sizeof text));
    EXPECT_STREQ(text, "7 Flats (C-Flat)");
    ASSERT_TRUE(GetPanelKeySigName(0, text, sizeof text));
    EXPECT_STREQ(text, "C");
    ASSERT_TRUE(GetPanelKeySigName(7, text, sizeof text));
    EXPECT_STREQ(text, "7 Sharps (C-Sharp)");
    // The buffer still holds the name of key 7 here, so the empty string checked next shows that a
    // refused key clears it.
    EXPECT_FALSE(GetPanelKeySigName(8, text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST(PanelFieldValue, ReadingTable)
{
    struct Case {
        int kind;
        const char* text;
        int lo, hi;
        bool ok;
        int32_t value;
    };
    // Hundredths are cut, not rounded: 12.345 gives 1234. Fractions count 64ths, so 1.50 is 96 and
    // 4.0 would be 256, above the limit of 255. A bank pair is high * 128 + low, so 2:44 is 300.
    // The long and pitch rows pass 0 for both limits and still accept other values, so lo and hi
    // do not bound those kinds.
    const Case cases[] = {
        {kFieldInt, "-5", 0, 32767, false, 0},
        {kFieldInt, " +17xyz", 0, 32767, true, 17},
        {kFieldInt, "", 0, 32767, false, 0},
        {kFieldInt, "abc", 0, 32767, false, 0},
        {kFieldInt, "99999999999", INT_MIN, INT_MAX, false, 0},
        {kFieldLong, "-2147483648", 0, 0, true, INT_MIN},
        {kFieldLong, "0", 0, 0, true, 0},
        {kFieldLong, "x", 0, 0, false, 0},
        {kFieldHundredths, "12.5", 0, 20000, true, 1250},
        {kFieldHundredths, "12.345", 0, 20000, true, 1234},
        {kFieldHundredths, "7", 0, 20000, true, 700},
        {kFieldHundredths, ".05", 0, 20000, true, 5},
        {kFieldHundredths, "-1.5", -1000, 1000, true, -150},
        {kFieldHundredths, "200.01", 0, 20000, false, 0},
        {kFieldFraction64, "1.50", 0, 255, true, 96},
        {kFieldFraction64, ".25", 0, 255, true, 16},
        {kFieldFraction64, "4.0", 0, 255, false, 0},
        {kFieldBank14, "2:44", -1, 16383, true, 300},
        {kFieldBank14, "2 44", -1, 16383, true, 300},
        {kFieldBank14, "44", -1, 16383, true, 44},
        {kFieldBank14, "128:0", -1, 16383, false, 0},
        {kFieldBank14, "-1", -1, 16383, true, -1},
        {kFieldBank14, "-1:0", -1, 16383, true, -1},
        {kFieldBank14, "-1", 0, 16383, false, 0},
        {kFieldHex, "7f", 0, 255, true, 0x7F},
        {kFieldHex, "1FF", 0, 255, false, 0},
        {kFieldHex, "zz", 0, 255, false, 0},
        {kFieldUnsigned, "65535", 0, 65535, true, 65535},
        {kFieldUnsigned, "65536", 0, 65535, false, 0},
        // C# is not key 0's own spelling of 61: the common row (2) spells it so.
        {kFieldPitch, "C#5", 0, 0, true, 61 | (2 << 8)},
        {kFieldPitch, "Db5", 0, 0, true, 61},
        {kFieldPitch, "H4", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -12345, so finding it afterwards shows that a refused text left the
        // caller's value alone.
        int32_t v = -12345;
        const bool ok = ParseFieldValue(c.text, c.kind, &v, c.lo, c.hi);
        EXPECT_EQ(ok, c.ok) << "kind " << c.kind << " '" << c.text << "'";
        EXPECT_EQ(v, c.ok ? c.value : -12345) << "kind " << c.kind << " '" << c.text << "' leaves the value on failure";
    }
}

TEST(PanelFieldValue, ShowingTable)
{
    struct Case {
        int kind;
        int32_t value;
        int lo;
        const char* text;
    };
    const Case cases[] = {
        {kFieldInt, -5, 0, "-5"},           {kFieldHundredths, 1250, 0, "12.50"},
        {kFieldHundredths, -150, 0, "-1.50"}, {kFieldFraction64, 96, 0, "1.50"},
        {kFieldBank14, 300, 0, "2:44"},     {kFieldBank14, -1, 0, "-1"},
        {kFieldHex, 0xAB, 0, "ab"},         {kFieldUnsigned, 65535, 0, "65535"},
        {kFieldTickOffset, 5, 0, "+5"},     {kFieldTickOffset, -5, 0, "-5"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(FormatFieldValue(c.value, c.kind, text, c.lo)) << c.kind;
        EXPECT_EQ(text, c.text) << "kind " << c.kind;
        // What is shown reads back as the value.
        int32_t back = 0;
        // The +5 row is only checked for its text; the negative offset makes the round trip too.
        if (c.kind != kFieldTickOffset || c.value < 0) {
            // A bank value of -1 needs a lower limit of -1 to be read back; the reading table
            // shows it refused when the limit is 0.
            const int lo = c.kind == kFieldBank14 ? -1 : INT_MIN;
            EXPECT_TRUE(ParseFieldValue(text.c_str(), c.kind, &back, lo, INT_MAX)) << text;
            EXPECT_EQ(back, c.value) << text;
        }
    }
    std::string text;
    for (int kind : {kFieldTrack, kFieldTrackSet, kFieldCheck, kFieldRadio, kFieldCustom})
        EXPECT_FALSE(FormatFieldValue(1, kind, text, 0)) << kind;
    // The indirect kinds follow their flags.
    SetFieldBankFormat(1);
    // The same 300 is shown as a pair or as a plain number, depending on a setting that outlives
    // the call. The test ends with it at 0, so later tests see the plain form.
    FormatFieldValue(300, kFieldBank, text, 0);
    EXPECT_EQ(text, "2:44");
    SetFieldBankFormat(0);
    FormatFieldValue(300, kFieldBank, text, 0);
    EXPECT_EQ(text, "300");
}

TEST(PanelFieldValue, StepTable)
{
    struct Case {
        int kind;
        int ch;
        int lo, hi;
        int32_t from, to;
    };
    // Most kinds stop at the limit: int 120 plus 10 gives 127. Octave steps and long steps are
    // dropped whole when they do not fit: key int 115 + 12 reaches 127, but 116 stays 116. Hex
    // steps by 16 and a bank by 128. Hundredths move by 100 with +, 1000 with ], 10 with ) and 1
    // with {. Stepping a pitch drops its spelling bits, so 61 with row 3 goes down to a plain 60.
    const Case cases[] = {
        {kFieldInt, '+', 0, 127, 126, 127},     {kFieldInt, '+', 0, 127, 127, 127},
        {kFieldInt, ']', 0, 127, 120, 127},     {kFieldInt, '[', 0, 127, 5, 0},
        {kFieldInt, '-', 0, 127, 0, 0},         {kFieldInt, ']', 0, 127, 100, 110},
        {kFieldKeyInt, ']', 0, 127, 115, 127},  {kFieldKeyInt, ']', 0, 127, 116, 116},
        {kFieldKeyInt, '[', 0, 127, 11, 11},    {kFieldKeyInt, '[', 0, 127, 12, 0},
        {kFieldInt100, ']', 0, 1000, 950, 1000}, {kFieldInt100, '[', 0, 1000, 150, 50},
        {kFieldBank14, ']', 0, 16383, 300, 428}, {kFieldBank14, '[', 0, 16383, 100, 0},
        {kFieldLong, '+', 0, 0, INT_MAX, INT_MAX}, {kFieldLong, ']', 0, 0, INT_MAX - 5, INT_MAX - 5},
        {kFieldLong, '[', 0, 0, INT_MIN + 5, INT_MIN + 5}, {kFieldLong, '-', 0, 0, 7, 6},
        {kFieldPitch, ']', 0, 0, 120, 120},     {kFieldPitch, '+', 0, 0, 120, 121},
        {kFieldPitch, '+', 0, 0, 127, 127},     {kFieldPitch, '[', 0, 0, 11, 11},
        {kFieldPitch, '-', 0, 0, 61 | (3 << 8), 60},
        {kFieldHex, ']', 0, 255, 250, 255},     {kFieldHex, '[', 0, 255, 20, 4},
        {kFieldUnsigned, ']', 0, 65535, 65530, 65535}, {kFieldUnsigned, '-', 10, 65535, 10, 10},
        {kFieldHundredths, '+', 0, 20000, 1250, 1350}, {kFieldHundredths, ']', 0, 20000, 19500, 20000},
        {kFieldHundredths, ')', 0, 20000, 1250, 1260}, {kFieldHundredths, '{', 0, 20000, 1250, 1249},
        {kFieldFraction64, '+', 0, 255, 96, 97},
        {kFieldTickOffset, '+', 0, 0, 0xFFFFFF, 0xFFFFFF}, {kFieldTickOffset, '-', 0, 0, -0xFFFFFF, -0xFFFFFF},
    };
    for (const Case& c : cases) {
        int32_t v = c.from;
        // True means that the kind knows the step key, not that the value moved: + at 127 leaves
        // it at 127 and still returns true.
        EXPECT_TRUE(StepFieldValue(c.ch, c.kind, c.lo, c.hi, &v)) << c.kind << " " << char(c.ch);
        EXPECT_EQ(v, c.to) << "kind " << c.kind << " '" << char(c.ch) << "' from " << c.from;
    }
    int32_t v = 5;
    EXPECT_FALSE(StepFieldValue('+', kFieldText, 0, 10, &v));
    EXPECT_FALSE(StepFieldValue('+', kFieldMultiLine, 0, 10, &v));
    EXPECT_FALSE(StepFieldValue('x', kFieldInt, 0, 10, &v));
    // The same ) that moves hundredths by 10 is no step for an int.
    EXPECT_FALSE(StepFieldValue(')', kFieldInt, 0, 10, &v));
    EXPECT_EQ(v, 5);
}

TEST(PanelFieldValue, TypedCharacters)
{
    struct Case {
        int kind;
        const char* yes;
        const char* no;
    };
    // The filter judges one character at a time and is wider than the parser: an int takes every +
    // and -, wherever they are typed. Unsigned refuses the minus, which is why typing -3 into such
    // a field leaves 3.
    const Case cases[] = {
        {kFieldInt, "0129-+", "a.: "},     {kFieldHundredths, "09-+.", "a:"},
        {kFieldMbt, "09: |.", "-+a"},      {kFieldPitch, "09\"bB #xXaAgG?", "hH-+"},
        {kFieldHex, "09afAF", "gx-"},      {kFieldSysx, "09afAF \t", "gx-:"},
        {kFieldTickOffset, "09: |.-+", "a"}, {kFieldUnsigned, "09ax+", "-"},
        {kFieldText, "a-+ ", ""},
    };
    for (const Case& c : cases) {
        for (const char* p = c.yes; *p; ++p)
            EXPECT_TRUE(IsFieldChar(*p, c.kind)) << c.kind << " '" << *p << "'";
        // The text row has an empty list here, so this loop does not run for it.
        for (const char* p = c.no; *p; ++p)
            EXPECT_FALSE(IsFieldChar(*p, c.kind)) << c.kind << " '" << *p << "'";
    }
}

TEST(PanelFieldValue, SystemExclusiveText)
{
    struct Case {
        const char* text;
        int hi;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // A missing F0 or F7 is added, but blank text succeeds with no bytes at all instead of an
    // empty F0 F7 frame. Data bytes end at 7F, so 80 is refused.
    const Case cases[] = {
        {"43 10 4C", 64, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, nullptr},
        {"F0 43 10 4C F7", 64, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, nullptr},
        {"f0 7e", 64, {0xF0, 0x7E, 0xF7}, nullptr},
        {"", 64, {}, nullptr},
        {"   ", 64, {}, nullptr},
        {"F0 41 F7 F0 42 F7", 64, {}, kSysxMsgOneMessage},
        {"43 G1", 64, {}, kSysxMsgHex},
        {"43 80", 64, {}, kSysxMsgDataByte},
        // No room for the closing F7.
        {"F0 01 02 03", 4, {}, kSysxMsgEnd},
    };
    for (const Case& c : cases) {
        // The leftover byte shows that a successful parse replaces the old contents, even when the
        // result is empty.
        std::vector<uint8_t> bytes = {0x55};
        std::string message;
        const bool ok = ParseSysxField(c.text, c.hi, bytes, &message);
        // A row without a message is expected to succeed. For refused rows only the message is
        // compared, not what the bytes hold.
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        if (ok)
            EXPECT_EQ(bytes, c.bytes) << c.text;
        else
            EXPECT_EQ(message, c.message) << c.text;
    }
    EXPECT_EQ(FormatSysxField({0xF0, 0x43, 0x0A, 0xF7}), "F0 43 0A F7");
}

TEST(PanelFieldValue, MultiLineTextShowsPilcrowsAndKeepsWholeCharacters)
{
    // A newline is shown as the two UTF-8 bytes C2 B6. The literal is split before the b because b
    // is a hex digit and would be read as part of the escape.
    EXPECT_EQ(FormatFieldText("a\nb", kFieldMultiLine), "a\xC2\xB6" "b");
    EXPECT_EQ(FormatFieldText("a\nb", kFieldText), "a\nb");
    EXPECT_EQ(ParseFieldText("a\xC2\xB6" "b", kFieldMultiLine, 256), "a\nb");
    // The size counts the terminator, so 4 leaves room for three bytes. In the next case the third
    // byte would be the first half of a two-byte character, so the result ends after ab.
    EXPECT_EQ(ParseFieldText("abcdef", kFieldText, 4), "abc");
    // "é" is two bytes: a cut never splits it.
    EXPECT_EQ(ParseFieldText("ab\xC3\xA9", kFieldText, 4), "ab");
}
