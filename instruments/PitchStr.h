// Note names with octave numbers, enharmonic spelling by key signature, diatonic staff steps and
// key-signature names. One program-wide object (GetPitchStr) serves every view.
#pragma once

#include "instruments/DiatonicString.h"

#include <cstdint>

class CPitchStr : public IDiatonicString {
public:
    // Room every pitch text needs: letter, accidental, sign, ten digits and the terminator.
    static constexpr int TextSize = 16;
    // Pitches 128..139 stand for a pitch class in any octave.
    static constexpr int AnyOctave = 128;
    // String id of the name of key signature -7; the others follow.
    static constexpr int KeySigNameId = 16480;

    CPitchStr() = default;
    CPitchStr(const CPitchStr& other) = default;
    CPitchStr& operator=(const CPitchStr& other) = default;

    int GetBaseOctave() const { return m_baseOctave; }
    void SetBaseOctave(int octave) { m_baseOctave = octave; }

    // 1 with the name of pitch in text; 0 and "???" for a pitch outside 0..139.
    int PitchToString(int pitch, int keySig, char* text, EnharmonicSpelling spelling = spellByKey) const;
    void Convert(int pitch, EnharmonicSpelling spelling, int keySig, char* text) override;

    // Pitch 0..127, any-octave pitch 128..139 (when allowed), or -1 for a text that is no pitch.
    int StringToPitch(const char* text, bool anyOctave, int keySig, EnharmonicSpelling* spelling = nullptr) const;

    // Accidental character (bit 7 set when the key implies it) in the high byte, step in the low
    // byte; 0xFFFF for a pitch outside 0..127.
    static uint16_t PitchToDiatonic(int pitch, int keySig, EnharmonicSpelling spelling = spellByKey);
    static int DiatonicToPitch(uint16_t note, int keySig, EnharmonicSpelling* spelling = nullptr);

    // Name of a key signature -7..7 into text (at most size characters with the terminator).
    static bool GetKeySigName(int keySig, char* text, int size);
    // The key signature after transposing by semitones.
    static int KeysigOfs(int keySig, int semitones);

private:
    static EnharmonicSpelling getSpelling(int pitchClass, char accidental, int keySig);

    int32_t m_baseOctave = 0;
};

// The program-wide pitch-name object.
CPitchStr& GetPitchStr();

// The program's start-up step for pitch texts: the program-wide object becomes the maker of every
// pitch text (SetDiatonicString), and at shut-down none is. Whatever runs the instruments outside
// the program (tools, tests) calls this too rather than registering an object of its own.
void InstallPitchTexts(bool install);
