/*
 * Draws the parts of a staff, from lines, bars, clefs and signatures to heads, stems, beams, rests
 * and lyric marks, on a CNotationDC. Positions come in as pixels or as diatonic steps, which StepY
 * turns into a y from the staff's top line; sizes are fractions of the head width w and the staff
 * space s, so the picture scales with the notation font. DrawNoteHead picks glyph and ledger lines
 * and passes on to DrawHeadShape, while stems, flags and beams are separate calls. Functions that
 * change the context's colour, font or alignment restore it.
 */
#include "notation/draw/NotationGlyphs.h"

#include "notation/StaffLayout.h"
#include "notation/StaffMath.h"
#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationFont.h"
#include "song/MeterKeyMap.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// Diatonic steps above the C at the clef's base, in the order accidentals are written: 10, 7, 11
// are F, C, G for sharps, and 6, 9, 5 are B, E, A for flats.
const int kSharpSteps[7] = {10, 7, 11, 8, 5, 9, 6};
const int kFlatSteps[7] = {6, 9, 5, 8, 4, 7, 3};

// A percussion line has a single line, so its top and bottom coincide; other staves end four
// spaces down, at y + 24 for s = 6.
int Bottom(const StaffInfo& staff, int s)
{
    return staff.clef == ClefPercussionLine ? staff.y : staff.y + 4 * s;
}

void Dot(CNotationDC& dc, int cx, int cy, int r)
{
    // Ellipse leaves out its right and bottom edge; the + 1 makes the dot 2r + 1 wide and centres
    // it on pixel cx.
    dc.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1, true);
}

void Circle(CNotationDC& dc, int cx, int cy, int r)
{
    dc.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1, false);
}

} // namespace

int StaffBottomY(const StaffInfo& staff, int s)
{
    return Bottom(staff, s);
}

// Black whatever the current colour, so coloured notes keep black ledger lines and stems. Equal
// coordinates on one axis give a rule one unit thick, through FillRect.
void FillLine(CNotationDC& dc, int x1, int y1, int x2, int y2)
{
    const COLORREF old = dc.SetColor(RGB(0, 0, 0));
    dc.FillRect(x1, y1, x2, y2);
    dc.SetColor(old);
}

// Staff lines are drawn in any case; braces, the bars at the right end and the opening line only
// when the song's start is shown, which also moves the staff lines right by a head width to make
// room.
void DrawStaffLines(CNotationDC& dc, const CStaffLayout& layout, int right, int extra, int left, bool finalBar)
{
    const StaffMetrics& m = layout.GetMetrics();
    const int w = m.headWidth, s = m.staffSpace;
    const bool start = layout.IsSongStartShown();
    // Starts one staff before the first visible one.
    const int firstStaff = std::max(0, layout.GetFirstVisibleStaff() - 1);
    for (int i = firstStaff; i < layout.GetStaffCount(); ++i) {
        const StaffInfo& staff = layout.GetStaff(i);
        const int lines = staff.clef == ClefPercussionLine ? 1 : 5;
        for (int k = 0; k < lines; ++k)
            FillLine(dc, left + (start ? w : 0), staff.y + k * s, right + extra, staff.y + k * s);
    }
    if (!start)
        return;
    int firstTop = 0, lastBottom = 0;
    bool any = false;
    for (int e = 0; e < layout.GetTrackEntryCount(); ++e) {
        const StaffTrackEntry& entry = layout.GetTrackEntry(e);
        // An entry with a split pitch owns two staves in a row, and its bars run through both.
        const int last = entry.firstStaff + (entry.splitPitch ? 1 : 0);
        if (last < firstStaff || last >= layout.GetStaffCount())
            continue;
        const StaffInfo& upper = layout.GetStaff(entry.firstStaff);
        const StaffInfo& lower = layout.GetStaff(last);
        // The thick brace covers the middle third of the indent: with w = 12 it runs from left + 4
        // to left + 8. The + 1 on the bottom takes in the lowest staff line.
        if (entry.splitPitch)
            FillLine(dc, left + w - StaffMulDiv(w, 2, 3), upper.y, left + w - StaffMulDiv(w, 1, 3), Bottom(lower, s) + 1);
        int top = upper.y, bottom = Bottom(lower, s) + 1;
        // A single line has no height for a bar to span, so the bar reaches one space above and
        // below it.
        if (upper.clef == ClefPercussionLine && !entry.splitPitch) {
            top = upper.y - s;
            bottom = upper.y + s + 1;
        }
        if (finalBar) {
            // With w = 12 the thick bar fills right - 4 to right and the thin one stands at right
            // - 8.
            FillLine(dc, right - w / 3, top, right, bottom);
            FillLine(dc, right - 2 * (w / 3), top, right - 2 * (w / 3), bottom);
        } else {
            FillLine(dc, right, top, right, bottom);
        }
        if (!any)
            firstTop = upper.clef == ClefPercussionLine ? upper.y - s : upper.y;
        lastBottom = Bottom(lower, s) + 1;
        any = true;
    }
    // One line joins all the staves drawn, from the first entry's top to the last one's bottom.
    if (any)
        FillLine(dc, left + w, firstTop, left + w, lastBottom);
}

// Bars are drawn per track entry, so the space between tracks stays open. Entries whose last staff
// lies beyond the staff count are skipped.
void DrawBarline(const CStaffLayout& layout, CNotationDC& dc, int x, bool doubleBar)
{
    const StaffMetrics& m = layout.GetMetrics();
    const int w = m.headWidth, s = m.staffSpace;
    for (int e = 0; e < layout.GetTrackEntryCount(); ++e) {
        const StaffTrackEntry& entry = layout.GetTrackEntry(e);
        const int last = entry.firstStaff + (entry.splitPitch ? 1 : 0);
        if (last >= layout.GetStaffCount())
            continue;
        const StaffInfo& upper = layout.GetStaff(entry.firstStaff);
        int top = upper.y, bottom = Bottom(layout.GetStaff(last), s) + 1;
        if (upper.clef == ClefPercussionLine && !entry.splitPitch) {
            top = upper.y - s;
            bottom = upper.y + s + 1;
        }
        FillLine(dc, x, top, x, bottom);
        if (doubleBar)
            FillLine(dc, x + w / 3, top, x + w / 3, bottom);
    }
}

// top is the y of the top staff line. A clef glyph's origin sits on the line the clef names: G at
// 3 spaces down, F at 1, C at 2 for alto and at 1 for tenor.
void DrawClef(CNotationDC& dc, const StaffMetrics& m, int x, int top, int clef)
{
    const int s = m.staffSpace, w = m.headWidth;
    switch (clef) {
    case ClefTreble: dc.Glyph('&', x, top + 3 * s); break;
    case ClefOctaveTreble: {
        dc.Glyph('O', x, top + 3 * s);
        // The font has no octave-treble clef: a small "8" below the G clef's tail.
        const GlyphBox clefBox = dc.GetGlyphBox('O');
        // The clef's box is taken above, before the font changes, since the context measures with
        // whatever font is set.
        const QRawFont normal = dc.GetNotationFont();
        QRawFont small = MakeNotationFont(normal.pixelSize() * 0.4);
        dc.SetNotationFont(small);
        const GlyphBox eight = dc.GetGlyphBox('8');
        const int cx = x + clefBox.left + clefBox.width / 2;
        // The clef's lower edge is its origin less ascent plus height. Adding the digit's height
        // puts the digit's top there, as digits stand on their baseline, and s / 4 lets the two
        // overlap a little.
        dc.Glyph('8', cx - eight.width / 2, top + 3 * s - clefBox.ascent + clefBox.height + eight.height - s / 4);
        dc.SetNotationFont(normal);
        break;
    }
    case ClefAlto: dc.Glyph('B', x, top + 2 * s); break;
    case ClefTenor: dc.Glyph('B', x, top + s); break;
    case ClefBass: dc.Glyph('?', x, top + s); break;
    case ClefPercussionStaff:
        dc.FillRect(x, top + s, x + w / 4, top + 3 * s);
        dc.FillRect(x + w / 2, top + s, x + w / 2 + w / 4, top + 3 * s);
        break;
    default: break;
    }
}

// key chooses the symbol and count how many are drawn. With key 0 naturals are drawn, count of
// them, placed where the cancelled flats or sharps stood.
void DrawKeySignature(CNotationDC& dc, int x, int clef, int count, bool naturalsCancelFlats, int key,
                      int topLineStep, int top, int symbolWidth, int s)
{
    if (IsPercussionClef(clef))
        return;
    // The C from which the step tables count, moved down by octaves of 7 steps to suit the clef.
    int base = MiddleCStep;
    if (clef == ClefAlto || clef == ClefTenor || clef == ClefOctaveTreble)
        base = MiddleCStep - 7;
    else if (clef == ClefBass)
        base = MiddleCStep - 14;
    const int symbol = key > 0 ? '#' : key < 0 ? 'b' : 'n';
    const bool sharps = key > 0 || (key == 0 && !naturalsCancelFlats);
    const int* table = sharps ? kSharpSteps : kFlatSteps;
    // The tables hold seven steps, so a larger count must not reach them.
    count = std::clamp(count, 0, 7);
    for (int i = 0; i < count; ++i) {
        int step = base + table[i];
        // In the tenor clef the first and third sharp, F and G, go an octave lower to stay within
        // the staff.
        if (clef == ClefTenor && sharps && (i == 0 || i == 2))
            step -= 7;
        dc.Glyph(symbol, x + i * symbolWidth, StepY(top, topLineStep, step, s));
    }
}

void DrawTimeSignature(CNotationDC& dc, int x, int middleY, int numerator, int denominator, int w, int width, int s)
{
    const int cx = x + width / 2;
    const int g = StaffMulDiv(w, 1, 12);
    auto number = [&](int value, int y) {
        // Numbers outside 0 to 99 are left out.
        if (value < 0 || value >= 100)
            return;
        if (value < 10) {
            const int code = '0' + value;
            dc.Glyph(code, cx - dc.GetGlyphBox(code).advance / 2, y);
            return;
        }
        const int tens = '0' + value / 10, units = '0' + value % 10;
        // Two digits meet at the centre with a gap g on each side: the tens end at cx - g and the
        // units start at cx + g.
        dc.Glyph(tens, cx - g - dc.GetGlyphBox(tens).advance, y);
        dc.Glyph(units, cx + g, y);
    };
    // The digits stand on their baseline: centred on one staff space above and below the middle line.
    const int h = dc.GetGlyphBox('0').height / 2;
    number(numerator, middleY - s + h);
    number(denominator, middleY + s + h);
}

// length counts thirty-second notes: 8 is a quarter, 16 a half, 32 a whole, and 12, 24 and 48
// their dotted forms. Returns the head's y even for a length it cannot draw.
int DrawNoteHead(CNotationDC& dc, const StaffMetrics& m, const StaffInfo& staff, const NoteItem& note, int length,
                 int groupX, int headX, int displacement, COLORREF color, bool stemUp)
{
    const int w = m.headWidth, s = m.staffSpace;
    const int t = staff.topLineStep;
    const int y = StepY(staff.y, t, note.step, s);
    int glyph = 0;
    bool dotted = false;
    switch (length) {
    case 0: case 1: case 2: case 4: case 8: glyph = 'q'; break;
    case 3: case 6: case 12: glyph = 'q'; dotted = true; break;
    case 16: glyph = 'h'; break;
    case 24: glyph = 'h'; dotted = true; break;
    case 32: glyph = 'w'; break;
    case 48: glyph = 'w'; dotted = true; break;
    default: return y;
    }
    const int lx1 = headX - StaffMulDiv(w, 2, 5), lx2 = headX + w + StaffMulDiv(w, 2, 5);
    // Lines lie two steps apart, so the first ledger line is at t + 2. With t = 45 a note at 50
    // gets lines at 47 and 49, and one at 46, in the space above the staff, gets none.
    if (note.step >= t + 2)
        for (int k = t + 2; k <= note.step; k += 2)
            FillLine(dc, lx1, StepY(staff.y, t, k, s), lx2, StepY(staff.y, t, k, s));
    // The lowest line is t - 8 on five lines and t itself on a single one; the first ledger line
    // is two steps below that.
    const int firstBelow = staff.clef == ClefPercussionLine ? t - 2 : t - 10;
    if (note.step <= firstBelow)
        for (int k = firstBelow; k >= note.step; k -= 2)
            FillLine(dc, lx1, StepY(staff.y, t, k, s), lx2, StepY(staff.y, t, k, s));
    // Set after the ledger lines, so the head is drawn over them.
    const COLORREF old = dc.SetColor(color);
    DrawHeadShape(dc, m, glyph, dotted, note, groupX, headX, y, displacement, stemUp);
    dc.SetColor(old);
    return y;
}

// x is the group's position and headX that of this head. The dot is placed from x, so the dots of
// a chord line up even when a head is displaced to the other side of the stem.
void DrawHeadShape(CNotationDC& dc, const StaffMetrics& m, int glyph, bool dotted, const NoteItem& note, int x,
                   int headX, int y, int displacement, bool stemUp)
{
    const int w = m.headWidth, s = m.staffSpace;
    if (dotted)
        Dot(dc, x + dc.GetGlyphBox(glyph).width + StaffMulDiv(w, 4, 9) + std::max(displacement, 0), y + 1,
            StaffMulDiv(s, 2, 9));
    const bool filledHead = glyph == 'q';
    const int top = y - s / 2, bottom = y + s / 2;
    switch (note.percussion & PercHeadMask) {
    case 1:
        // Short notes get a cross and long ones, whose head must look hollow, a diamond. The extra
        // 1 on the end y makes up for Line's excluded end point.
        if (filledHead) {
            dc.Line(headX, y - w / 2, headX + w, y + w / 2 + 1);
            dc.Line(headX, y + w / 2, headX + w, y - w / 2 - 1);
        } else {
            const QPoint d[4] = {{headX, y}, {headX + w / 2, top}, {headX + w, y}, {headX + w / 2, bottom}};
            dc.Polygon(d, 4, false);
        }
        break;
    case 2: {
        const QPoint tri[3] = {{headX, bottom}, {headX + w / 2, top}, {headX + w, bottom}};
        dc.Polygon(tri, 3, filledHead);
        break;
    }
    case 3:
        if (filledHead)
            dc.FillRect(headX, top, headX + w - 1, bottom);
        else {
            const QPoint sq[4] = {{headX, top}, {headX + w - 2, top}, {headX + w - 2, bottom}, {headX, bottom}};
            dc.Polygon(sq, 4, false);
        }
        break;
    case 4: {
        const QPoint d[4] = {{headX, y}, {headX + w / 2, top}, {headX + w, y}, {headX + w / 2, bottom}};
        dc.Polygon(d, 4, filledHead);
        break;
    }
    default: dc.Glyph(glyph, headX, y); break;
    }
    const int cx = headX + w / 2;
    const int mark = (note.percussion & PercMarkMask) >> PercMarkShift;
    if (mark) {
        // The mark goes on the side away from the stem: below the head when the stem points up.
        const int cy = stemUp ? y + StaffMulDiv(s, 10, 7) : y - StaffMulDiv(s, 10, 7);
        if (mark == 2) {
            dc.Line(cx - s / 2, cy, cx + s / 2 + 1, cy);
            dc.Line(cx, cy - s / 2, cx, cy + s / 2 + 1);
        } else {
            Circle(dc, cx, cy, StaffMulDiv(s, 3, 7));
            if (mark == 3)
                dc.Line(cx, cy - StaffMulDiv(s, 3, 4), cx, cy + StaffMulDiv(s, 3, 4) + 1);
        }
    }
    if (note.percussion & PercCircled)
        Circle(dc, cx, y, StaffMulDiv(w - 1, 5, 8));
    if (note.percussion & PercParenthesized) {
        const QFont oldFont = dc.GetTextFont();
        QFont paren(QStringLiteral("Times New Roman"));
        paren.setPixelSize(std::max(1, StaffMulDiv(s, 3, 2)));
        dc.SetTextFont(paren);
        const unsigned align = dc.SetTextAlign(NtaCenter | NtaBaseline);
        // Lowers the baseline so that the parentheses stand about level with the head.
        const int by = y + StaffMulDiv(s, 40, 100);
        dc.Text(headX - StaffMulDiv(w, 1, 3), by, QStringLiteral("("));
        dc.Text(headX + StaffMulDiv(w, 1, 3) + w, by, QStringLiteral(")"));
        dc.SetTextAlign(align);
        dc.SetTextFont(oldFont);
    }
    if (!(note.accidental & AccidentalHidden)) {
        int code = 0;
        switch (note.accidental) {
        case ' ': code = 'n'; break;
        case '"': code = 'a'; break;
        case '#': code = '#'; break;
        case 'b': code = 'b'; break;
        case 'x': code = '!'; break;
        default: break;
        }
        if (code) {
            const GlyphBox b = dc.GetGlyphBox(code);
            // The accidental's ink ends here, a quarter head width left of the head and further
            // left by any displacement. With headX 100 and w 12 that is 97; a glyph with left 1
            // and width 8 then has its origin at 88.
            const int right = headX - StaffMulDiv(w, 1, 4) - std::abs(displacement);
            dc.Glyph(code, right - b.left - b.width, y);
        }
    }
}

// Returns the number of flags, and with a null dc does nothing else, so a caller can ask without
// drawing. Lengths without a stem return early: -1 for zero or less, 0xFFFF for others such as 32
// and 48.
int DrawStemAndFlag(CNotationDC* dc, const StaffMetrics& m, int x, int headY, int stemEndY, const NoteItem& note,
                    int length, bool stemUp, bool drawStem, bool drawFlag)
{
    int flags;
    switch (length) {
    case 1: flags = 3; break;
    case 2: case 3: flags = 2; break;
    case 4: case 6: flags = 1; break;
    case 8: case 12: case 16: case 24: flags = 0; break;
    default: return length <= 0 ? -1 : 0xFFFF;
    }
    if (!dc)
        return flags;
    const int w = m.headWidth, s = m.staffSpace;
    // How far the stem's start moves from the head's centre towards the stem's end. Negative
    // values start it on the far side: with s = 8 the default is -2, so an upward stem starts at
    // headY + 2, inside the head.
    int inside;
    switch (note.percussion & PercHeadMask) {
    case 1: inside = length <= 8 ? -w / 2 : 0; break;
    case 2: inside = stemUp ? w / 2 : -w / 2; break;
    case 3: inside = -w / 2; break;
    case 4: inside = 0; break;
    default: inside = -s / 4; break;
    }
    const int start = stemUp ? headY - inside : headY + inside;
    // Upward stems stand on the head's right edge, downward ones on its left.
    const int sx = stemUp ? x + w - 1 : x;
    if (drawStem)
        FillLine(*dc, sx, stemEndY, sx, start);
    if (drawFlag && flags > 0) {
        static const int up[3] = {'c', 'e', 'j'}, down[3] = {'d', 'f', 'l'};
        dc->Glyph(stemUp ? up[flags - 1] : down[flags - 1], sx, stemEndY);
    }
    return flags;
}

// Compares how far the outer notes lie from the middle, in steps. With the middle at 41, notes
// from 38 to 43 give 2 < 3 and the stem goes up; a tie, such as one note on the middle line, goes
// down. On a single line the middle is a step above it, so notes on the line get upward stems.
bool StemUpByPosition(int lowest, int highest, const StaffInfo& staff)
{
    const int middle = staff.clef == ClefPercussionLine ? staff.topLineStep + 1 : staff.topLineStep - 4;
    return highest - middle < middle - lowest;
}

// Half a staff space, but at least one unit less than the 6/8 space from bar to bar, and never
// under 1. With s = 8 bars are 4 thick and 6 apart.
int BeamThickness(int s)
{
    return std::max(1, std::min(s * 4 / 8, s * 6 / 8 - 1));
}

void DrawBeams(CNotationDC& dc, const StaffMetrics& m, int x1, int y, int x2, int count, bool stemUp)
{
    DrawBeamBars(dc, m, x1, y, x2, 0, std::clamp(count, 1, 4), stemUp);
}

// Draws bars from up to but not including to, with bar 0 outermost; later bars stack towards the
// heads. With s = 8 and y = 100, bars 0 and 1 cover 96 to 100 and 102 to 106 for upward stems, 100
// to 104 and 94 to 98 for downward ones.
void DrawBeamBars(CNotationDC& dc, const StaffMetrics& m, int x1, int y, int x2, int from, int to, bool stemUp)
{
    const int w = m.headWidth, s = m.staffSpace;
    const int t = BeamThickness(s), p = s * 6 / 8;
    for (int i = std::max(from, 0); i < std::min(to, 4); ++i) {
        if (stemUp) {
            // The bars span the stems on the heads' right edges; the final + 1 takes in the last
            // stem.
            const int top = y - t + i * p;
            dc.FillRect(x1 + w - 1, top, x2 + w - 1 + 1, top + t);
        } else {
            const int top = y - i * p;
            dc.FillRect(x1, top, x2 + 1, top + t);
        }
    }
}

// A negative position means a rest for the whole measure, which ignores length and restStep.
// Otherwise position counts 48ths of a whole note when unit is 48, else thirty-seconds. Bit 0x80
// in restStep puts the rest on the staff's middle line.
void DrawRest(CNotationDC& dc, const StaffMetrics& m, const MeasureSlot& slot, const StaffInfo& staff, int position,
              int length, int unit, int xOrigin, int restStep)
{
    const int w = m.headWidth, s = m.staffSpace;
    const bool line = staff.clef == ClefPercussionLine;
    int y;
    if (line)
        y = staff.y;
    else if (restStep & 0x80)
        y = staff.y + 2 * s;
    else
        y = StepY(staff.y, staff.topLineStep, restStep, s);
    const int ppw = slot.pixelsPerWhole;
    int x;
    if (position < 0) {
        // A whole-measure rest, centred in the measure's note area.
        const int end = (slot.Length32() * ppw + 16) >> 5;
        // end is the measure's length in pixels, rounded: 24 thirty-seconds at 100 pixels per
        // whole give 2416 >> 5 = 75. The lead-in is taken off before halving.
        const int cx = xOrigin + (end - slot.leadIn + 1) / 2;
        x = cx - w / 2;
        int top = staff.y + s;
        if (line)
            top = staff.y;
        // Measures of two whole notes or more counted in half notes get a block a full space high
        // instead of half a space.
        const bool breve = slot.Length32() >= 64 && slot.beatLength == 16;
        dc.FillRect(x, top, x + w, top + (breve ? s : s / 2));
        return;
    }
    // Both units lead to the same place: at 96 pixels per whole, 12 of 48 and 8 of 32 are both 24
    // pixels in.
    x = unit == 48 ? xOrigin + (position * ppw + 24) / 48 : xOrigin + ((position * ppw + 16) >> 5);
    int glyph = 0, blockWidth = 0;
    bool dotted = false;
    switch (length) {
    case 1: glyph = 'u'; break;
    case 2: glyph = 't'; break;
    case 3: glyph = 't'; dotted = true; break;
    case 4: glyph = 's'; break;
    case 6: glyph = 's'; dotted = true; break;
    case 8: glyph = 'r'; break;
    case 12: glyph = 'r'; dotted = true; break;
    case 16: case 24: case 32: case 48: blockWidth = w; dotted = length == 24 || length == 48; break;
    default: return;
    }
    if (glyph) {
        const int gy = line && length <= 3 ? y - s : y;
        dc.Glyph(glyph, x, gy);
    } else {
        int top, bottom, ledgerY;
        // A half rest sits on its line and a whole rest hangs from the line above: with s = 8 and
        // y = 100 they fill 96 to 100 and 92 to 96. On a single line the whole rest hangs from
        // that line itself.
        if (length <= 24) {
            top = y - s / 2;
            bottom = y;
            ledgerY = y;
        } else {
            top = line ? y : y - s;
            bottom = top + s / 2;
            ledgerY = top;
        }
        dc.FillRect(x, top, x + w, bottom);
        const int staffBottom = Bottom(staff, s);
        // A block moved off the staff needs a short line of its own to sit on or hang from.
        if (!line && (ledgerY < staff.y || ledgerY > staffBottom))
            FillLine(dc, x - StaffMulDiv(w, 2, 5), ledgerY, x + w + StaffMulDiv(w, 2, 5), ledgerY);
    }
    if (dotted) {
        const int gw = glyph ? dc.GetGlyphBox(glyph).width : blockWidth;
        Dot(dc, x + StaffMulDiv(w, 4, 9) + gw, y - s / 2 + 1, StaffMulDiv(s, 2, 9));
    }
}

// About one hyphen per five head widths, at least one, centred as a group between the ends. With w
// = 10 from 0 to 170 there are three, at 35, 85 and 135.
void DrawHyphens(CNotationDC& dc, const StaffMetrics& m, int xFrom, int xTo, int y)
{
    const int w = std::max<int>(m.headWidth, 1);
    const int count = std::max(1, (xTo - xFrom) / (5 * w));
    const int span = (count - 1) * 5 * w;
    const int start = (xFrom + xTo) / 2 - span / 2;
    // Centres each hyphen on its x but keeps the caller's vertical reference.
    const unsigned align = dc.SetTextAlign((dc.GetTextAlign() & NtaVertMask) | NtaCenter);
    for (int i = 0; i < count; ++i)
        dc.Text(start + i * 5 * w, y, QStringLiteral("-"));
    dc.SetTextAlign(align);
}

void DrawExtender(CNotationDC& dc, const StaffMetrics& m, int xFrom, int xTo, int y)
{
    const int w = m.headWidth;
    // Leaves a small gap after the syllable, 2 pixels for w = 12; an extender that would start at
    // or past xTo is left out.
    const int start = xFrom + (w + 4) / 8;
    if (start < xTo)
        FillLine(dc, start, y, xTo + w, y);
}

// Fits a treble staff with key and time signature into r and returns false, with nothing drawn,
// when no size fits. The rectangle counts as nine head widths by six staff spaces: the staff takes
// four and starts two below the top.
bool DrawSignaturePreview(CNotationDC& dc, const CRect& r, const MeterKeyEntry& entry)
{
    const int c = (r.Width() + 4) / 9, d = (r.Height() - 1) / 6;
    if (c <= 0 || d <= 0)
        return false;
    // The font's own proportions (head width and staff space per em) pick the starting size.
    static const GlyphBox reference = GetGlyphBox(MakeNotationFont(1000), 'q');
    const int byWidth = StaffMulDiv(c, 1000, std::max(reference.width, 1));
    const int bySpace = d * 4;
    const QRawFont saved = dc.GetNotationFont();
    // The estimate comes from rounded measurements, so sizes are tried downwards until the head's
    // real width and the staff space fit.
    for (int size = std::min(byWidth, bySpace); size >= 1; --size) {
        const QRawFont font = MakeNotationFont(size);
        const int w = GetGlyphBox(font, 'q').width;
        const int s = std::max(1, size / 4);
        if (c < w || d < s)
            continue;
        // The signature functions draw and measure with the context's font, so it has to be set
        // before them.
        dc.SetNotationFont(font);
        const int sharpWidth = GetGlyphBox(font, '#').advance;
        const int top = r.top + 2 * s;
        const int count = std::min(7, std::abs(entry.key));
        DrawKeySignature(dc, r.left + w / 2, ClefTreble, count, false, entry.key, 45, top, sharpWidth, s);
        // beatValue is a power of two: 2 gives 4 and 3 gives 8.
        const int denominator = entry.beatValue >= 0 && entry.beatValue < 7 ? 1 << entry.beatValue : 0;
        DrawTimeSignature(dc, r.left + sharpWidth * count + w, top + 2 * s, entry.beats, denominator, w, 3 * w / 2, s);
        for (int k = 0; k < 5; ++k)
            FillLine(dc, r.left, top + k * s, r.right, top + k * s);
        dc.SetNotationFont(saved);
        return true;
    }
    return false;
}
