// Horizontal spacing of a measure: where it starts, the room of its signatures, accidentals,
// displaced heads and texts, its scale in pixels per whole note, and whether the row is full.
#include "notation/StaffLayout.h"

#include "notation/ChordGrid.h"
#include "notation/StaffMath.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct TextFit {
    int firstLeft = 0;
    int32_t firstOffset = 0;
    int prevRight = 0;
    int32_t prevOffset = 0;
};

} // namespace

// Widens the measure so that a text and the one before it stand a hyphen apart; a scale beyond
// four times the width is ignored.
void FitTextSpacing(int left, int right, int32_t offset, TextFit& fit, int hyphen, int width, MeasureSlot& slot,
                    int timebase)
{
    if (fit.firstLeft == 0) {
        fit.firstLeft = left;
        fit.firstOffset = offset;
    } else {
        int32_t diff = offset - fit.prevOffset;
        if (diff > 0) {
            int64_t need = ((static_cast<int64_t>(left) + hyphen + fit.prevRight) * 4 * timebase + diff - 1) / diff;
            if (need < 4 * static_cast<int64_t>(width))
                slot.pixelsPerWhole = std::max<int32_t>(slot.pixelsPerWhole, static_cast<int32_t>(need));
        }
    }
    fit.prevRight = right;
    fit.prevOffset = offset;
}

// Room before the measure's first note for the left half of its first text.
void FitFirstText(const TextFit& fit, int headWidth, int width, MeasureSlot& slot, int timebase)
{
    if (fit.firstLeft == 0)
        return;
    int64_t r = fit.firstLeft + (headWidth + 1) / 2 -
                (static_cast<int64_t>(slot.pixelsPerWhole) * fit.firstOffset + 2 * timebase) / (4 * timebase);
    if (r < width)
        slot.leadIn = std::max<int32_t>(slot.leadIn, static_cast<int32_t>(r));
}

namespace {

// The dotted lengths, in 32nds.
bool IsDottedLength(int n)
{
    return n == 3 || n == 6 || n == 12 || n == 24 || n == 48;
}

// A dot's distance from the head or rest it follows and its width, a pixel to spare.
int DotRoom(int w, int s)
{
    return StaffMulDiv(w, 4, 9) + 2 * StaffMulDiv(s, 2, 9) + 2;
}

} // namespace

int CStaffLayout::GroupInkRight(int n, int unit, int displaced, bool rest, bool flag) const
{
    const StaffMetrics& m = m_metrics;
    const int w = m.headWidth;
    const bool dotted = unit == 32 && IsDottedLength(n);
    // A rest's glyph is no wider than a filled head.
    if (rest)
        return w + (dotted ? DotRoom(w, m.staffSpace) : 0);
    // The head as it is drawn (a half note's is wider than a filled one) and a head displaced by
    // a second to its right.
    int right = (n < 16 ? w : n < 32 ? std::max<int>(m.halfHeadWidth, w) : std::max<int>(m.wholeHeadWidth, w)) +
                displaced;
    // The flag of an upward stem hangs from the head's right edge, about two thirds of a head wide.
    if (flag && (n == 1 || n == 2 || n == 3 || n == 4 || n == 6))
        right = std::max(right, w + StaffMulDiv(w, 2, 3));
    if (dotted)
        right += DotRoom(w, m.staffSpace);
    return right;
}

int CStaffLayout::SpaceMeasure(int k, int first, int width, int32_t* changed)
{
    if (k < 0 || k >= SlotCount)
        return 0;
    MeasureSlot& s = m_slots[k];
    const int w = m_metrics.headWidth;
    if (k == 0) {
        s.xOrigin = 0;
        s.flags &= static_cast<uint8_t>(~(SlotTimeSigShown | SlotKeySigCountMask));
        return 1;
    }
    const MeasureSlot& prev = m_slots[k - 1];
    int32_t x = prev.xOrigin +
                static_cast<int32_t>((static_cast<int64_t>(prev.pixelsPerWhole) * prev.beats * prev.beatLength + 16) >> 5);
    const int32_t barX = x;
    const bool songStart = m_songStartShown && k == 1;
    if (songStart)
        x += m_metrics.bassClefWidth + 2 * w;

    int maxCount = 0;
    for (int st = 0; st < m_staffCount; ++st) {
        int key = s.keySig[st], before = prev.keySig[st];
        uint8_t display = 0;
        if (songStart)
            display = static_cast<uint8_t>(std::abs(key));
        else if (key == before)
            display = 0;
        else if (key != 0)
            display = static_cast<uint8_t>(std::abs(key));
        else
            display = static_cast<uint8_t>(std::abs(before) | (before < 0 ? KeyDisplayCancelsFlats : 0));
        s.keyDisplay[st] = display;
        maxCount = std::max(maxCount, display & KeyDisplayCountMask);
    }
    maxCount = std::min(maxCount, 7);
    s.flags = static_cast<uint8_t>((s.flags & ~(SlotTimeSigShown | SlotKeySigCountMask)) |
                                   maxCount << SlotKeySigCountShift);
    if (maxCount)
        x += m_metrics.sharpWidth * maxCount + w / 2;
    bool timeSig = (first == 1 && k == 1) || s.beats != prev.beats || s.beatLength != prev.beatLength;
    if (timeSig) {
        s.flags |= SlotTimeSigShown;
        x += 2 * w;
    }
    if (!songStart)
        x += timeSig || maxCount ? w / 3 + w / 2 : 1;
    s.xOrigin = x;

    const int32_t entryScale = s.pixelsPerWhole;
    const int32_t entryLeadIn = s.leadIn;

    // Note groups: accidentals and heads displaced by seconds need room before the beat.
    for (int st = 0; st < m_staffCount; ++st)
        for (VoiceNode* v = s.voices[st]; v; v = v->next) {
            // The group before in the voice (none: n 0): its length in its unit, whether it is a
            // rest, its head displaced to the right, and where it starts and how long it lasts in
            // 32nds.
            struct {
                int n = 0, unit = 32, displaced = 0, pos = 0, d = 0;
                bool rest = false;
            } prev;
            int pos = 0;
            for (NoteGroup* g = v->groups; g; g = g->next, pos += prev.d) {
                int n = g->length;
                int d = g->unit == 32 ? n : std::max(n / 2, 1);
                if (!g->notes) {
                    prev = {n, g->unit, 0, pos, d, true};
                    continue;
                }
                int head = n == 32 ? m_metrics.wholeHeadWidth : w;
                int o = head - 1;
                int acc = 0, left = 0, right = 0;
                for (NoteItem* a = g->notes; a; a = a->next)
                    a->flags &= static_cast<uint8_t>(~HeadPlacementMask);
                for (NoteItem* a = g->notes; a; a = a->next) {
                    bool shown = !(a->accidental & AccidentalHidden);
                    if (shown)
                        acc = std::max(acc, (a->accidental == '"' ? m_metrics.doubleFlatWidth : m_metrics.sharpWidth) +
                                                StaffMulDiv(w, 1, 4));
                    NoteItem* b = a->next;
                    if (b && b->step - a->step < 2) {
                        right = o;
                        if (shown)
                            left = o;
                        if ((a->flags & HeadPlacementMask) == 2) {
                            b->flags = static_cast<uint8_t>((b->flags & ~HeadPlacementMask) | 1);
                        } else {
                            a->flags = static_cast<uint8_t>((a->flags & ~HeadPlacementMask) | 1);
                            b->flags = static_cast<uint8_t>((b->flags & ~HeadPlacementMask) | 2);
                        }
                    }
                }
                int room = std::max(left + acc + right + StaffMulDiv(w, 1, 4), o);
                s.pixelsPerWhole = std::max(s.pixelsPerWhole, ((room + head) * 32) / d);
                s.leadIn = std::max(s.leadIn, room + head);
                // What stands before the beat (accidentals, a head displaced to the left) lies in
                // the time of the group before: that group's length must also hold its own ink
                // and this, or an accidental covers the head, stem, flag or dot before it. A flag
                // is reckoned with unless a beam may join the two (both short, in one beat).
                const int lead = acc + left + right;
                if (lead > 0 && prev.n > 0) {
                    const int beat = std::max<int>(s.beatLength, 1);
                    const bool flag = d >= 8 || prev.pos / beat != pos / beat;
                    const int need = GroupInkRight(prev.n, prev.unit, prev.displaced, prev.rest, flag) +
                                     StaffMulDiv(w, 1, 4) + lead;
                    s.pixelsPerWhole = std::max(s.pixelsPerWhole, (need * 32 + prev.d - 1) / prev.d);
                }
                prev = {n, g->unit, right, pos, d, false};
            }
        }

    // Texts: lyrics and chord names keep a hyphen apart.
    const int T = m_doc->timebase;
    const int ss = m_metrics.staffSpace;
    const int lyricHyphen = m_host->TextWidth(StaffFontLyric, "-", 1, ss);
    const int chordHyphen = m_host->TextWidth(StaffFontChordText, "-", 1, ss);
    const int32_t measureTicks = SlotTicks(k);
    for (int st = 0; st < m_staffCount; ++st) {
        TextFit lyrics, chords;
        for (const SymbolRef* r = s.symbols[st]; r; r = r->next) {
            const CEvent* e = r->clip ? r->clip->GetEventPtr(r->event, nullptr) : nullptr;
            if (!e)
                continue;
            if (e->GetType() == CEvent::Lyric) {
                const char* text = e->GetText() ? e->GetText() : "";
                int n = static_cast<int>(std::strcspn(text, "\n"));
                if (n > 0 && text[n - 1] == '-')
                    --n;
                n = std::min(n, 31);
                if (n <= 0)
                    continue;
                int half = (m_host->TextWidth(StaffFontLyric, text, n, ss) + 1) / 2;
                FitTextSpacing(half, half, r->offset, lyrics, lyricHyphen, width, s, T);
            } else if (e->GetType() == CEvent::Chord) {
                std::string name = e->GetText() ? e->GetText() : "";
                name.erase(0, name.find_first_not_of(' '));
                name = name.substr(0, name.find('['));
                while (!name.empty() && name.back() == ' ')
                    name.pop_back();
                bool grid = ChordHasGrid(*e) && m_doc->showChordGrids;
                if (name.empty() && !grid)
                    continue;
                int left = grid ? StaffMulDiv(w, 7, 4) : 0;
                int right = grid ? (ChordBaseFret(*e) != 0 ? StaffMulDiv(w, 17, 4) : StaffMulDiv(w, 7, 4)) : 0;
                if (!name.empty()) {
                    int half = (m_host->TextWidth(StaffFontChordText, name.c_str(), static_cast<int>(name.size()), ss) + 1) / 2;
                    left = std::max(left, half);
                    right = std::max(right, half);
                }
                FitTextSpacing(left, right, r->offset, chords, chordHyphen, width, s, T);
            }
        }
        FitTextSpacing(0, 0, measureTicks, lyrics, lyricHyphen, width, s, T);
        FitTextSpacing(0, 0, measureTicks, chords, chordHyphen, width, s, T);
        FitFirstText(lyrics, w, width, s, T);
        FitFirstText(chords, w, width, s, T);
    }

    if (changed && (s.pixelsPerWhole != entryScale || s.leadIn != entryLeadIn))
        *changed = 1;
    s.xOrigin += s.leadIn - (!timeSig && !maxCount ? w : 0);

    if (k == 1) {
        int measure = 0, beat = 1, tick = 0;
        m_song->GetMeterKeyMap()->TicksToMBT(m_leftTime, measure, beat, tick);
        int m = 0;
        if (measure == s.measure) {
            const int sh = std::min<int>(m_doc->resolution, 3);
            const int grid = std::max(T >> sh, 1);
            m = std::min(s.beatLength * (beat - 1) + (((tick + (T >> (sh + 1))) / grid) << (3 - sh)), s.Length32());
        }
        if (m != 0)
            m_originX = s.xOrigin + ((m * s.pixelsPerWhole + 16) >> 5) - m_metrics.doubleFlatWidth - 1;
        else
            m_originX = m_songStartShown ? barX : barX - w / 6;
    }
    return width >= barX - m_originX ? 1 : 0;
}
