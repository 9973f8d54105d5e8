// The interface through which note-name lists ask for pitch texts; CPitchStr implements it.
#pragma once

class IDiatonicString {
public:
    // How a pitch that has two or more spellings is written.
    enum EnharmonicSpelling : int {
        spellByKey = 0,   // as the key signature implies
        spellSharps = 1,  // sharps and double sharps on the lower letter
        spellCommon = 2,  // C#, Eb, F#, G#, Bb and the naturals
        spellFlats = 3,   // flats and double flats on the upper letter
    };

    virtual ~IDiatonicString() = default;
    // Writes the text of pitch into text (at least CPitchStr::TextSize characters).
    virtual void Convert(int pitch, EnharmonicSpelling spelling, int keySig, char* text) = 0;
};
