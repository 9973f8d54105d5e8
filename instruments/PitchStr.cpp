// Pitch texts, spellings and diatonic steps from the spelling tables of each key signature.
#include "instruments/PitchStr.h"

#include "instruments/NameList.h"
#include "QRVUtil/ResModule.h"

#include <array>
#include <cstring>

namespace {

// Letters C D E F G A B and their semitones.
constexpr char kLetters[] = "CDEFGAB";
constexpr int kLetterSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
// Accidental index 0..4 (2 natural) as written: double flat is the double-quote character.
constexpr char kAccidentalChar[5] = {'"', 'b', ' ', '#', 'x'};
// Key signature from which it sharpens / flattens each letter.
constexpr int kSharpOrder[7] = {2, 4, 6, 1, 3, 5, 7};
// F, at index 3, is sharpened from key 1 upwards; B, at index 6, is flattened from key -1
// downwards.
constexpr int kFlatOrder[7] = {-6, -4, -2, -7, -5, -3, -1};

// One cell per pitch class: letter index in the low nibble, accidental index in the high nibble.
using Row = std::array<uint8_t, 12>;

// "Eb" gives letter 2 and accidental 1, packed as 0x12; "Dbb" gives 0x01. The "_" only fills the
// place of a missing accidental and leaves it natural. The tables are constexpr, so a letter
// outside kLetters stops the build instead of reading past the array.
constexpr uint8_t Cell(const char* s)
{
    int letter = 0;
    while (kLetters[letter] != s[0])
        ++letter;
    int acc = 2;
    if (s[1] == 'b')
        acc = s[2] == 'b' ? 0 : 1;
    else if (s[1] == '#')
        acc = 3;
    else if (s[1] == 'x')
        acc = 4;
    return static_cast<uint8_t>(letter | (acc << 4));
}

constexpr Row MakeRow(const char* const (&cells)[12])
{
    Row r{};
    for (int i = 0; i < 12; ++i)
        r[i] = Cell(cells[i]);
    return r;
}

// By key signature, -7..7.
constexpr Row kKeyRows[15] = {
    MakeRow({"Dbb", "Db", "Ebb", "Eb", "Fb", "F_", "Gb", "G_", "Ab", "Bbb", "Bb", "Cb"}),
    MakeRow({"C_", "Db", "D_", "Eb", "Fb", "F_", "Gb", "Abb", "Ab", "Bbb", "Bb", "Cb"}),
    MakeRow({"C_", "Db", "Ebb", "Eb", "Fb", "F_", "Gb", "G_", "Ab", "A_", "Bb", "Cb"}),
    MakeRow({"C_", "Db", "D_", "Eb", "E_", "F_", "Gb", "G_", "Ab", "Bbb", "Bb", "Cb"}),
    MakeRow({"C_", "Db", "D_", "Eb", "Fb", "F_", "Gb", "G_", "Ab", "A_", "Bb", "B_"}),
    MakeRow({"C_", "Db", "D_", "Eb", "E_", "F_", "F#", "G_", "Ab", "A_", "Bb", "Cb"}),
    MakeRow({"C_", "C#", "D_", "Eb", "E_", "F_", "Gb", "G_", "Ab", "A_", "Bb", "B_"}),
    MakeRow({"C_", "Db", "D_", "Eb", "E_", "F_", "F#", "G_", "G#", "A_", "Bb", "B_"}),
    MakeRow({"C_", "C#", "D_", "D#", "E_", "F_", "F#", "G_", "Ab", "A_", "Bb", "B_"}),
    MakeRow({"C_", "C#", "D_", "Eb", "E_", "F_", "F#", "G_", "G#", "A_", "A#", "B_"}),
    MakeRow({"C_", "C#", "D_", "D#", "E_", "E#", "F#", "G_", "G#", "A_", "Bb", "B_"}),
    MakeRow({"B#", "C#", "D_", "D#", "E_", "F_", "F#", "G_", "G#", "A_", "A#", "B_"}),
    MakeRow({"C_", "C#", "D_", "D#", "E_", "E#", "F#", "Fx", "G#", "A_", "A#", "B_"}),
    MakeRow({"B#", "C#", "Cx", "D#", "E_", "E#", "F#", "G_", "G#", "A_", "A#", "B_"}),
    MakeRow({"B#", "C#", "D_", "D#", "E_", "E#", "F#", "Fx", "G#", "Gx", "A#", "B_"}),
};

// Explicit spellings 1 (sharp-wards), 2 (common), 3 (flat-wards).
constexpr Row kSpellingRows[3] = {
    MakeRow({"B#", "Bx", "Cx", "D#", "Dx", "E#", "Ex", "Fx", "G#", "Gx", "A#", "Ax"}),
    MakeRow({"C_", "C#", "D_", "Eb", "E_", "F_", "F#", "G_", "G#", "A_", "Bb", "B_"}),
    MakeRow({"Dbb", "Db", "Ebb", "Fbb", "Fb", "Gbb", "Gb", "Abb", "Ab", "Bbb", "Cbb", "Cb"}),
};

// Keys outside -7..7 would index past the table; they are held at the nearest end.
const Row& KeyRow(int keySig)
{
    if (keySig < -7)
        keySig = -7;
    else if (keySig > 7)
        keySig = 7;
    // Key -7 uses row 0, key 0 row 7 and key 7 row 14.
    return kKeyRows[keySig + 7];
}

uint8_t CellFor(int pitchClass, int keySig, IDiatonicString::EnharmonicSpelling spelling)
{
    // Spellings 1 to 3 ignore the key signature; any other value spells by key.
    if (spelling >= 1 && spelling <= 3)
        return kSpellingRows[spelling - 1][pitchClass];
    return KeyRow(keySig)[pitchClass];
}

// Division rounding down, where C++ rounds towards zero: FloorDiv(-1, 12) is -1, not 0. Pitch 0
// spelled as B# needs this to land in the octave below.
int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The remainder for a positive b, kept in 0..b-1: PositiveMod(-1, 12) is 11, where % alone gives
// -1.
int PositiveMod(int a, int b)
{
    int m = a % b;
    return m < 0 ? m + b : m;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

int CPitchStr::PitchToString(int pitch, int keySig, char* text, EnharmonicSpelling spelling) const
{
    if (pitch < 0 || pitch > AnyOctave + 11) {
        std::strcpy(text, "???");
        return 0;
    }
    // The mask turns any-octave pitches 128..139 into 0..11 and leaves 0..127 unchanged.
    uint8_t cell = CellFor((pitch & 0x7F) % 12, keySig, spelling);
    int letter = cell & 0x0F;
    int acc = cell >> 4;
    text[0] = kLetters[letter];
    text[1] = kAccidentalChar[acc];
    // Any-octave pitches get "?" in place of a number: 129 in key 0 reads "Db?".
    if (pitch & 0x80) {
        text[2] = '?';
        text[3] = 0;
        return 1;
    }
    // The octave belongs to the written letter, so the accidental is taken off first. With base
    // octave 0, pitch 60 is "C 5" in key 0, but "B#4" in key 7, because 60 - 1 = 59 lies in octave
    // 4. The 64-bit sum cannot overflow whatever the base octave is.
    long long octave = static_cast<long long>(FloorDiv(pitch - (acc - 2), 12)) + m_baseOctave;
    char digits[24];
    int n = 0;
    bool negative = octave < 0;
    unsigned long long v = negative ? static_cast<unsigned long long>(-octave) : static_cast<unsigned long long>(octave);
    // Digits come out lowest first and are copied back in reverse below. The do loop makes octave
    // 0 still produce one digit.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    int pos = 2;
    if (negative)
        text[pos++] = '-';
    while (n)
        text[pos++] = digits[--n];
    text[pos] = 0;
    return 1;
}

void CPitchStr::Convert(int pitch, EnharmonicSpelling spelling, int keySig, char* text)
{
    PitchToString(pitch, keySig, text, spelling);
}

int CPitchStr::StringToPitch(const char* text, bool anyOctave, int keySig, EnharmonicSpelling* spelling) const
{
    if (!text)
        return -1;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    char letter = *p;
    if (letter >= 'a' && letter <= 'g')
        letter = static_cast<char>(letter - 'a' + 'A');
    // strchr also finds the terminator, so without the test an empty text would count as a letter
    // and index past the semitone table.
    const char* found = letter ? std::strchr(kLetters, letter) : nullptr;
    if (!found)
        return -1;
    ++p;
    int pitch = kLetterSemitone[found - kLetters];

    char acc = ' ';
    char c = *p;
    // Upper-case accidentals are accepted as well. The letter is already consumed, so in "bb3" the
    // first b is the note B and the second its flat.
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    switch (c) {
    case ' ': ++p; break;
    // A double flat is read only as the double quote that PitchToString writes; in "Dbb4" the
    // second b is no digit and the text is refused.
    case '"': acc = c; pitch -= 2; ++p; break;
    case 'b': acc = c; pitch -= 1; ++p; break;
    case '#': acc = c; pitch += 1; ++p; break;
    case 'x': acc = c; pitch += 2; ++p; break;
    default: break;
    }
    // Set before the octave is read, so it may have been written even when the result is -1.
    if (spelling)
        *spelling = getSpelling(pitch, acc, keySig);

    while (IsBlank(*p))
        ++p;
    if (anyOctave && *p == '?') {
        // An accidental can leave the octave, and with no octave to carry into it wraps: "Cb?"
        // goes from -1 to 11 and gives 139, "B#?" from 12 to 0 and gives 128.
        if (pitch < 0)
            pitch += 12;
        else if (pitch > 11)
            pitch -= 12;
        return pitch | AnyOctave;
    }
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return -1;
    long long octave = 0;
    while (*p >= '0' && *p <= '9') {
        // Anything this large is far outside the note range; stop before it overflows.
        if (octave < 1000000000LL)
            octave = octave * 10 + (*p - '0');
        // Digits are still consumed after the value stops growing, and the range check below then
        // refuses it.
        ++p;
    }
    if (negative)
        octave = -octave;
    // The pitch is not wrapped here, so the accidental carries into the next octave: with base
    // octave 0, "B#4" is 12 + 48 = 60, the reverse of PitchToString.
    long long result = pitch + (octave - m_baseOctave) * 12;
    if (result < 0 || result > 127)
        return -1;
    return static_cast<int>(result);
}

// Finds which spelling would write this accidental for the pitch class, trying the key first, then
// sharps, then flats. In key 0, "B#" gives spellSharps; "C#" matches none of the three rows, which
// hold Db, Bx and Db, and ends as spellCommon.
IDiatonicString::EnharmonicSpelling CPitchStr::getSpelling(int pitchClass, char accidental, int keySig)
{
    if (pitchClass < 0)
        pitchClass += 12;
    else if (pitchClass > 11)
        pitchClass -= 12;
    pitchClass = PositiveMod(pitchClass, 12);
    if (accidental == kAccidentalChar[KeyRow(keySig)[pitchClass] >> 4])
        return spellByKey;
    if (accidental == kAccidentalChar[kSpellingRows[0][pitchClass] >> 4])
        return spellSharps;
    if (accidental == kAccidentalChar[kSpellingRows[2][pitchClass] >> 4])
        return spellFlats;
    return spellCommon;
}

uint16_t CPitchStr::PitchToDiatonic(int pitch, int keySig, EnharmonicSpelling spelling)
{
    if (pitch < 0 || pitch > 127)
        return 0xFFFF;
    uint8_t cell = CellFor(pitch % 12, keySig, spelling);
    int letter = cell & 0x0F;
    int acc = cell >> 4;
    unsigned ch = static_cast<unsigned char>(kAccidentalChar[acc]);
    bool implied = false;
    // Implied means that the key signature alone already gives the accidental: F# in key 2 is
    // implied, a natural F there is not. Double accidentals never are.
    switch (acc) {
    case 1: implied = keySig <= kFlatOrder[letter]; break;
    case 3: implied = keySig >= kSharpOrder[letter]; break;
    case 2:
        implied = (keySig >= 0 && keySig < kSharpOrder[letter]) || (keySig < 0 && keySig > kFlatOrder[letter]);
        break;
    default: break;
    }
    if (implied)
        ch |= 0x80;
    // Steps count seven to the octave from the C of pitch 0: pitch 60 as C is step 35, as B# step
    // 34. Pitch 0 as B# gives -1, stored as 0xFF.
    int step = 7 * FloorDiv(pitch - (acc - 2), 12) + letter;
    return static_cast<uint16_t>((ch << 8) | (step & 0xFF));
}

int CPitchStr::DiatonicToPitch(uint16_t note, int keySig, EnharmonicSpelling* spelling)
{
    // The low byte is signed, so 0xFF is step -1, the B below pitch 0.
    int step = static_cast<int8_t>(note & 0xFF);
    int letter = PositiveMod(step + 7, 7);
    int s = kLetterSemitone[letter];
    unsigned hi = note >> 8;
    // With bit 7 set the character is ignored and the accidental comes from keySig, so pass the
    // key that the note was encoded with.
    if (hi & 0x80) {
        if (keySig < 0 && keySig <= kFlatOrder[letter])
            --s;
        else if (keySig > 0 && keySig >= kSharpOrder[letter])
            ++s;
        if (spelling)
            *spelling = spellByKey;
    } else {
        char ch = static_cast<char>(hi);
        switch (ch) {
        case '"': s -= 2; break;
        case '#': s += 1; break;
        case 'b': s -= 1; break;
        case 'x': s += 2; break;
        default: break;
        }
        if (spelling)
            *spelling = getSpelling(s, ch, keySig);
    }
    // Adding an octave and taking it off again cancels out. Step -1 with an implied sharp in key 7
    // gives 12 + 0 - 12 = 0. The result is not held to 0..127.
    return s + 12 * FloorDiv(step + 7, 7) - 12;
}

bool CPitchStr::GetKeySigName(int keySig, char* text, int size)
{
    if (!text || size <= 0)
        return false;
    // Cleared first, so a key out of range leaves an empty text rather than old contents.
    text[0] = 0;
    if (keySig < -7 || keySig > 7)
        return false;
    return GetResourceModule()->LoadString(KeySigNameId + keySig + 7, text, size) > 0;
}

int CPitchStr::KeysigOfs(int keySig, int semitones)
{
    // Whole octaves keep the key as it is; the formula below would turn key 7 into -5.
    if (semitones % 12 == 0)
        return keySig;
    long long v = static_cast<long long>(keySig) + 5LL * semitones + 1206;
    long long m = v % 12;
    if (m < 0)
        m += 12;
    // The 6 within 1206 and the 6 taken off here place the result in -6..5; the remaining 1200 is
    // a multiple of 12 and does not alter the remainder.
    return static_cast<int>(m) - 6;
}

CPitchStr& GetPitchStr()
{
    // Shared by all callers: a base octave set on it also changes the texts of
    // CNameList::GetPitchName while it is installed.
    static CPitchStr pitchStr;
    return pitchStr;
}

void InstallPitchTexts(bool install)
{
    SetDiatonicString(install ? &GetPitchStr() : nullptr);
}
