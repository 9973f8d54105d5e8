// CStaffDoc: the notation settings shared by the staff views of one song document, loaded from
// and saved to the "Staff View" settings key and read from the program's INI file; and the
// lookups that make one per document and delete it with its last view.
#pragma once

#include "notation/StaffMetrics.h"

#include <cstdint>
#include <string>

class CSeq;

// One text font of the notation: size in 128ths of a staff space.
struct StaffFontDesc {
    std::string face;
    int16_t size = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint16_t charSet = 0;
};

enum EStaffFont { StaffFontTrack = 0, StaffFontMeasNum, StaffFontLyric, StaffFontExpr, StaffFontChordText, StaffFontTuplet, StaffFontCount };

class CStaffDoc {
public:
    // Defaults; LoadSettings reads the stored values.
    explicit CStaffDoc(CSeq* song = nullptr, const void* document = nullptr);

    // Glyph proportions, the "Staff View" values, the font descriptions and the INI values; then
    // the timebase and the grid from the song.
    void LoadSettings();
    // The "Staff View" values and the font descriptions; the INI values are never written.
    void SaveSettings() const;

    void SetResolution(int index);
    void SetPointSize(int size);
    void SetRastralSize(int index);
    // Only hint 14 (timebase changed) acts: the timebase is lparam's high word.
    void OnTimebaseChanged(int hint, intptr_t lparam);
    void SetTimebase(int timebase);

    const void* GetDocument() const { return m_document; }
    CSeq* GetSong() const { return m_song; }

    uint8_t resolution = 2;
    uint8_t fill = 1;
    uint8_t trim = 1;
    uint8_t beamRests = 0;
    uint8_t showPedalEvents = 1;
    uint8_t showChordGrids = 1;
    int16_t timebase = 120;
    int16_t gridTicks = 30;
    int16_t halfGridTicks = 15;
    int32_t gridFraction[2] = {1, 16};
    int32_t halfGridFraction[2] = {1, 32};
    int16_t displayPointSize = 26;
    uint8_t rastralIndex = 2;
    int16_t rastralPointSize = 26;
    uint8_t leadingHyphen = 0;
    uint8_t printProgramName = 0;
    uint8_t printWindowTitle = 0;
    uint16_t minHighlightTicks = 0;
    uint8_t chanSeparateVoices = 1;
    StaffGlyphProportions glyphs;
    StaffFontDesc fonts[StaffFontCount];

private:
    void SetGrid();

    CSeq* m_song;
    const void* m_document;
};

// Print point size of a rastral index; indexes outside 0..8 are taken as 2.
int RastralPointSize(int index);
// The name shown for a rastral index in the print configuration ("" outside 0..8).
const char* RastralSizeName(int index);

// The stored text of a description is "%s,%d,%d,%d,%d": face, size, bold, italic, character set.
// Reading stops at the first missing part; a missing face leaves the description as it was.
void ReadFontDesc(const char* key, const char* name, StaffFontDesc& desc);
void WriteFontDesc(const char* key, const char* name, const StaffFontDesc& desc);
// Parses a stored description text as ReadFontDesc does (the text is cut to 95 characters).
void ParseFontDesc(const char* text, StaffFontDesc& desc);

// The settings a staff view uses: the document's, made (and loaded) for its first view.
CStaffDoc* AttachStaffDoc(const void* view, const void* document, CSeq* song);
// The view leaves; the settings go with the document's last view.
void DetachStaffDoc(const void* view);
CStaffDoc* FindStaffDoc(const void* view);
CStaffDoc* FindDocumentStaffDoc(const void* document);
