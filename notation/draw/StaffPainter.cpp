/*
 * Paints a laid-out score into a notation device context: measure headers, then notes and rests,
 * then the lyrics, chords, expressions and pedal marks around them. PaintLayout does the full
 * paint; RepaintHighlights later redraws what changed colour between two song times. PaintNotes
 * records the highest and lowest inked row of each staff in m_top and m_bottom, and the symbol
 * painters place themselves by these rows, so notes have to be painted first. Positions come from
 * the layout's measure slots, where slot 1 is the first measure shown and slot 0 the one before
 * it, walked for what carries over.
 */
#include "notation/draw/StaffPainter.h"

#include "editing/TrkEvtSelection.h"
#include "notation/StaffMath.h"
#include "notation/draw/ChordDraw.h"
#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationFont.h"
#include "notation/draw/NotationGlyphs.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The text as it fits a width on one line: whole, or cut with an ellipsis (the ellipsis alone at
// the least).
QString FitLabel(CNotationDC& dc, const QString& text, int width)
{
    if (dc.TextExtent(text).width() <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QString cut = text;
    while (!cut.isEmpty() && dc.TextExtent(cut + ellipsis).width() > width)
        cut.chop(1);
    return cut.trimmed() + ellipsis;
}

// The lowest row a staff's clef inks (the staff's bottom line for the clefs that stay inside it).
int ClefInkBottom(CNotationDC& dc, const StaffMetrics& m, const StaffInfo& staff)
{
    const int s = m.staffSpace;
    if (staff.clef != ClefTreble && staff.clef != ClefOctaveTreble)
        return StaffBottomY(staff, s);
    const GlyphBox b = dc.GetGlyphBox(staff.clef == ClefTreble ? '&' : 'O');
    // The clef glyph's baseline lies three spaces below the top line. Its ink starts b.ascent
    // above that baseline and is b.height tall, which gives the bottom row.
    const int tail = staff.y + 3 * s - b.ascent + b.height;
    if (staff.clef == ClefTreble)
        return tail;
    // The octave clef's small "8" under the tail, placed as DrawClef places it.
    const QRawFont normal = dc.GetNotationFont();
    // GetGlyphBox measures in the current notation font, so the small font has to be selected for
    // the "8" and the normal one put back before returning.
    dc.SetNotationFont(MakeNotationFont(normal.pixelSize() * 0.4));
    const GlyphBox eight = dc.GetGlyphBox('8');
    dc.SetNotationFont(normal);
    return tail + eight.height - s / 4 - eight.ascent + eight.height;
}

// Follows the sharedRest links to the group that has none. At most 64 links are followed, so a
// chain that loops back on itself still ends.
const NoteGroup* ChainEnd(const NoteGroup* g)
{
    int guard = 0;
    while (g->sharedRest && guard++ < 64)
        g = g->sharedRest;
    return g;
}

// A group's length counts 32nds of a whole note, or 48ths for triplets. Both divide 96, so a voice
// that mixes them can add up its position exactly: an eighth is 4/32 = 12/96, a triplet eighth is
// 4/48 = 8/96. From96 rounds down when the position is not on the unit's grid.
int To96(int value, int unit) { return unit == 48 ? value * 2 : value * 3; }
int From96(int value, int unit) { return unit == 48 ? value / 2 : value / 3; }

// Gives the top note of a group, since callers take the head of the list as the lowest step and
// its end as the highest. A null list gives null.
const NoteItem* LastNote(const NoteItem* n)
{
    while (n && n->next)
        n = n->next;
    return n;
}

// The first line of a text without a trailing "-" (which sets hyphen), at most 31 characters.
QString FirstLine(const char* text, bool& hyphen)
{
    std::string line(text ? text : "");
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos)
        line.resize(end);
    // The hyphen is looked for before the cut to 31 characters, so a long syllable that ends in
    // "-" still gets its connecting hyphens.
    hyphen = !line.empty() && line.back() == '-';
    if (hyphen)
        line.pop_back();
    if (line.size() > 31)
        line.resize(31);
    return QString::fromLatin1(line.c_str());
}

// Asks DrawStemAndFlag for the flag count by passing no device context, so nothing is drawn.
// Results outside 0 to 3, among them the 0xFFFF that PaintVoice also tests for, become 0.
int Flags(int length)
{
    const int f = DrawStemAndFlag(nullptr, StaffMetrics{}, 0, 0, 0, NoteItem{}, length, true, false, false);
    return f < 0 || f > 3 ? 0 : f;
}
} // namespace

CStaffPainter::CStaffPainter(CStaffLayout& layout, const CNotationFonts& fonts) : m_layout(layout), m_fonts(fonts) {}

// Turns a position in 32nds or 48ths into a layout x, rounded to the nearest pixel. With 160
// pixels to the whole note, 8/32 and 12/48 both land 40 pixels after the slot's origin. The
// product is formed in 64 bits so that a wide zoom cannot overflow it.
int CStaffPainter::PositionX(int slot, int position, int unit) const
{
    const MeasureSlot& s = m_layout.GetSlot(slot);
    if (unit == 48)
        return s.xOrigin + static_cast<int>((static_cast<int64_t>(position) * s.pixelsPerWhole + 24) / 48);
    return s.xOrigin + static_cast<int>((static_cast<int64_t>(position) * s.pixelsPerWhole + 16) >> 5);
}

// The same for an offset in ticks, where the timebase counts ticks to a quarter note and 4 * T
// makes a whole note. With T = 120 and 160 pixels to the whole, offset 120 gives (19200 + 240) /
// 480 = 40. Half a head width is added so that symbols centre on the note head and not on its left
// edge.
int CStaffPainter::OffsetX(int slot, int32_t offset) const
{
    const MeasureSlot& s = m_layout.GetSlot(slot);
    const int T = std::max<int>(m_layout.Settings().timebase, 1);
    return static_cast<int>((static_cast<int64_t>(offset) * s.pixelsPerWhole + 2 * T) / (4 * T)) + s.xOrigin +
           Metrics().headWidth / 2;
}

// Computes the box of a note head in r and returns the displacement that DrawNoteHead needs. The
// two differ: placements 3 and 4 move the box itself, while the other nonzero values leave the box
// at x and report a displacement alone.
int CStaffPainter::NoteHeadRect(int x, const NoteItem& note, int length, int staff, CRect& r) const
{
    const StaffMetrics& m = Metrics();
    // The thresholds hold for both units: a half note is 16/32, and a half-note triplet member is
    // a third of a whole note, 16/48.
    const int w = length < 16 ? m.headWidth : length < 32 ? m.halfHeadWidth : m.wholeHeadWidth;
    // One pixel less than the head width, so that two heads side by side overlap by the one column
    // where the stem runs.
    const int d = w - 1;
    int left = x, disp;
    switch (note.flags & HeadPlacementMask) {
    case 0: disp = 0; break;
    case 3: left -= d; disp = -d; break;
    case 4: left += d; disp = d; break;
    case 6: disp = -d; break;
    default: disp = d; break;
    }
    const StaffInfo& st = m_layout.GetStaff(staff);
    const int s = m.staffSpace;
    // Steps count half spaces, upward, while y grows downward. With s = 8, a note two steps below
    // the top line gets (2 * 8 + 1) >> 1 = 8, less 4, so its box runs from 4 to 12 and is centred
    // on the second line. The shift rounds down for notes above the staff too, where the product
    // is negative.
    const int top = st.y + (((st.topLineStep - note.step) * s + 1) >> 1) - s / 2;
    r = CRect(left, top, left + w, top + s);
    return disp;
}

// The shortest time a note stays lit. Without a setting it is just over half a grid step, so that
// very short notes do not flash by unseen.
int CStaffPainter::GetMinHighlightTicks() const
{
    const CStaffDoc& d = m_layout.Settings();
    return d.minHighlightTicks ? d.minHighlightTicks : d.halfGridTicks + 1;
}

// Chooses the colour by the first rule that applies: black on paper, grey for the event being
// dragged, the lit colour while it sounds, the selection colour, else black. The repaint methods
// call this for the old and the new time and redraw when the two answers differ, so the result
// must depend on time through nowTime alone.
COLORREF CStaffPainter::NoteColor(CStream* clip, int index, int32_t nowTime, int32_t endForNonNotes) const
{
    if (printing)
        return RGB(0, 0, 0);
    if (clip && clip == draggedClip && index == draggedIndex)
        return RGB(128, 128, 128);
    if ((playing || scrubbing) && clip) {
        int32_t time = 0;
        const CEvent* e = clip->GetEventPtr(index, &time);
        if (e) {
            // Notes and hairpins end by their own duration. Other events have none, so the caller
            // passes the time of the next symbol of the same kind, and a lyric stays lit until the
            // next one begins.
            int32_t end = endForNonNotes;
            if (e->GetType() == CEvent::Note)
                end = time + std::max(e->GetDuration(), GetMinHighlightTicks());
            else if (e->GetType() == CEvent::Hairpin)
                end = time + e->GetDuration();
            // The interval is open at its end, so of two notes that follow each other without a
            // gap, the first goes dark at the very time the second lights up.
            if (nowTime >= time && nowTime < end)
                return GetScreenColor(scNoteOn);
        }
    }
    if (selection && clip && selection->IsEventSelected(clip, index))
        return GetScreenColor(scValues);
    return RGB(0, 0, 0);
}

// Inverts the part of the now line that crosses the given area, if it does. Callers use it in
// pairs around a redraw: the first call takes the line off the pixels, the second puts it back, so
// an unpaired call would leave a gap or a stray piece. INT32_MIN in nowMarkerX means that no line
// is on screen.
void CStaffPainter::InvertNowMarker(CNotationDC& dc, int xStart, int y, int width, int height) const
{
    if (printing || nowMarkerX == INT32_MIN)
        return;
    if (nowMarkerX >= xStart && nowMarkerX < xStart + width)
        dc.InvertLine(nowMarkerX, y, y + height);
}

// Widens the inked range of a staff to take in row y. Groups of slot 0 are passed with visible
// false, so a measure that is off screen does not push the lyrics or chords away.
void CStaffPainter::Grow(int staff, int y, bool visible)
{
    if (!visible)
        return;
    m_top[staff] = std::min(m_top[staff], y);
    m_bottom[staff] = std::max(m_bottom[staff], y);
}

// Paints everything in layout coordinates, shifted by the origin, and puts back the colour, font,
// alignment and painter state it changed. The order matters: symbols read the rows that PaintNotes
// gathers, and the now line is inverted last so that it lies over finished pixels.
void CStaffPainter::PaintLayout(CNotationDC& dc, int firstMeasure, int right, int extra, bool finalBar)
{
    QPainter& p = dc.Painter();
    p.save();
    const COLORREF oldColor = dc.SetColor(RGB(0, 0, 0));
    const QRawFont oldNotation = dc.GetNotationFont();
    const unsigned oldAlign = dc.SetTextAlign(NtaLeft | NtaBaseline);
    dc.SetNotationFont(m_fonts.notation);
    if (!paintWithoutErasing)
        p.fillRect(QRect(0, 0, clientWidth, clientHeight), Qt::white);
    const int ox = m_layout.GetOriginX(), oy = m_layout.GetOriginY();
    p.translate(-ox, -oy);
    PaintMeasureHeaders(dc, firstMeasure, right, extra, finalBar);

    const StaffMetrics& m = Metrics();
    const int last = m_layout.GetLastSlot();
    bool clipped = false;
    if (m_layout.IsSongStartShown() && last >= 1) {
        const MeasureSlot& s1 = m_layout.GetSlot(1);
        const bool signature = (s1.flags & (SlotTimeSigShown | SlotKeySigCountMask)) != 0;
        // Where the measure's contents begin, right of the clef and any signatures. The lead-in of
        // a measure without signatures includes one head width of free room, which
        // PaintMeasureHeaders takes off in the same way.
        const int start = s1.xOrigin - s1.leadIn + (signature ? 0 : m.headWidth);
        if (ox < start) {
            // On paper the clip ends with the last measure, since the page width need not match
            // the window's client width.
            const int clipRight = printing ? PositionX(last, m_layout.GetSlot(last).Length32(), 32) : ox + clientWidth;
            // This inner save holds the clip and has to be undone before the chords, which are
            // painted unclipped, and before the final restore, which would otherwise pop the wrong
            // state.
            p.save();
            p.setClipRect(QRect(start, oy, std::max(clipRight - start, 0), clientHeight), Qt::IntersectClip);
            clipped = true;
        }
    }
    PaintNotes(dc);
    PaintLyrics(dc, now, now, true);
    if (clipped)
        p.restore();
    PaintChords(dc, now, now, true);
    PaintExpressions(dc, now, now, true);
    PaintPedals(dc, now, now, true);
    if (!printing) {
        // Remembers where the line was drawn, because InvertNowMarker has to find the same column
        // later. Printing leaves the stored value alone.
        nowMarkerX = TimeToX(now);
        if (nowMarkerX != INT32_MIN)
            dc.InvertLine(nowMarkerX, oy, oy + clientHeight);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetNotationFont(oldNotation);
    dc.SetColor(oldColor);
    p.restore();
}

// Places the headers from right to left: x starts at the lead-in before the notes and moves left
// past the time signature, then the key signature, and ends at the clef or barline. At the start
// of the song the clef, track names and measure number take the barline's place.
void CStaffPainter::PaintMeasureHeaders(CNotationDC& dc, int firstMeasure, int right, int extra, bool finalBar)
{
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth, s = m.staffSpace;
    // Starts one staff above the first visible one, clamped to the first staff of all.
    const int firstStaff = std::max(0, m_layout.GetFirstVisibleStaff() - 1);
    const int clefWidth = m.bassClefWidth;
    for (int k = 1; k <= m_layout.GetLastSlot(); ++k) {
        const MeasureSlot& slot = m_layout.GetSlot(k);
        const bool timeSig = (slot.flags & SlotTimeSigShown) != 0;
        const int keyCount = (slot.flags & SlotKeySigCountMask) >> SlotKeySigCountShift;
        int x = slot.xOrigin - (slot.leadIn - (!timeSig && !keyCount ? w : 0));
        if (timeSig) {
            x -= 2 * w;
            for (int i = firstStaff; i < m_layout.GetStaffCount(); ++i) {
                const StaffInfo& st = m_layout.GetStaff(i);
                const int middle = st.clef == ClefPercussionLine ? st.y : st.y + 2 * s;
                // The beat length counts 32nds, so 8 gives a denominator of 32 / 8 = 4. A zero
                // length passes 0 in place of a division by zero.
                DrawTimeSignature(dc, x, middle, slot.beats, slot.beatLength ? 32 / slot.beatLength : 0, w, 2 * w, s);
            }
        }
        if (keyCount) {
            // Room is taken for the count in the slot's flags, which is shared by all staves. Each
            // staff draws its own count from keyDisplay, so signatures of unequal length still
            // begin at the same x.
            x -= m.sharpWidth * keyCount + w / 2;
            for (int i = firstStaff; i < m_layout.GetStaffCount(); ++i) {
                const StaffInfo& st = m_layout.GetStaff(i);
                DrawKeySignature(dc, x, st.clef, slot.keyDisplay[i] & KeyDisplayCountMask,
                                 (slot.keyDisplay[i] & KeyDisplayCancelsFlats) != 0, slot.keySig[i], st.topLineStep,
                                 st.y, m.sharpWidth, s);
            }
        }
        int left = x;
        if (k == 1 && m_layout.IsSongStartShown()) {
            const int clefX = x - w - clefWidth + StaffMulDiv(w, 2, 3);
            for (int i = firstStaff; i < m_layout.GetStaffCount(); ++i)
                DrawClef(dc, m, clefX, m_layout.GetStaff(i).y, m_layout.GetStaff(i).clef);
            const QFont oldFont = dc.GetTextFont();
            if (m_layout.GetTrackEntryCount() > 1) {
                dc.SetTextFont(m_fonts.text[StaffFontTrack]);
                for (int e = 0; e < m_layout.GetTrackEntryCount(); ++e) {
                    const StaffTrackEntry& entry = m_layout.GetTrackEntry(e);
                    // A track with a split pitch owns two staves, and its label goes under the
                    // lower one.
                    const int lastStaff = entry.firstStaff + (entry.splitPitch ? 1 : 0);
                    if (lastStaff < firstStaff || lastStaff >= m_layout.GetStaffCount())
                        continue;
                    const StaffInfo& st = m_layout.GetStaff(lastStaff);
                    const CTrack* track = m_layout.GetSong() ? m_layout.GetSong()->GetTrack(entry.track) : nullptr;
                    const QString name = QString::asprintf("%d: %s", entry.track + 1, track ? track->GetName() : "");
                    // Below the clef's tail, which hangs under a treble staff, and below a time
                    // signature, which a percussion line has across it.
                    int top = std::max(StaffBottomY(st, s) + s, ClefInkBottom(dc, m, st) + s / 3);
                    if (st.clef == ClefPercussionLine && timeSig)
                        top = std::max(top, st.y + 2 * s + s / 3);
                    const int noteStart = slot.xOrigin - slot.leadIn - (st.clef == ClefPercussionLine ? 2 * w : w / 2);
                    // One line under the staff, beginning clear of the line that joins the staves
                    // at their left edge and cut short (with an ellipsis) before the first note or
                    // text under the staff; none when the line would reach the clef of the staff
                    // below (which rises about two spaces over its top line). Wrapped into the room
                    // before the measure's notes, a label broke after its number.
                    int bottom = top + st.bottomMargin;
                    if (lastStaff + 1 < m_layout.GetStaffCount())
                        bottom = std::min(bottom, m_layout.GetStaff(lastStaff + 1).y - 3 * s);
                    // Kept at 1 or more, so that the height test below cannot pass with no room at
                    // all.
                    const int lineHeight = std::max(dc.TextExtent(QStringLiteral("0")).height(), 1);
                    const int labelLeft = clefX + std::max(2, w / 4);
                    // The widest of three limits wins: the start of the notes, the place left of
                    // the signatures, or the point LabelEnd finds free of music. LabelEnd may
                    // return INT32_MIN, which the other two then outweigh before labelLeft is
                    // taken off.
                    const int room = std::max({noteStart, x - w, LabelEnd(dc, lastStaff)}) - labelLeft;
                    if (bottom - top >= lineHeight && room > 0)
                        dc.TextInRect(FitLabel(dc, name, room),
                                      CRect(labelLeft, top, labelLeft + room, top + lineHeight),
                                      DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
                }
            }
            if (m_layout.GetStaffCount() > 0) {
                dc.SetTextFont(m_fonts.text[StaffFontMeasNum]);
                const unsigned align = dc.SetTextAlign(NtaLeft | NtaBottom);
                dc.Text(x - w - clefWidth, m_layout.GetStaff(0).y - s * 3 / 2, QString::asprintf("%u ", firstMeasure + k - 1));
                dc.SetTextAlign(align);
            }
            dc.SetTextFont(oldFont);
            left = clefX;
        } else {
            // With a signature the bar stands clear of it by a third plus a half of a head width;
            // without one it sits directly at the measure's edge.
            const int barX = timeSig || keyCount ? x - (w / 3 + w / 2) : x - 1;
            DrawBarline(m_layout, dc, barX, keyCount != 0);
        }
        // The staff lines span the whole system, so they are drawn once, with the first slot,
        // whose left edge is known by now.
        if (k == 1)
            DrawStaffLines(dc, m_layout, right, extra, left - w, finalBar);
    }
}

// Decides whether the group at position p starts a beam and how far the beam reaches. On success
// ctx holds its first and last group, stem direction, height and shortest length, which PaintVoice
// uses until it has passed the last group. For a triplet it also finds the end of the tuplet run,
// its number and whether it needs a bracket, and it does so even when it returns false.
bool CStaffPainter::FindBeamGroup(int p, const NoteGroup* g, bool& up, BeamContext& ctx, int slotIndex) const
{
    const MeasureSlot& slot = m_layout.GetSlot(slotIndex);
    const int unit = g->unit;
    const bool triplet = unit == 48;
    // The beat in the group's own unit: a quarter beat is 8/32, or 12/48 for triplets.
    int L = triplet ? ctx.beatLength * 3 / 2 : ctx.beatLength;
    // Opens a tuplet run. PaintVoice clears the pointer after drawing the number, so later calls
    // inside the same run keep the first group they were given.
    if (triplet && !ctx.tupletFirst) {
        ctx.tupletFirst = g;
        ctx.tupletLast = nullptr;
    }
    // A beam spans at most a quarter note to begin with; the cases below widen it.
    int b = std::min(L, triplet ? 12 : 8);
    int shortest = 8;
    int h = 0;
    if (ctx.compound && b < 8 && !triplet) {
        if (b <= 2)
            shortest = 255;
        // Compound meters beam three beats together: in 6/8 the beat is 4, so the span becomes 12
        // and a measure holds two groups of three eighths.
        b *= 3;
    } else if (ctx.compound && L == 8 && !triplet) {
        if (p % 8 == 0) {
            // How many eighths are left in the current dotted half, counted from p. Six plain
            // eighths from p = 0 give i = 6 and h = 2, so the beam may cover three quarters, that
            // is 24/32.
            const int n = 6 - (p / 4 % 6);
            if (g->length == b / 2) {
                int i = 0;
                for (const NoteGroup* q = g; q && q->notes && q->length == b / 2 && i < n; q = q->next)
                    ++i;
                if (i >= 2)
                    h = (i - 2) / 2;
            }
        }
    } else if ((ctx.beats % 4 == 0 || L > 8) && b > 0 && p % (2 * b) == 0) {
        // At the start of a half note, four eighths in a row are joined. In 4/4 with p = 0 and b =
        // 8 the count is 4, so h = 1 and the span ends at 8 * (1 + 0 + 1) = 16. With fewer than
        // four, h stays 0 and the beam ends with the quarter.
        if (g->length == b / 2) {
            int i = 0;
            for (const NoteGroup* q = g; q && q->notes && q->length == b / 2 && i < 4; q = q->next)
                ++i;
            if (i >= 2)
                h = (i - 2) / 2;
        }
    }
    b = std::max(b, 1);
    // The end of the span that p falls in, plus h further spans. With b = 8, p = 4 and h = 0 this
    // is 8.
    const int o = b * (h + p / b + 1);
    const int span = std::max(ctx.beats * L, 1);
    // A tuplet run stops at the end of the measure at the latest: in 4/4 the span is 4 * 12 = 48
    // triplet units.
    const int tupletEnd = span * (p / span + 1);
    // A group that reaches the end of the span has no partner to join. Triplets go on, because the
    // loop below also finds the last group and the number of the run.
    if (p + g->length >= o && !triplet)
        return false;

    const int staffVoices = [&] {
        int n = 0;
        for (const VoiceNode* v = slot.voices[ctx.staff]; v; v = v->next)
            ++n;
        return n;
    }();
    int q = p;
    const NoteGroup* last = nullptr;
    int lowest = 1000, highest = -1000, maxSounding = 0, maxOrdinal = 0, largest = 0, runLength = 0;
    bool possible = true;
    // Walks the following groups of the same unit. Once one of them cannot be beamed, possible
    // stays false: a plain beam stops there, while a triplet run is followed to its end without
    // extending the beam.
    for (const NoteGroup* k = g; k && k->unit == unit; k = k->next) {
        if (triplet && q >= tupletEnd)
            break;
        if (q + k->length > o)
            possible = false;
        if (!k->notes && !m_layout.Settings().beamRests)
            possible = false;
        // Lengths of 8 and up, a quarter or a triplet quarter, carry no flag and so no beam.
        if (k->length >= 8)
            possible = false;
        if (possible) {
            last = k;
            if (k->notes) {
                lowest = std::min<int>(lowest, k->notes->step);
                highest = std::max<int>(highest, LastNote(k->notes)->step);
            } else {
                // A rest under the beam counts as one step around its usual place, so that the
                // beam keeps clear of it.
                lowest = std::min(lowest, ctx.restBaseStep - 1);
                highest = std::max(highest, ctx.restBaseStep + 1);
            }
            shortest = std::min(shortest, k->length);
            const NoteGroup* end = ChainEnd(k);
            // The largest number of voices that sound together with any member, taking off
            // restOverlap. A value of 1 means this voice is on its own for the whole beam.
            maxSounding = std::max(maxSounding, staffVoices - end->restOverlap);
            maxOrdinal = std::max(maxOrdinal, end->restOverlap ? static_cast<int>(end->restIndex) : ctx.voice);
        } else if (!triplet) {
            break;
        }
        if (triplet) {
            ctx.tupletLast = k;
            largest = std::max(largest, k->length);
            runLength += k->length;
        }
        q += k->length;
    }
    if (triplet && ctx.tupletFirst == g) {
        // A beam over exactly the whole run already shows which notes belong together. When it
        // covers less, or there is no beam of two groups, the bracket has to show it.
        ctx.bracket = ctx.tupletLast != last || last == g;
        // The run's length in its unit over its largest member: 3 for three triplet eighths.
        ctx.tupletNumber = largest ? runLength / largest : 0;
    }
    // A beam needs at least two groups.
    if (!last || last == g)
        return false;
    ctx.firstBeamed = g;
    ctx.lastBeamed = last;
    ctx.shortest = shortest;
    // A voice on its own turns its stems by their place on the staff. Among several, the first
    // voice points down and the others up, so that their stems do not cross.
    if (maxSounding == 1)
        up = StemUpByPosition(lowest, highest, m_layout.GetStaff(ctx.staff));
    else
        up = maxOrdinal != 0;
    const StaffInfo& st = m_layout.GetStaff(ctx.staff);
    const int s = Metrics().staffSpace;
    // One height for the whole beam: six steps, or three spaces, beyond the highest note for stems
    // up or below the lowest for stems down.
    ctx.beamY = st.y + ((st.topLineStep - (up ? highest + 6 : lowest - 6)) * s + 1) / 2;
    ctx.up = up;
    return true;
}

// Passes length 32 whatever the meter, so a measure of silence shows a whole rest in 3/4 as well
// as in 4/4.
void CStaffPainter::PaintWholeRest(CNotationDC& dc, int slot, int staff, const NoteGroup*)
{
    const MeasureSlot& s = m_layout.GetSlot(slot);
    DrawRest(dc, Metrics(), s, m_layout.GetStaff(staff), -1, 0, 32, s.xOrigin, 0x80);
}

// Paints one voice of a measure from left to right, adding up positions in 96ths. Beam and tuplet
// state live in ctx and carry over from group to group: FindBeamGroup fills them in, and this loop
// ends them at the last beamed group and the last tuplet group. V is the voice's index and E the
// number of voices on the staff.
void CStaffPainter::PaintVoice(CNotationDC& dc, int slot, int staff, const VoiceNode* voice, int V, int E, bool visible)
{
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth, s = m.staffSpace;
    const MeasureSlot& ms = m_layout.GetSlot(slot);
    const StaffInfo& st = m_layout.GetStaff(staff);
    BeamContext ctx;
    ctx.beatLength = std::max<int>(ms.beatLength, 1);
    ctx.beats = ms.beats;
    ctx.compound = (ms.flags & SlotCompound) != 0;
    ctx.staff = staff;
    ctx.voices = E;
    ctx.voice = V;
    // Where this voice's rests sit. A single voice gets the top line less 4 steps, the middle
    // line. Of two voices, the first gets 6 steps below the top line and the second 2, so their
    // rests stay apart.
    ctx.restBaseStep = st.topLineStep + 4 * V + (st.clef == ClefPercussionLine ? 4 : 0) - 2 * E - 2;
    bool beam = false;
    int prevShared = 0;
    // The open tuplet run: stems counted, extremes collected.
    int tupUp = 0, tupDown = 0, tupTop = INT32_MAX, tupBottom = INT32_MIN, tupFirstX = 0;
    int pos96 = 0;
    for (const NoteGroup* g = voice->groups; g; g = g->next) {
        const int unit = g->unit ? g->unit : 32;
        const int pos = From96(pos96, unit);
        const int x = PositionX(slot, pos, unit);
        bool up = false;
        // Asked only while no beam is open. A beam holds groups of one unit, so a triplet run
        // cannot begin inside a plain beam and be missed here.
        if (!beam) {
            if (FindBeamGroup(pos, g, up, ctx, slot)) {
                beam = true;
                prevShared = 0;
            }
        }
        // FindBeamGroup has just opened a run with this group, so the counts of the run before it
        // are dropped.
        if (ctx.tupletFirst == g)
            tupUp = tupDown = 0, tupTop = INT32_MAX, tupBottom = INT32_MIN, tupFirstX = x;
        const int len = g->length;
        const NoteGroup* end = ChainEnd(g);
        int topY = INT32_MAX, bottomY = INT32_MIN;
        if (g->notes) {
            const NoteItem* lo = g->notes;
            const NoteItem* hi = LastNote(g->notes);
            // A beamed group has to take the beam's direction. Otherwise the same rule as in
            // FindBeamGroup applies to this group alone.
            if (beam)
                up = ctx.up;
            else if (E - end->restOverlap == 1)
                up = StemUpByPosition(lo->step, hi->step, st);
            else
                up = (end->restOverlap ? static_cast<int>(end->restIndex) : V) != 0;
            const int yLo = StepY(st.y, st.topLineStep, lo->step, s), yHi = StepY(st.y, st.topLineStep, hi->step, s);
            int stemEnd;
            if (!beam) {
                // The stem starts at the head farthest from its tip, so it crosses the chord and
                // goes three spaces beyond it. With s = 8 and a chord spanning 2 steps it is (8 *
                // 8 + 1) / 2 = 32 long, 8 through the chord and 24 past it.
                const int length = ((hi->step - lo->step + 6) * s + 1) / 2;
                stemEnd = up ? yLo - length : yHi + length;
                DrawStemAndFlag(&dc, m, x, up ? yLo : yHi, stemEnd, up ? *lo : *hi, len, up, true, true);
                const int flagRoom = len < 8 ? s / 2 : 0;
                // A call without a device context tells whether this length has a stem at all. The
                // end of a stem that was not drawn must not widen the staff's inked range.
                if (DrawStemAndFlag(nullptr, m, 0, 0, 0, *lo, len, up, false, false) != 0xFFFF)
                    topY = up ? stemEnd - flagRoom : topY, bottomY = up ? bottomY : stemEnd + flagRoom;
            } else {
                // Beamed stems end at the common height and carry no flags; the bars drawn further
                // down stand for them.
                stemEnd = ctx.beamY;
                DrawStemAndFlag(&dc, m, x, up ? yLo : yHi, stemEnd, up ? *lo : *hi, len, up, true, false);
                const int t = BeamThickness(s);
                if (up)
                    topY = stemEnd - t;
                else
                    bottomY = stemEnd + t;
            }
            topY = std::min(topY, yHi - (s + 1) / 2);
            bottomY = std::max(bottomY, yLo + (s + 1) / 2);
            const int more = E > 1;
            for (const NoteItem* n = g->notes; n; n = n->next) {
                // Works on a copy, because the placement resolved below depends on the stem
                // direction found in this paint and must not be written back into the layout.
                NoteItem item = *n;
                const int placement = item.flags & HeadPlacementMask;
                // Placements 1 and 2 mean a side that takes effect with one stem direction. Value
                // 1 moves the head left of a down stem, 2 moves it right of an up stem, and in the
                // opposite case the head stays and gets the matching displacement, as NoteHeadRect
                // works out.
                if (placement == 1)
                    item.flags = static_cast<uint8_t>((item.flags & ~HeadPlacementMask) | (up ? 5 : 3));
                else if (placement == 2)
                    item.flags = static_cast<uint8_t>((item.flags & ~HeadPlacementMask) | (up ? 4 : 6));
                CRect r;
                const int disp = NoteHeadRect(x, item, len, staff, r);
                const COLORREF color = NoteColor(item.clip, item.event, now);
                const int y = DrawNoteHead(dc, m, st, item, len, x, r.left, disp, color, up);
                if (item.flags & TiedToNext) {
                    // The tie runs to the next head of the same event, which may lie in a later
                    // measure. If none is found, or the group is in slot 0, it runs to the end of
                    // this measure.
                    int x1 = visible ? FindNotePieceX(slot, staff, item, r.left) : -1;
                    if (x1 < 0)
                        x1 = PositionX(slot, ms.Length32(), 32);
                    const int x0 = r.left + w;
                    // In a single voice the tie bends away from the stem. With several voices it
                    // goes to the stem's side, away from the other voices.
                    const bool above = up == (more != 0);
                    const int y0 = y - StaffMulDiv(s, 3, 4), y1 = y + StaffMulDiv(s, 3, 4);
                    if (x1 > x0) {
                        // Both halves share one box; the order of the two end points selects the
                        // upper or the lower curve.
                        if (above)
                            dc.Arc(x0, y0, x1, y1, x1, y - 2, x0, y - 2);
                        else
                            dc.Arc(x0, y0, x1, y1, x0, y + 2, x1, y + 2);
                    }
                }
            }
        } else {
            int step = ctx.restBaseStep;
            // Places the rest as if only the remaining voices were there: the sum equals the usual
            // formula with E less restOverlap voices and restIndex for V. With E = 2, V = 1,
            // restOverlap = 1 and restIndex = 0 it moves from 2 to 4 steps below the top line, the
            // middle of the staff.
            if (end->restOverlap)
                step = ctx.restBaseStep + 2 * end->restOverlap + 4 * end->restIndex - 4 * V;
            // A rest that has a sharedRest is left to the group it points to, so voices resting
            // together show one sign. Its room is still counted below.
            if (!g->sharedRest)
                DrawRest(dc, m, ms, st, pos, len, unit, ms.xOrigin, step);
            const int y = StepY(st.y, st.topLineStep, step, s);
            topY = y - s;
            bottomY = y + s;
            if (beam) {
                up = ctx.up;
                // A rest under a beam gets a stem of its own, starting two steps from its middle
                // so that it does not run through the sign.
                const int from = StepY(st.y, st.topLineStep, up ? step + 2 : step - 2, s);
                const int sx = up ? x + w - 1 : x;
                FillLine(dc, sx, std::min(from, ctx.beamY), sx, std::max(from, ctx.beamY));
            }
        }
        Grow(staff, topY, visible);
        Grow(staff, bottomY, visible);
        if (ctx.tupletFirst) {
            (up ? tupUp : tupDown)++;
            tupTop = std::min(tupTop, topY);
            tupBottom = std::max(tupBottom, bottomY);
        }

        const int nextPos96 = pos96 + To96(len, unit);
        if (beam) {
            // Every beamed group has at least the primary bar, even where Flags reports 0.
            const int bars = std::max(1, Flags(len));
            int shared = 0;
            const NoteGroup* next = g != ctx.lastBeamed ? g->next : nullptr;
            if (next) {
                // Two neighbours can share no more bars than the shorter-flagged of them has; what
                // is left over becomes a stub.
                shared = std::min(bars, std::max(1, Flags(next->length)));
                // With thirty-seconds in the beam, inner boundaries on an eighth keep the primary bar.
                if (ctx.shortest <= 1 && g != ctx.firstBeamed && next != ctx.lastBeamed &&
                    From96(nextPos96, unit) % 4 == 0)
                    shared = 1;
                const int nextX = PositionX(slot, From96(nextPos96, unit), next->unit ? next->unit : 32);
                DrawBeamBars(dc, m, x, ctx.beamY, nextX, 0, shared, ctx.up);
            }
            // Bars that already touch this stem from either side. A dotted eighth and a sixteenth
            // share one bar; at the sixteenth, bars = 2 and covered = 1, so one stub is drawn,
            // pointing back because it is the last group.
            const int covered = std::max(shared, prevShared);
            if (bars > covered) {
                bool forward;
                if (g == ctx.firstBeamed)
                    forward = true;
                else if (g == ctx.lastBeamed)
                    forward = false;
                else
                    forward = len > 0 && (From96(nextPos96, unit) / len) % 2 == 1;
                if (forward)
                    DrawBeamBars(dc, m, x, ctx.beamY, x + w, covered, bars, ctx.up);
                else
                    DrawBeamBars(dc, m, x - w, ctx.beamY, x, covered, bars, ctx.up);
            }
            prevShared = shared;
            if (g == ctx.lastBeamed)
                beam = false;
        }
        // The run is complete, so its number can go on the side where most stems point, beyond
        // everything collected from its groups.
        if (ctx.tupletFirst && ctx.tupletLast == g) {
            const bool above = tupUp >= tupDown;
            const QFont oldFont = dc.SetTextFont(m_fonts.text[StaffFontTuplet]);
            const QString number = QString::number(ctx.tupletNumber);
            const QSize size = dc.TextExtent(number);
            const int cx = (tupFirstX + x) / 2 + (above ? w / 2 : w / 2);
            const int gap = StaffMulDiv(s, 5, 8);
            const unsigned align = dc.SetTextAlign(NtaCenter | (above ? NtaBottom : NtaTop));
            const int ty = above ? tupTop - gap : tupBottom + gap;
            dc.Text(cx, ty, number);
            if (ctx.bracket) {
                const int mid = above ? ty - size.height() / 2 : ty + size.height() / 2;
                const int tick = above ? size.height() / 2 : -size.height() / 2;
                const int l = tupFirstX - w / 2, rr = x + w + w / 2;
                FillLine(dc, l, mid, cx - size.width() / 2 - 2, mid);
                FillLine(dc, cx + size.width() / 2 + 2, mid, rr, mid);
                FillLine(dc, l, mid, l, mid + tick);
                FillLine(dc, rr, mid, rr, mid + tick);
            }
            dc.SetTextAlign(align);
            dc.SetTextFont(oldFont);
            // Keeps room for the number and two more spaces, so that chords above or lyrics below
            // do not run into it.
            if (above)
                Grow(staff, ty - size.height() - 2 * s - gap, visible);
            else
                Grow(staff, ty + size.height() + 2 * s + gap, visible);
            // Must be cleared, or the next triplet would not open a run of its own.
            ctx.tupletFirst = ctx.tupletLast = nullptr;
        }
        pos96 = nextPos96;
    }
}

// Walks the measures and staves, counts the voices of each staff first because PaintVoice needs
// the total, and gathers m_top and m_bottom on the way.
void CStaffPainter::PaintNotes(CNotationDC& dc)
{
    const StaffMetrics& m = Metrics();
    const int s = m.staffSpace;
    // Slot 0 sets state only: it paints into a clipped-away pixel.
    QImage pixel(1, 1, QImage::Format_RGB32);
    QPainter nullPainter(&pixel);
    nullPainter.setClipRect(QRect(0, 0, 0, 0));
    CNotationDC nullDc(nullPainter);
    // Glyph sizes are measured during painting, so the throwaway context needs the same notation
    // font.
    nullDc.SetNotationFont(dc.GetNotationFont());
    for (int k = 0; k <= m_layout.GetLastSlot(); ++k) {
        CNotationDC& target = k == 0 ? nullDc : dc;
        const MeasureSlot& slot = m_layout.GetSlot(k);
        for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
            const StaffInfo& st = m_layout.GetStaff(i);
            // Starts each staff's range at one space above its top line and one below its bottom
            // line, which for a percussion line is the same line. Slot 0 comes first in the loop,
            // so this is done before a visible group widens the range.
            if (k == 0) {
                m_top[i] = st.y - s;
                m_bottom[i] = st.y + (st.clef == ClefPercussionLine ? 0 : 4 * s) + s;
            }
            const VoiceNode* first = slot.voices[i];
            if (!first)
                continue;
            if (first->groups && !first->groups->notes && !first->groups->next) {
                PaintWholeRest(target, k, i, first->groups);
                continue;
            }
            int count = 0;
            for (const VoiceNode* v = first; v; v = v->next)
                ++count;
            int index = 0;
            for (const VoiceNode* v = first; v; v = v->next)
                PaintVoice(target, k, i, v, index++, count, k >= 1);
        }
    }
}

// Finds the rightmost start of a note before the given offset in a slot, over all voices of the
// staff. PaintLyrics ends extender lines there. The result is -1 for an invalid slot or when no
// note qualifies, and offset 0xFFFF takes in the whole measure.
int CStaffPainter::LastNoteX(int slot, int staff, int offset) const
{
    if (slot < 0 || slot >= SlotCount)
        return -1;
    const MeasureSlot& ms = m_layout.GetSlot(slot);
    const int T = std::max<int>(m_layout.Settings().timebase, 1);
    const int grid = std::max<int>(m_layout.Settings().gridTicks, 1);
    // The offset on the display grid, in 96ths of a whole note.
    const int64_t limit96 = offset == 0xFFFF ? INT64_MAX
                                             : static_cast<int64_t>((offset + grid / 2) / grid) * grid * 96 / (4 * T);
    int best = -1;
    for (const VoiceNode* v = ms.voices[staff]; v; v = v->next) {
        int pos96 = 0;
        for (const NoteGroup* g = v->groups; g; g = g->next) {
            const int unit = g->unit ? g->unit : 32;
            if (pos96 >= limit96)
                break;
            if (g->notes)
                best = std::max(best, PositionX(slot, From96(pos96, unit), unit));
            pos96 += To96(g->length, unit);
        }
    }
    return best;
}

// Finds the left edge of the next piece of a tied note. One event may be split into several heads,
// so pieces are recognised by clip and event index, and the one wanted is the first to the right
// of minX. The search ends with -1 at a piece that is not tied onward.
int CStaffPainter::FindNotePieceX(int startSlot, int staff, const NoteItem& note, int minX) const
{
    for (int k = std::max(startSlot, 1); k <= m_layout.GetLastSlot(); ++k) {
        const MeasureSlot& ms = m_layout.GetSlot(k);
        for (const VoiceNode* v = ms.voices[staff]; v; v = v->next) {
            int pos96 = 0;
            for (const NoteGroup* g = v->groups; g; g = g->next) {
                const int unit = g->unit ? g->unit : 32;
                for (const NoteItem* n = g->notes; n; n = n->next) {
                    if (n->clip != note.clip || n->event != note.event)
                        continue;
                    CRect r;
                    NoteHeadRect(PositionX(k, From96(pos96, unit), unit), *n, g->length, staff, r);
                    if (r.left > minX)
                        return r.left;
                    if (!(n->flags & TiedToNext))
                        return -1;
                }
                pos96 += To96(g->length, unit);
            }
        }
    }
    return -1;
}

// Fetches the event behind a symbol and its time. It returns false when there is no clip or the
// clip has no such event, and time must not be used then.
bool CStaffPainter::SymbolTime(const SymbolRef* ref, int32_t& time, const CEvent*& event) const
{
    event = ref->clip ? ref->clip->GetEventPtr(ref->event, &time) : nullptr;
    return event != nullptr;
}

// Supplies the end of a symbol's highlight. The search also covers the slot after the last one
// shown, so a symbol just off the right edge still ends the one before it; with none found the
// result is INT32_MAX and the symbol stays lit.
int32_t CStaffPainter::NextSymbolTime(int staff, int slot, const SymbolRef* ref, int type) const
{
    // The next symbol of the kind on the staff, in this slot or a later one.
    const SymbolRef* r = ref->next;
    for (int k = slot; k < SlotCount && k <= m_layout.GetLastSlot() + 1; ++k) {
        for (; r; r = r->next) {
            int32_t t;
            const CEvent* e;
            if (SymbolTime(r, t, e) && e->GetType() == type)
                return t;
        }
        if (k + 1 < SlotCount)
            r = m_layout.GetSlot(k + 1).symbols[staff];
    }
    return INT32_MAX;
}

// Finds how far a track label under the staff may reach in the first measure. It starts from the
// measure's end and is drawn in by the first note of each voice and by each symbol that is not a
// chord; chords stand above the staff.
int CStaffPainter::LabelEnd(CNotationDC& dc, int staff) const
{
    if (m_layout.GetLastSlot() < 1)
        return INT32_MIN;
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth;
    const MeasureSlot& slot = m_layout.GetSlot(1);
    int end = PositionX(1, slot.Length32(), 32) - w;
    // The first note of each voice with what stands before it (accidentals, a displaced head);
    // rests stay inside the staff.
    for (const VoiceNode* v = slot.voices[staff]; v; v = v->next) {
        int pos96 = 0;
        for (const NoteGroup* g = v->groups; g; g = g->next) {
            const int unit = g->unit ? g->unit : 32;
            if (g->notes) {
                // The factor 96 / unit is 2 for 48ths and 3 for 32nds, the same conversion as
                // To96.
                end = std::min(end, PositionX(1, pos96 / (96 / unit), unit) - (slot.leadIn - w) - w / 2);
                break;
            }
            pos96 += g->length * (96 / unit);
        }
    }
    // Lyrics, expressions, hairpins and pedal marks under the staff.
    const QFont oldFont = dc.GetTextFont();
    for (const SymbolRef* r = slot.symbols[staff]; r; r = r->next) {
        int32_t time;
        const CEvent* e;
        if (!SymbolTime(r, time, e) || e->GetType() == CEvent::Chord)
            continue;
        // Marks without text, such as pedals and hairpins, are taken to reach one head width to
        // the left of their time.
        int half = w;
        if (e->GetType() == CEvent::Lyric || e->GetType() == CEvent::Expression) {
            bool hyphen = false;
            dc.SetTextFont(m_fonts.text[e->GetType() == CEvent::Lyric ? StaffFontLyric : StaffFontExpr]);
            const int width =
                dc.TextExtent(QStringLiteral(" ") + FirstLine(e->GetText(), hyphen) + QStringLiteral(" ")).width();
            // A lyric is centred on its time; an expression is taken as reaching its whole width back.
            half = std::max(half, e->GetType() == CEvent::Lyric ? width / 2 + 1 : width);
        }
        end = std::min(end, OffsetX(1, r->offset) - half);
    }
    dc.SetTextFont(oldFont);
    return end - std::max(2, w / 4);
}

// With full set, draws all lyrics with their hyphens and extender lines; otherwise it redraws just
// the words whose colour differs between the two times. The rows come from m_bottom as the last
// PaintNotes left it.
void CStaffPainter::PaintLyrics(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full)
{
    if (!full && previousNow == nowTime)
        return;
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth;
    const QFont oldFont = dc.SetTextFont(m_fonts.text[StaffFontLyric]);
    const unsigned oldAlign = dc.SetTextAlign(NtaCenter | NtaTop);
    const QFontMetrics fm(m_fonts.text[StaffFontLyric]);
    const int last = m_layout.GetLastSlot();
    for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
        const StaffInfo& st = m_layout.GetStaff(i);
        const int y = m_bottom[i];
        const int extenderY = y + (3 * fm.boundingRect(QLatin1Char('M')).height() + 2) / 4;
        // A syllable from before the shown range can still need its connector here, depending on
        // the leadingHyphen setting.
        bool hasPrevious = st.carriedLyric.clip != nullptr;
        bool hyphen = st.carriedLyric.hyphen;
        int previousEnd = last >= 1 ? m_layout.GetSlot(1).xOrigin - m_layout.GetSlot(1).leadIn : 0;
        if (hasPrevious && !m_layout.Settings().leadingHyphen)
            hasPrevious = false;
        bool markerOff = false;
        // Slot 0 is walked without drawing, so that its last syllable sets the hyphen state and
        // start point for the first one shown.
        for (int k = 0; k <= last; ++k) {
            if (k == 1 && m_layout.Settings().leadingHyphen && st.carriedLyric.clip) {
                previousEnd = m_layout.GetSlot(1).xOrigin - m_layout.GetSlot(1).leadIn;
                hasPrevious = true;
            }
            for (const SymbolRef* r = m_layout.GetSlot(k).symbols[i]; r; r = r->next) {
                int32_t time;
                const CEvent* e;
                if (!SymbolTime(r, time, e) || e->GetType() != CEvent::Lyric)
                    continue;
                bool nextHyphen = false;
                const QString text = QStringLiteral(" ") + FirstLine(e->GetText(), nextHyphen) + QStringLiteral(" ");
                const int x = OffsetX(k, r->offset);
                const int width = fm.horizontalAdvance(text);
                if (k >= 1) {
                    const int32_t end = NextSymbolTime(i, k, r, CEvent::Lyric);
                    const COLORREF color = NoteColor(r->clip, r->event, nowTime, end);
                    const bool redraw = full || color != NoteColor(r->clip, r->event, previousNow, end);
                    // The now line is taken off once per staff, before the first word that
                    // changes, and put back after the whole row.
                    if (redraw && !full && !markerOff) {
                        InvertNowMarker(dc, m_layout.GetSlot(1).xOrigin, y, PositionX(last, m_layout.GetSlot(last).Length32(), 32), fm.height());
                        markerOff = true;
                    }
                    if (full && hasPrevious) {
                        // A hyphenated syllable is joined by hyphens up to the new word's left
                        // edge. An unhyphenated one is held by a line that ends at the last note
                        // before the new word.
                        if (hyphen)
                            DrawHyphens(dc, m, previousEnd, x - width / 2, y);
                        else
                            DrawExtender(dc, m, previousEnd, LastNoteX(k, i, r->offset), extenderY);
                    }
                    if (redraw) {
                        const COLORREF old = dc.SetColor(color);
                        dc.Text(x, y, text);
                        dc.SetColor(old);
                    }
                }
                // Updated for words that were not redrawn too, since the next connector starts
                // from here. The half width is rounded up so that the connector does not touch the
                // text.
                previousEnd = x + (width + 1) / 2;
                hasPrevious = true;
                hyphen = nextHyphen;
            }
        }
        // The last syllable may be held or continued past the shown measures, so its connector
        // runs to the end of the last one. An extender line stops at the last note, and at least
        // one head width before the end.
        if (full && hasPrevious && last >= 1) {
            const int lastEnd = PositionX(last, m_layout.GetSlot(last).Length32(), 32);
            if (hyphen)
                DrawHyphens(dc, m, previousEnd, lastEnd, y);
            else
                DrawExtender(dc, m, previousEnd, std::min(LastNoteX(last, i, 0xFFFF), lastEnd - w), extenderY);
        }
        if (markerOff)
            InvertNowMarker(dc, m_layout.GetSlot(1).xOrigin, y, PositionX(last, m_layout.GetSlot(last).Length32(), 32), fm.height());
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextFont(oldFont);
}

// Chords sit one space above the staff's inked range, bottom aligned, so they rise with high notes
// and tuplet numbers. In a partial repaint, chords that keep their colour are skipped.
void CStaffPainter::PaintChords(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full)
{
    if (!full && previousNow == nowTime)
        return;
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth, s = m.staffSpace;
    const QFont oldFont = dc.SetTextFont(m_fonts.text[StaffFontChordText]);
    const unsigned oldAlign = dc.SetTextAlign(NtaCenter | NtaBottom);
    for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
        const int y = m_top[i] - s;
        for (int k = 1; k <= m_layout.GetLastSlot(); ++k) {
            for (const SymbolRef* r = m_layout.GetSlot(k).symbols[i]; r; r = r->next) {
                int32_t time;
                const CEvent* e;
                if (!SymbolTime(r, time, e) || e->GetType() != CEvent::Chord)
                    continue;
                const int32_t end = NextSymbolTime(i, k, r, CEvent::Chord);
                const COLORREF color = NoteColor(r->clip, r->event, nowTime, end);
                if (!full && color == NoteColor(r->clip, r->event, previousNow, end))
                    continue;
                const COLORREF old = dc.SetColor(color);
                DrawChordGrid(dc, *e, OffsetX(k, r->offset), y, StaffMulDiv(w, 9, 16), StaffMulDiv(s, 13, 16),
                              m_layout.Settings().showChordGrids != 0);
                dc.SetColor(old);
            }
        }
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextFont(oldFont);
}

// Draws an expression in the plain font unless it consists entirely of dynamics letters, brackets
// and blanks. It leaves its last text font selected; PaintExpressions restores the font when it is
// done.
void CStaffPainter::DrawExpressionText(CNotationDC& dc, int x, int y, const QString& text) const
{
    const bool dynamics = std::all_of(text.begin(), text.end(), [](QChar c) {
        return QStringLiteral("fpmsz() ").contains(c);
    });
    const QFont normal = m_fonts.text[StaffFontExpr];
    const unsigned align = dc.SetTextAlign(NtaLeft | NtaTop);
    if (!dynamics) {
        dc.SetTextFont(normal);
        dc.Text(x, y, text);
    } else {
        // Runs: "f", "p" and blanks bold, the rest in the plain expression font.
        int i = 0;
        while (i < text.size()) {
            // "mf" splits into a plain "m" and a bold "f". Each run is measured in the font it was
            // drawn in, so that the next one joins it without a gap.
            const bool bold = QStringLiteral("fp ").contains(text[i]);
            int j = i;
            while (j < text.size() && QStringLiteral("fp ").contains(text[j]) == bold)
                ++j;
            const QString run = text.mid(i, j - i);
            dc.SetTextFont(bold ? m_fonts.boldExpression : normal);
            dc.Text(x, y, run);
            x += QFontMetrics(dc.GetTextFont()).horizontalAdvance(run);
            i = j;
        }
    }
    dc.SetTextAlign(align);
}

// Draws expression texts and hairpins, which share a row two spaces under the staff's inked range.
// Slot 0 is included because a text there may end in a hyphen and a hairpin begun there may reach
// into the shown measures.
void CStaffPainter::PaintExpressions(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full)
{
    if (!full && previousNow == nowTime)
        return;
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth, s = m.staffSpace;
    const QFont oldFont = dc.GetTextFont();
    const QFontMetrics fm(m_fonts.text[StaffFontExpr]);
    const int last = m_layout.GetLastSlot();
    const CMeterKeyMap* map = m_layout.GetSong() ? m_layout.GetSong()->GetMeterKeyMap() : nullptr;
    const int leftMeasure = last >= 1 ? m_layout.GetSlot(1).measure : 1;
    for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
        const StaffInfo& st = m_layout.GetStaff(i);
        const int top = m_bottom[i] + 2 * s;
        bool continues = st.carriedExpression.clip && st.carriedExpression.hyphen;
        int previousEnd = last >= 1 ? m_layout.GetSlot(1).xOrigin - m_layout.GetSlot(1).leadIn : 0;
        for (int k = 0; k <= last; ++k) {
            for (const SymbolRef* r = m_layout.GetSlot(k).symbols[i]; r; r = r->next) {
                int32_t time;
                const CEvent* e;
                if (!SymbolTime(r, time, e))
                    continue;
                const int x = k >= 1 ? OffsetX(k, r->offset) : 0;
                if (e->GetType() == CEvent::Expression) {
                    bool hyphen = false;
                    const QString text = QStringLiteral(" ") + FirstLine(e->GetText(), hyphen) + QStringLiteral(" ");
                    const int width = fm.horizontalAdvance(text);
                    if (k >= 1) {
                        // The text starts with a blank. Centring that blank on the note's middle
                        // and going back half a head width sets the first letter near the note's
                        // left edge.
                        const int left = x - fm.horizontalAdvance(text[0]) / 2 - w / 2;
                        const int32_t end = NextSymbolTime(i, k, r, CEvent::Expression);
                        const COLORREF color = NoteColor(r->clip, r->event, nowTime, end);
                        if (full && continues)
                            DrawHyphens(dc, m, previousEnd, left, top + fm.ascent());
                        if (full || color != NoteColor(r->clip, r->event, previousNow, end)) {
                            const COLORREF old = dc.SetColor(color);
                            DrawExpressionText(dc, left, top, text);
                            dc.SetColor(old);
                        }
                        previousEnd = left + width;
                    }
                    continues = hyphen;
                } else if (e->GetType() == CEvent::Hairpin && map && last >= 1) {
                    const COLORREF color = NoteColor(r->clip, r->event, nowTime);
                    if (!full && color == NoteColor(r->clip, r->event, previousNow))
                        continue;
                    // A hairpin begun before the first shown measure enters two head widths left
                    // of that measure's origin.
                    const int x0 = k >= 1 ? x - w / 2 : m_layout.GetSlot(1).xOrigin - 2 * w;
                    int measure = 0, beat = 1, tick = 0;
                    map->TicksToMBT(time + e->GetDuration(), measure, beat, tick);
                    // Converts the end measure to a slot number. Below 1 the hairpin ended before
                    // the shown range and is not drawn; above the last slot it is cut at the right
                    // edge.
                    const int endSlot = measure - leftMeasure + 1;
                    if (endSlot < 1)
                        continue;
                    int x1;
                    const bool beyond = endSlot > last;
                    if (beyond) {
                        x1 = PositionX(last, m_layout.GetSlot(last).Length32(), 32) - w / 4;
                    } else {
                        const MeasureSlot& es = m_layout.GetSlot(endSlot);
                        const int T = std::max<int>(m_layout.Settings().timebase, 1);
                        // T / 8 is the number of ticks in a 32nd. With T = 120 and quarter beats,
                        // beat 3 begins at 2 * 8 * 15 = 240 ticks.
                        const int32_t offset = tick + (beat - 1) * es.beatLength * (T / 8);
                        x1 = OffsetX(endSlot, offset) + w;
                    }
                    const int yc = top + fm.boundingRect(QLatin1Char('M')).height() / 2;
                    const int wide = StaffMulDiv(s, 5, 8);
                    int a0, a1;
                    // The half openings at both ends. A hairpin cut off at an edge does not close
                    // there but keeps a quarter space, which shows that it continues. With s = 8
                    // the wide end is 5 and the cut end 2.
                    if (e->IsCrescendo()) {
                        a0 = k == 0 ? StaffMulDiv(s, 2, 8) : 0;
                        a1 = wide;
                    } else {
                        a0 = wide;
                        a1 = beyond ? StaffMulDiv(s, 2, 8) : 0;
                    }
                    const COLORREF old = dc.SetColor(color);
                    dc.Line(x0, yc - a0, x1, yc - a1);
                    dc.Line(x0, yc + a0, x1, yc + a1);
                    dc.SetColor(old);
                }
            }
        }
        if (full && continues && last >= 1)
            DrawHyphens(dc, m, previousEnd, PositionX(last, m_layout.GetSlot(last).Length32(), 32), top + fm.ascent());
    }
    dc.SetTextFont(oldFont);
}

// Draws a mark for each Control symbol in the slots; the controller number is not looked at here.
// The notation font must already be selected, as both callers do. A mark stays lit until the next
// one on the staff.
void CStaffPainter::PaintPedals(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full)
{
    if (!full && previousNow == nowTime)
        return;
    const StaffMetrics& m = Metrics();
    const int s = m.staffSpace;
    for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
        const int baseline = m_bottom[i] + s / 2 + m.pedalHeight;
        for (int k = 1; k <= m_layout.GetLastSlot(); ++k) {
            for (const SymbolRef* r = m_layout.GetSlot(k).symbols[i]; r; r = r->next) {
                int32_t time;
                const CEvent* e;
                if (!SymbolTime(r, time, e) || e->GetType() != CEvent::Control)
                    continue;
                const int32_t end = NextSymbolTime(i, k, r, CEvent::Control);
                const COLORREF color = NoteColor(r->clip, r->event, nowTime, end);
                if (!full && color == NoteColor(r->clip, r->event, previousNow, end))
                    continue;
                // Follows the MIDI convention for switch controllers: values from 64 up mean down,
                // lower ones mean released.
                const int code = e->GetValue() >= 64 ? 'P' : '*';
                const COLORREF old = dc.SetColor(color);
                dc.Glyph(code, OffsetX(k, r->offset) - dc.GetGlyphBox(code).advance / 2, baseline);
                dc.SetColor(old);
            }
        }
    }
}

// Draws a single note outside its group: the head, and on request an unbeamed stem of three spaces
// and a short tie of fixed width that does not look for a following head. The colour is used for
// head and stem; the tie takes the context's current one.
void CStaffPainter::DrawNote(CNotationDC& dc, int staff, const NoteItem& note, int length, int groupX, int headX,
                             int displacement, COLORREF color, bool drawStem, bool stemUp, bool drawTie)
{
    const StaffMetrics& m = Metrics();
    const int s = m.staffSpace, w = m.headWidth;
    const StaffInfo& st = m_layout.GetStaff(staff);
    NoteItem item = note;
    // Without a stem the percussion mark bits are cleared too. This is done on the copy, so the
    // caller's note keeps them.
    if (!drawStem)
        item.percussion &= static_cast<uint8_t>(~PercMarkMask);
    const int y = DrawNoteHead(dc, m, st, item, length, groupX, headX, displacement, color, stemUp);
    if (drawStem) {
        const COLORREF old = dc.SetColor(color);
        DrawStemAndFlag(&dc, m, groupX, y, stemUp ? y - 3 * s : y + 3 * s, item, length, stemUp, true, true);
        dc.SetColor(old);
    }
    if (drawTie)
        dc.Arc(headX + w, y - StaffMulDiv(s, 3, 4), headX + 3 * w, y + StaffMulDiv(s, 3, 4), headX + w, y + 2,
               headX + 3 * w, y + 2);
}

// Moves the highlight from previousNow to nowTime without a full paint. It relies on the rows in
// m_top and m_bottom, so a PaintLayout must have come before. While painting is deferred it does
// nothing but set repaintPending. With symbolsOnly set the note heads are left alone.
void CStaffPainter::RepaintHighlights(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full, bool symbolsOnly)
{
    if (paintDeferred) {
        repaintPending = true;
        return;
    }
    QPainter& p = dc.Painter();
    p.save();
    p.translate(-m_layout.GetOriginX(), -m_layout.GetOriginY());
    const QRawFont oldNotation = dc.GetNotationFont();
    dc.SetNotationFont(m_fonts.notation);
    PaintLyrics(dc, previousNow, nowTime, full);
    PaintChords(dc, previousNow, nowTime, full);
    PaintExpressions(dc, previousNow, nowTime, full);
    PaintPedals(dc, previousNow, nowTime, full);
    if (!symbolsOnly && (full || previousNow != nowTime)) {
        const int s = Metrics().staffSpace;
        for (int k = 1; k <= m_layout.GetLastSlot(); ++k) {
            const MeasureSlot& ms = m_layout.GetSlot(k);
            for (int i = 0; i < m_layout.GetStaffCount(); ++i) {
                for (const VoiceNode* v = ms.voices[i]; v; v = v->next) {
                    int pos96 = 0;
                    for (const NoteGroup* g = v->groups; g; g = g->next) {
                        const int unit = g->unit ? g->unit : 32;
                        const int x = PositionX(k, From96(pos96, unit), unit);
                        for (const NoteItem* n = g->notes; n; n = n->next) {
                            const COLORREF color = NoteColor(n->clip, n->event, nowTime);
                            // Most notes keep their colour between two times; skipping them keeps
                            // the repaint small.
                            if (!full && color == NoteColor(n->clip, n->event, previousNow))
                                continue;
                            CRect r;
                            const int disp = NoteHeadRect(x, *n, g->length, i, r);
                            // The now line may cross this head. It is lifted from an area one
                            // space larger than the head and inverted back after drawing; both
                            // calls must get the same rectangle.
                            InvertNowMarker(dc, r.left - s, r.top - s, r.Width() + 2 * s, r.Height() + 2 * s);
                            NoteItem item = *n;
                            // The accidental is already on screen, so just the head is painted
                            // over in its new colour.
                            item.accidental |= AccidentalHidden;
                            DrawNote(dc, i, item, g->length, x, r.left, disp, color, false, false, false);
                            InvertNowMarker(dc, r.left - s, r.top - s, r.Width() + 2 * s, r.Height() + 2 * s);
                        }
                        pos96 += To96(g->length, unit);
                    }
                }
            }
        }
    }
    dc.SetNotationFont(oldNotation);
    p.restore();
}

// Finds the column of a song time, snapped to the display grid and centred on a note head.
// INT32_MIN means that it has none in the window. slotOut is set even if the slot turns out not to
// be shown, offsetOut only for a slot in range; neither is touched when there is no song, no
// measure or a negative time.
int32_t CStaffPainter::TimeToX(int32_t time, int* slotOut, int* offsetOut) const
{
    const CSeq* song = m_layout.GetSong();
    const int last = m_layout.GetLastSlot();
    if (!song || last < 1 || time < 0)
        return INT32_MIN;
    int measure = 0, beat = 1, tick = 0;
    song->GetMeterKeyMap()->TicksToMBT(time, measure, beat, tick);
    const int slot = measure - m_layout.GetSlot(1).measure + 1;
    if (slotOut)
        *slotOut = slot;
    if (slot < 0 || slot > last)
        return INT32_MIN;
    const MeasureSlot& ms = m_layout.GetSlot(slot);
    const CStaffDoc& d = m_layout.Settings();
    const int T = std::max<int>(d.timebase, 1);
    const int32_t offset = tick + (T / 8) * (beat - 1) * ms.beatLength;
    if (offsetOut)
        *offsetOut = offset;
    // Capped at 3, since the shifts below use 3 - resolution and must not go negative.
    const int resolution = std::min<int>(d.resolution, 3);
    const int grid = std::max<int>(d.gridTicks, 1);
    int x;
    // Used when rounding to the grid carries the time to the end of the measure, so that the line
    // moves to the next measure's first note and not to the barline.
    const int nextX =
        (slot + 1 < SlotCount ? m_layout.GetSlot(slot + 1).xOrigin : PositionX(slot, ms.Length32(), 32)) +
        Metrics().headWidth / 2;
    if (insertDivision != 32) {
        // Triplets: the offset rounded to the display grid's triplet step, in forty-eighths.
        const int64_t step = static_cast<int64_t>(T) << (6 - resolution);
        const int64_t position =
            (((static_cast<int64_t>(T) << (5 - resolution)) + static_cast<int64_t>(offset) * 48) / step)
            << (4 - resolution);
        if (position >= static_cast<int64_t>(ms.Length32()) * 3 / 2)
            x = nextX;
        else
            x = ms.xOrigin + static_cast<int>((((position * ms.pixelsPerWhole + 16) & ~int64_t(31)) + 24) / 48) +
                Metrics().headWidth / 2;
    } else {
        // Rounds to the nearest grid step, then converts to 32nds. With a grid of 60, half of it
        // 30 and resolution 1, offset 70 gives 100 / 60 = 1, shifted to position 4, an eighth.
        const int position = ((d.halfGridTicks + offset) / grid) << (3 - resolution);
        x = position >= ms.Length32() ? nextX : PositionX(slot, position, 32) + Metrics().headWidth / 2;
    }
    const int ox = m_layout.GetOriginX();
    if (x > ox && x < ox + clientWidth)
        return x;
    return INT32_MIN;
}

// Like TimeToX, but a time without a column gets one just outside the window, so callers can
// compare or span ranges without testing for INT32_MIN: one pixel left of the window for times
// before the first shown measure, the right edge for the rest.
int32_t CStaffPainter::TimeToXClamped(int32_t time) const
{
    const int32_t x = TimeToX(time);
    if (x != INT32_MIN)
        return x;
    const int last = m_layout.GetLastSlot();
    const int32_t left = last >= 1 ? m_layout.GetSlot(1).startTick : 0;
    return time < left ? m_layout.GetOriginX() - 1 : m_layout.GetOriginX() + clientWidth;
}
