/*
 * Converts between pitches and note names through CPitchStr and looks up key-signature names in
 * the string table. The two name conversions make a fresh CPitchStr for the panels' base octave on
 * each call, while the diatonic ones use its static methods and need no octave setting.
 */
#include "panels/dialogs/PanelNoteNames.h"

#include "QRVUtil/ResModule.h"
#include "instruments/PitchStr.h"
#include "panels/model/PanelLibrary.h"

namespace {
constexpr int kStrPanelKeySigFirst = 29037;  // "7 Flats (C-Flat)"

// A pitch-name object numbering octaves from the panels' base octave.
CPitchStr Names()
{
    CPitchStr names;
    names.SetBaseOctave(GetPanelBaseOctave());
    return names;
}

IDiatonicString::EnharmonicSpelling Spelling(int spelling)
{
    // Codes 1 to 3 pass through as they are; 0 and anything out of range spell by key.
    return spelling >= 1 && spelling <= 3 ? IDiatonicString::EnharmonicSpelling(spelling) : IDiatonicString::spellByKey;
}
} // namespace

int PanelPitchToName(int pitch, int key, char* text, int spelling)
{
    return Names().PitchToString(pitch, key, text, Spelling(spelling));
}

int PanelNameToPitch(const char* text, bool allowNoOctave, int key, int* spelling)
{
    IDiatonicString::EnharmonicSpelling s = IDiatonicString::spellByKey;
    const int pitch = Names().StringToPitch(text, allowNoOctave, key, &s);
    if (spelling)
        *spelling = int(s);
    return pitch;
}

uint16_t PanelPitchToDiatonic(int pitch, int key, int spelling)
{
    return CPitchStr::PitchToDiatonic(pitch, key, Spelling(spelling));
}

int PanelDiatonicToPitch(uint16_t diatonic, int key, int* spelling)
{
    IDiatonicString::EnharmonicSpelling s = IDiatonicString::spellByKey;
    const int pitch = CPitchStr::DiatonicToPitch(diatonic, key, &s);
    if (spelling)
        *spelling = int(s);
    return pitch;
}

bool GetPanelKeySigName(int key, char* text, int size)
{
    if (!text || size <= 0)
        return false;
    // Emptied before the range check, so a refused key leaves a valid empty text.
    text[0] = 0;
    if (key < -7 || key > 7)
        return false;
    // Key -7 reads string 29037, key 0 reads 29044 and key 7 reads 29051.
    return GetResourceModule()->LoadString(kStrPanelKeySigFirst + key + 7, text, size) > 0;
}
