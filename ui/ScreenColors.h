// The program's screen colours: 26 named entries that every view paints with, each a fixed colour
// or one of six system colours (palette roles read at every call, so a new palette shows at
// once); two default tables by the display's colour count, the older "Color Assignments" form,
// the shared pens and brush made from the table, the colour chooser's 16 custom colours, and
// FillBlackRect, which fills at least one device pixel each way even when printing.
#pragma once

#include "platform/ui/SysColor.h"

#include <QBrush>
#include <QPen>
#include <QString>

#include <cstdint>

class CDC;

enum EScreenColor {
    scWindowBackground, scWindowText, scRules, scMajorRules, scValues, scDrawing, scErasing,
    scEvtListNote, scEvtListKeyAft, scEvtListControl, scEvtListPatch, scEvtListChanAft, scEvtListWheel,
    scEvtListSysx, scEvtListSpecial, scNoteOn, scEvents, scMidiClips, scAudioClips, scMarkers, scLoopPoints,
    scPunchPoints, scAudioSamples, scAudioEvents, scAudioPanEnvelope, scAudioVolumeEnvelope,
    kScreenColorCount
};

// System-colour codes: the top four bits 1..6, the rest zero.
enum ESysColorCode : uint32_t {
    kSysWindow = 0x10000000, kSysWindowText = 0x20000000, kSysButtonFace = 0x30000000,
    kSysButtonText = 0x40000000, kSysButtonHighlight = 0x50000000, kSysButtonShadow = 0x60000000,
};
bool IsSysColorCode(uint32_t value);
// The code's colour now, or the value itself as a fixed colour.
COLORREF ResolveScreenColor(uint32_t value);

// The entry's colour now (index 0..25).
COLORREF GetScreenColor(int index);
uint32_t GetScreenColorValue(int index);
void SetScreenColorValue(int index, uint32_t value);
// The entry's string id and its name (also its value name in the settings).
int GetScreenColorNameId(int index);
QString GetScreenColorName(int index);
// The default of an entry for this display: the basic table below 65535 colours.
uint32_t GetDefaultScreenColor(int index);

// Start-up: the defaults, then the older "Color Assignments", then "Colors"; the shared pens.
void InitScreenColors();
void ExitScreenColors();
void LoadScreenColors();
// Writes every entry to "Colors".
void SaveScreenColors();
// The pens and brush made again from the table (ApplyScreenColors in options also repaints).
void RecreateScreenPens();
QPen GetRulesPen();
QPen GetMajorRulesPen();
QPen GetEventsPen();
QBrush GetBackgroundBrush();

// Whether OK in "Colors" saves the table for the next session; on at start, kept for the run.
bool GetSaveScreenColors();
void SetSaveScreenColors(bool on);

// The 16 custom colours of the colour chooser ("Colors", "Custom Colors", exactly 64 bytes);
// anything else reads as zeros.
void LoadCustomColors(COLORREF* colors, int size);
void SaveCustomColors(const COLORREF* colors, int size);

// Fills the rectangle between two corners (logical units, in any order) with black; a zero
// width or height becomes one unit, and at least one device pixel is filled each way.
void FillBlackRect(CDC& dc, int x1, int y1, int x2, int y2);
