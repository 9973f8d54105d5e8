// The drawing primitives of the notation: rules, staff and bar lines, clefs, key and time
// signatures, note heads with ledger lines and percussion shapes, stems and flags, beams, rests,
// lyric hyphens and extenders, and the meter/key preview of the transport bar.
#pragma once

#include "notation/StaffMetrics.h"
#include "notation/StaffRecords.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SysColor.h"

class CNotationDC;
class CStaffLayout;
struct MeterKeyEntry;

// y of a diatonic step on a staff whose top line (step t) is at y0: half a staff space a step.
inline int StepY(int y0, int t, int step, int s) { return y0 + ((t - step) * s + 1) / 2; }
// Bottom line of a staff (its only line on a percussion line).
int StaffBottomY(const StaffInfo& staff, int s);

// A black rule between two corners.
void FillLine(CNotationDC& dc, int x1, int y1, int x2, int y2);
void DrawStaffLines(CNotationDC& dc, const CStaffLayout& layout, int right, int extra, int left, bool finalBar);
void DrawBarline(const CStaffLayout& layout, CNotationDC& dc, int x, bool doubleBar);
void DrawClef(CNotationDC& dc, const StaffMetrics& m, int x, int top, int clef);
void DrawKeySignature(CNotationDC& dc, int x, int clef, int count, bool naturalsCancelFlats, int key,
                      int topLineStep, int top, int symbolWidth, int s);
void DrawTimeSignature(CNotationDC& dc, int x, int middleY, int numerator, int denominator, int w, int width, int s);

// One head of a note item at its step (ledger lines, head, marks, parentheses, accidental, dot);
// answers the head's y. Lengths are the group's in 32nds (48th groups as they are).
int DrawNoteHead(CNotationDC& dc, const StaffMetrics& m, const StaffInfo& staff, const NoteItem& note, int length,
                 int groupX, int headX, int displacement, COLORREF color, bool stemUp);
void DrawHeadShape(CNotationDC& dc, const StaffMetrics& m, int glyph, bool dotted, const NoteItem& note, int x,
                   int headX, int y, int displacement, bool stemUp);
// Flags of a length: 0..3, -1 for no length, 0xFFFF for lengths that take no stem; with a null dc
// only the count.
int DrawStemAndFlag(CNotationDC* dc, const StaffMetrics& m, int x, int headY, int stemEndY, const NoteItem& note,
                    int length, bool stemUp, bool drawStem, bool drawFlag);
bool StemUpByPosition(int lowest, int highest, const StaffInfo& staff);
// Beam bar thickness and the distance of two bars.
int BeamThickness(int s);
void DrawBeams(CNotationDC& dc, const StaffMetrics& m, int x1, int y, int x2, int count, bool stemUp);
// Bars from..to-1 of a beam (bar 0 at y), for stubs and shared bars.
void DrawBeamBars(CNotationDC& dc, const StaffMetrics& m, int x1, int y, int x2, int from, int to, bool stemUp);
// A rest at a position of its slot (-1: the whole measure, centred); restStep with bit 7 set is
// the middle line.
void DrawRest(CNotationDC& dc, const StaffMetrics& m, const MeasureSlot& slot, const StaffInfo& staff, int position,
              int length, int unit, int xOrigin, int restStep);
void DrawHyphens(CNotationDC& dc, const StaffMetrics& m, int xFrom, int xTo, int y);
void DrawExtender(CNotationDC& dc, const StaffMetrics& m, int xFrom, int xTo, int y);
// The meter and key of an entry on a small staff filling the rectangle; false when even the
// smallest font does not fit.
bool DrawSignaturePreview(CNotationDC& dc, const CRect& r, const MeterKeyEntry& entry);
