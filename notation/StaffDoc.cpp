/*
 * Holds the display settings of the staff views and shares one settings object among all views of
 * a document. AttachStaffDoc creates the object for a document's first view and loads it from the
 * registry and the INI file; DetachStaffDoc deletes it with the last view. The grid in ticks
 * follows from timebase and resolution together, so a change to either has to go through its
 * setter to keep the derived values in step. Fonts are stored as comma-separated text that is
 * parsed over the defaults.
 */
#include "notation/StaffDoc.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "settings/RegKey.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Seq.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>

namespace {

constexpr const char* kStaffViewKey = "Staff View";
constexpr const char* kIniFile = "TUNEMILL.INI";
constexpr const char* kIniSection = "WINTUNE";
constexpr int kFaceStringId = 16674;
// The stored text is read into a buffer of this size, terminator included.
constexpr int kFontDescBuffer = 96;

// Keys and defaults are matched by index alone, so this list and kFontDefaults must keep the same
// order.
constexpr const char* kFontKeys[StaffFontCount] = {"FontDescTrack", "FontDescMeasNum", "FontDescLyric",
                                                   "FontDescExpr", "FontDescChordText", "FontDescTuplet"};
struct FontDefault {
    int16_t size;
    uint8_t bold;
    uint8_t italic;
};
constexpr FontDefault kFontDefaults[StaffFontCount] = {{192, 1, 0}, {192, 1, 0}, {192, 0, 0},
                                                       {256, 0, 1}, {192, 0, 0}, {256, 1, 1}};

struct Rastral {
    int points;
    const char* name;
};
// The row number is what gets saved as RastralSizePrint, so reordering rows would change the
// meaning of stored settings.
constexpr Rastral kRastral[9] = {
    {33, "0. Commercial or Public"}, {29, "1. Giant or English"}, {26, "2. Regular, Common, or Ordinary"},
    {26, "3. (Same as rastral size 2)"}, {23, "4. Peter"}, {22, "5. Large Middle"},
    {20, "6. Small Middle"}, {18, "7. Cadenza"}, {13, "8. Pearl"},
};

uint8_t Flag(uint32_t v) { return v != 0 ? 1 : 0; }

// Brings a fraction to lowest terms with a positive denominator: 2/-4 has the divisor 2, which is
// negated to -2 and gives -1/2. Only 0/0 has a zero divisor, and it is left alone.
void Reduce(int32_t* fraction)
{
    int32_t g = std::gcd(fraction[0], fraction[1]);
    if (g == 0)
        return;
    if (fraction[1] < 0)
        g = -g;
    fraction[0] /= g;
    fraction[1] /= g;
}

std::string DefaultFace()
{
    const char* face = GetResString(GetResourceModule(), kFaceStringId);
    return face && *face ? face : "Times New Roman";
}

// The documents map has one entry for each settings object and decides its lifetime; several
// entries in views may point to the same object.
struct Lookups {
    std::map<const void*, CStaffDoc*> documents;
    std::map<const void*, CStaffDoc*> views;
};
Lookups& GetLookups()
{
    static Lookups lookups;
    return lookups;
}

} // namespace

CStaffDoc::CStaffDoc(CSeq* song, const void* document) : m_song(song), m_document(document)
{
    std::string face = DefaultFace();
    for (int i = 0; i < StaffFontCount; ++i) {
        fonts[i].face = face;
        fonts[i].size = kFontDefaults[i].size;
        fonts[i].bold = kFontDefaults[i].bold;
        fonts[i].italic = kFontDefaults[i].italic;
        fonts[i].charSet = 0;
    }
    // The timebase has to be in place before SetGrid, which derives the tick counts from it.
    if (song)
        timebase = static_cast<int16_t>(song->GetTimebase());
    SetGrid();
}

void CStaffDoc::LoadSettings()
{
    // The font layer measures the glyphs once it exists; Emmentaler's proportions stand in.
    glyphs = StaffGlyphProportions{};
    {
        // The block ends this key object's life before ReadFontDesc opens the same key again for
        // each font.
        CRegKey key(kStaffViewKey);
        resolution = static_cast<uint8_t>(key.GetDword("Resolution", 2));
        fill = Flag(key.GetDword("DurationFill", 1));
        trim = Flag(key.GetDword("DurationTrim", 1));
        beamRests = Flag(key.GetDword("BeamRests", 0));
        showPedalEvents = Flag(key.GetDword("ShowPedalEvents", 1));
        showChordGrids = Flag(key.GetDword("ShowChordGrids", 1));
        SetPointSize(static_cast<int>(key.GetDword("PointSizeDisplay", 26)));
        SetRastralSize(static_cast<int>(key.GetDword("RastralSizePrint", 2)));
    }
    std::string face = DefaultFace();
    for (int i = 0; i < StaffFontCount; ++i) {
        // The defaults go in first because ReadFontDesc replaces only the fields it finds in the
        // stored text.
        fonts[i] = StaffFontDesc{face, kFontDefaults[i].size, kFontDefaults[i].bold, kFontDefaults[i].italic, 0};
        ReadFontDesc(kStaffViewKey, kFontKeys[i], fonts[i]);
    }
    printProgramName = Flag(GetPrivateProfileInt(kIniSection, "StaffViewPrintWintuneText", 0, kIniFile));
    printWindowTitle = Flag(GetPrivateProfileInt(kIniSection, "StaffViewPrintWindowText", 0, kIniFile));
    leadingHyphen = Flag(GetPrivateProfileInt(kIniSection, "StaffViewLyricsLeadingHyphen", 0, kIniFile));
    minHighlightTicks = static_cast<uint16_t>(GetPrivateProfileInt(kIniSection, "StaffViewMinHiliteDur", 0, kIniFile));
    chanSeparateVoices = Flag(GetPrivateProfileInt(kIniSection, "StaffViewChanSeparateVoices", 1, kIniFile));
    if (m_song)
        timebase = static_cast<int16_t>(m_song->GetTimebase());
    // Comes last because it needs the final timebase. It also replaces a stored resolution outside
    // 0..3 and fills in the grid fractions, which SetGrid alone does not do.
    SetResolution(resolution);
}

// Writes back only the registry settings; the values LoadSettings takes from the INI file are not
// saved here. Names must match those read there.
void CStaffDoc::SaveSettings() const
{
    CRegKey key(kStaffViewKey, CRegKey::modeCreate);
    key.SetDword("Resolution", resolution);
    key.SetDword("DurationFill", fill);
    key.SetDword("DurationTrim", trim);
    key.SetDword("BeamRests", beamRests);
    key.SetDword("ShowPedalEvents", showPedalEvents);
    key.SetDword("ShowChordGrids", showChordGrids);
    key.SetDword("PointSizeDisplay", static_cast<uint32_t>(displayPointSize));
    key.SetDword("RastralSizePrint", rastralIndex);
    for (int i = 0; i < StaffFontCount; ++i)
        WriteFontDesc(kStaffViewKey, kFontKeys[i], fonts[i]);
}

void CStaffDoc::SetGrid()
{
    // The display grid never goes below one tick, whatever the timebase and index.
    int index = resolution > 3 ? 3 : resolution;
    // With a timebase of 120, index 2 gives a grid of 30 ticks and a half grid of 15; index 3
    // gives 15 and 7, the remainder being dropped.
    gridTicks = static_cast<int16_t>(timebase >> index);
    halfGridTicks = static_cast<int16_t>(timebase >> (index + 1));
    if (gridTicks < 1)
        gridTicks = 1;
    if (halfGridTicks < 1)
        halfGridTicks = 1;
}

void CStaffDoc::SetResolution(int index)
{
    // Only the four values the layout knows; anything else is the default sixteenth.
    resolution = static_cast<uint8_t>(index >= 0 && index <= 3 ? index : 2);
    SetGrid();
    gridFraction[0] = 1;
    // As a part of a whole note: resolution 2 gives 4 << 2 = 16, so the grid is 1/16 and the half
    // grid 1/32.
    gridFraction[1] = 4 << resolution;
    halfGridFraction[0] = 1;
    halfGridFraction[1] = 4 << (resolution + 1);
    Reduce(gridFraction);
    Reduce(halfGridFraction);
}

// A size outside 7..128 is replaced by 26, not moved to the nearest limit: 200 gives 26.
void CStaffDoc::SetPointSize(int size)
{
    displayPointSize = static_cast<int16_t>(size < 7 || size > 128 ? 26 : size);
}

void CStaffDoc::SetRastralSize(int index)
{
    rastralIndex = static_cast<uint8_t>(index < 0 || index > 8 ? 2 : index);
    // The point size is derived from the checked index, so the two members must be changed
    // together through this setter.
    rastralPointSize = static_cast<int16_t>(RastralPointSize(rastralIndex));
}

void CStaffDoc::OnTimebaseChanged(int hint, intptr_t lparam)
{
    if (hint != 14)
        return;
    // The new timebase sits in the upper half of the low 32 bits: 0x00780000 gives 0x78, which is
    // 120.
    SetTimebase(static_cast<int>((static_cast<uintptr_t>(lparam) >> 16) & 0xFFFF));
}

void CStaffDoc::SetTimebase(int value)
{
    timebase = static_cast<int16_t>(value);
    // Only the tick counts depend on the timebase; the grid fractions depend on the resolution and
    // stay valid.
    SetGrid();
}

int RastralPointSize(int index)
{
    // An invalid index falls back to row 2 here, whereas RastralSizeName answers it with an empty
    // string.
    return kRastral[index < 0 || index > 8 ? 2 : index].points;
}

const char* RastralSizeName(int index)
{
    return index < 0 || index > 8 ? "" : kRastral[index].name;
}

// Reads face, size, bold, italic and character set in that order and stops at the first missing
// field. Fields already read stay changed and the rest keep the caller's values: "Times New
// Roman,240" sets only face and size.
void ParseFontDesc(const char* text, StaffFontDesc& desc)
{
    char buffer[kFontDescBuffer];
    // Works on a copy because strtok_r writes terminators into the text it splits.
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    char* save = nullptr;
    char* token = strtok_r(buffer, ",", &save);
    if (!token)
        return;
    desc.face = token;
    if (!(token = strtok_r(nullptr, ",", &save)))
        return;
    desc.size = static_cast<int16_t>(std::atoi(token));
    if (!(token = strtok_r(nullptr, ",", &save)))
        return;
    desc.bold = Flag(std::atoi(token));
    if (!(token = strtok_r(nullptr, ",", &save)))
        return;
    desc.italic = Flag(std::atoi(token));
    if (!(token = strtok_r(nullptr, ",", &save)))
        return;
    desc.charSet = static_cast<uint16_t>(std::atoi(token));
}

void ReadFontDesc(const char* key, const char* name, StaffFontDesc& desc)
{
    CRegKey reg(key);
    char buffer[kFontDescBuffer];
    reg.GetString(name, "", buffer, sizeof buffer);
    ParseFontDesc(buffer, desc);
}

void WriteFontDesc(const char* key, const char* name, const StaffFontDesc& desc)
{
    CRegKey reg(key, CRegKey::modeCreate);
    char buffer[256];
    // The field order must match the order in which ParseFontDesc reads them.
    std::snprintf(buffer, sizeof buffer, "%s,%d,%d,%d,%d", desc.face.c_str(), desc.size, desc.bold, desc.italic,
                  desc.charSet);
    reg.SetString(name, buffer);
}

CStaffDoc* AttachStaffDoc(const void* view, const void* document, CSeq* song)
{
    Lookups& l = GetLookups();
    // A view that is already attached gets its present object back, and the document and song
    // arguments are then ignored.
    auto found = l.views.find(view);
    if (found != l.views.end())
        return found->second;
    CStaffDoc* doc = nullptr;
    auto d = l.documents.find(document);
    if (d != l.documents.end()) {
        doc = d->second;
    } else {
        // The song is used only when the object is made; further views of the document share the
        // first one's song and settings.
        doc = new CStaffDoc(song, document);
        doc->LoadSettings();
        l.documents[document] = doc;
    }
    l.views[view] = doc;
    return doc;
}

void DetachStaffDoc(const void* view)
{
    Lookups& l = GetLookups();
    auto found = l.views.find(view);
    if (found == l.views.end())
        return;
    CStaffDoc* doc = found->second;
    // The view's own entry has to go before the scan below, or the scan would find it and the
    // object would never be deleted.
    l.views.erase(found);
    for (const auto& [v, d] : l.views)
        if (d == doc)
            return;
    // The map entry is removed first, while the object can still supply its key and so that no
    // lookup can return a deleted object.
    l.documents.erase(doc->GetDocument());
    delete doc;
}

CStaffDoc* FindStaffDoc(const void* view)
{
    Lookups& l = GetLookups();
    auto found = l.views.find(view);
    return found == l.views.end() ? nullptr : found->second;
}

// Only looks up and never creates. The pointer stays valid until the document's last view is
// detached.
CStaffDoc* FindDocumentStaffDoc(const void* document)
{
    Lookups& l = GetLookups();
    auto found = l.documents.find(document);
    return found == l.documents.end() ? nullptr : found->second;
}
