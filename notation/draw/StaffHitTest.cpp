// Hit testing of a laid-out row: the staff, measure, time and pitch under a point, and the note
// head or symbol there.
#include "editing/ModifyEvent.h"
#include "editing/TrkEvtSelection.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffMath.h"
#include "notation/draw/NotationGlyphs.h"
#include "notation/draw/StaffPainter.h"
#include "song/MeterKeyMap.h"
#include "song/PercussionBindings.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Indexes into the rows array that HitTest fills and FindObjects reads. Several rows can be set at
// once, since their bands are tested independently.
enum { RowLyric, RowChord, RowExpression, RowPedal };

// The last percussion step a hit test saw and the binding chosen there, for every view.
int g_lastPercussionStep = -1;
// Index into the percussion bindings of the last step. It survives between calls, so the result of
// a hit test on a percussion staff depends on the one before.
int g_percussionChoice = 0;

// Rounds half up for a non-negative a and a positive b: 7 / 2 gives (7 + 1) / 2 = 4. A zero
// divisor gives 0.
int64_t RoundDiv(int64_t a, int64_t b) { return b ? (a + b / 2) / b : 0; }
} // namespace

// Far means more than one beat of the first slot in either direction; exactly one beat is still
// near. Beat lengths are in 32nds and T / 8 is the ticks of one, so with a timebase of 480 a beat
// of 8 is 480 ticks. Without a slot a quarter is assumed.
bool CStaffPainter::IsFarFromLeft(int32_t time, int32_t leftTime) const
{
    const int T = std::max<int>(m_layout.Settings().timebase, 1);
    const int beat = m_layout.GetLastSlot() >= 1 ? m_layout.GetSlot(1).beatLength : 8;
    return std::abs(static_cast<int64_t>(time) - leftTime) > static_cast<int64_t>(beat) * (T / 8);
}

// Looks for an object of slot k at a layout point, symbols before notes, and overwrites hit with
// what it finds. Symbols are matched by x alone, because rows already says which bands hold the y.
// The answer 0 means no match and leaves hit as the caller filled it, so HitTest can go on with
// its own values.
int CStaffPainter::FindObjects(int k, int staff, int entryIndex, int lx, int ly, StaffHit& hit, bool findObjects,
                               int mode, const bool rows[4], int32_t measureStart)
{
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth;
    const MeasureSlot& ms = m_layout.GetSlot(k);
    const int T = std::max<int>(m_layout.Settings().timebase, 1);
    const StaffTrackEntry& entry = m_layout.GetTrackEntry(entryIndex);
    const int firstStaff = entry.firstStaff, lastStaff = entry.firstStaff + (entry.splitPitch ? 1 : 0);
    const int grid = std::max<int>(m_layout.Settings().gridTicks, 1);
    // Centre x of a symbol: a whole note is 4 * T ticks and pixelsPerWhole wide. With T = 480 and
    // 320 pixels a whole, offset 480 lies 80 pixels after the origin, plus half a head.
    auto symbolX = [&](int32_t offset) {
        return ms.xOrigin + static_cast<int>(static_cast<int64_t>(offset) * ms.pixelsPerWhole / (4 * T)) + w / 2;
    };
    if (rows[RowLyric] || rows[RowChord] || rows[RowExpression] || rows[RowPedal]) {
        for (int st = firstStaff; st <= lastStaff; ++st) {
            for (const SymbolRef* r = ms.symbols[st]; r; r = r->next) {
                // Stopping at the first symbol that begins right of the point relies on the list
                // being in ascending offset order.
                const int sx = symbolX(r->offset);
                if (sx - (w + 1) / 2 > lx)
                    break;
                int32_t time = 0;
                const CEvent* e = r->clip ? r->clip->GetEventPtr(r->event, &time) : nullptr;
                if (!e)
                    continue;
                // A hairpin can be hit along its whole duration, other symbols only within about a
                // head width. That is why a symbol ending left of the point is skipped and does
                // not end the search.
                int right = sx + (w + 1) / 2;
                if (e->GetType() == CEvent::Hairpin)
                    right += static_cast<int>(static_cast<int64_t>(e->GetDuration()) * ms.pixelsPerWhole / (4 * T));
                if (lx > right)
                    continue;
                int kind = 0;
                switch (e->GetType()) {
                case CEvent::Lyric: kind = rows[RowLyric] ? (findObjects ? HitLyric : HitLyricPlace) : 0; break;
                case CEvent::Expression: kind = rows[RowExpression] ? HitExpression : 0; break;
                case CEvent::Hairpin: kind = rows[RowExpression] ? HitHairpin : 0; break;
                case CEvent::Chord: kind = rows[RowChord] ? HitChord : 0; break;
                case CEvent::Control: kind = rows[RowPedal] ? HitPedal : 0; break;
                default: break;
                }
                if (!kind)
                    continue;
                // Events of the clip being recorded are not handed out; the search ends here
                // instead of trying what lies behind them.
                if (recordingClip && r->clip == recordingClip)
                    return HitNothing;
                // For a symbol only clip and event index are meaningful in the note; the reset
                // clears anything left from earlier steps.
                hit.note = NoteItem{};
                hit.note.clip = r->clip;
                hit.note.event = r->event;
                hit.tickOffset = r->offset;
                hit.x = sx - m_layout.GetOriginX();
                // The copy carries the song time: a clip's events are kept from its start.
                hit.event = *e;
                hit.event.SetTime(time);
                // The offset is rounded to the grid, then turned into 32nds. With T = 480 and a
                // grid of 120, offset 130 becomes 120 and then position 2.
                hit.position = static_cast<int32_t>(RoundDiv(r->offset, grid) * grid * 8 / T);
                return kind;
            }
        }
    }
    // Notes: of the hit staff, or in the lyric row of a split track of both staves.
    const bool lyricRow = rows[RowLyric];
    const int from = lyricRow ? firstStaff : staff, to = lyricRow ? lastStaff : staff;
    for (int st = from; st <= to; ++st) {
        for (const VoiceNode* v = ms.voices[st]; v; v = v->next) {
            // Time runs in 96ths of a whole so that 32nd groups (3 each) and 48th groups (2 each)
            // add up without fractions. After an eighth, 4 * 3 = 12, a 48th group starts at
            // position 6 and a 32nd group at position 4.
            int pos96 = 0;
            for (const NoteGroup* g = v->groups; g; g = g->next) {
                const int unit = g->unit ? g->unit : 32;
                const int pos = unit == 48 ? pos96 / 2 : pos96 / 3;
                const int gx = PositionX(k, pos, unit);
                for (const NoteItem* n = g->notes; n; n = n->next) {
                    CRect r;
                    const int disp = NoteHeadRect(gx, *n, g->length, st, r);
                    // In the lyric row a note is matched by its column alone, and heads tied from
                    // a previous one do not count. Elsewhere the point must lie inside the head's
                    // rectangle.
                    const bool match = lyricRow ? !(n->flags & TiedFromPrevious) && lx >= r.left && lx < r.right
                                                : r.PtInRect(lx, ly);
                    if (!match)
                        continue;
                    // A lyric already under this note wins over the empty place. Lyrics are looked
                    // up on the track's first staff even when the note is on the second.
                    if (lyricRow && findObjects) {
                        // The staff's lyric at exactly the note's place.
                        for (const SymbolRef* s = ms.symbols[firstStaff]; s; s = s->next) {
                            int32_t t = 0;
                            const CEvent* e = s->clip ? s->clip->GetEventPtr(s->event, &t) : nullptr;
                            if (e && e->GetType() == CEvent::Lyric && symbolX(s->offset) == gx + w / 2) {
                                if (recordingClip && s->clip == recordingClip)
                                    return HitNothing;
                                hit.note = NoteItem{};
                                hit.note.clip = s->clip;
                                hit.note.event = s->event;
                                hit.tickOffset = s->offset;
                                hit.event = *e;
                                hit.event.SetTime(t);
                                hit.x = symbolX(s->offset) - m_layout.GetOriginX();
                                return HitLyric;
                            }
                        }
                    }
                    // A note above the lyric row matters only while lyrics are being placed;
                    // otherwise the row must not answer with a note.
                    if (lyricRow && mode != CEvent::Lyric)
                        continue;
                    // Group and note are copied with their links cut, so the hit does not lead on
                    // into the layout's lists.
                    hit.group = *g;
                    hit.group.next = nullptr;
                    hit.note = *n;
                    hit.note.next = nullptr;
                    hit.position = pos;
                    hit.groupX = gx;
                    hit.headLeft = r.left;
                    hit.displacement = disp;
                    hit.x = (r.left + r.right) / 2 - m_layout.GetOriginX();
                    // In the lyric row hit.y stays as the caller set it, since the head is not
                    // under the point.
                    if (!lyricRow)
                        hit.y = (r.top + r.bottom) / 2 - m_layout.GetOriginY();
                    int32_t time = 0;
                    const CEvent* e = n->clip ? n->clip->GetEventPtr(n->event, &time) : nullptr;
                    if (e) {
                        hit.event = *e;
                        hit.event.SetTime(time);
                        // A note that began in an earlier measure and is tied into this one would
                        // give a negative offset, so it counts from the measure's start.
                        hit.tickOffset = std::max<int32_t>(0, time - measureStart);
                    }
                    if (n->flags & TiedFromPrevious)
                        return HitTiedNote;
                    return lyricRow ? HitLyricPlace : HitNote;
                }
                pos96 += unit == 48 ? g->length * 2 : g->length * 3;
            }
        }
    }
    return 0;
}

// Works from coarse to fine: window edges, staff and track, measure and time, step, objects at the
// point, objects at the snapped time, then pitch. Apart from the early returns, an edge or range
// answer is only remembered in answer while time and pitch are still filled in, so callers can use
// hit after such an answer.
int CStaffPainter::HitTest(int leftMeasure, int x, int y, StaffHit& hit, bool findObjects, bool chromatic,
                           int snapTicks, int mode)
{
    const StaffMetrics& m = Metrics();
    const int w = m.headWidth, s = std::max<int>(m.staffSpace, 1);
    hit.x = x;
    hit.y = y;
    hit.event.Init(CEvent::Note, 0);
    hit.note = NoteItem{};
    hit.note.event = -1;
    if (y < 0 || y >= clientHeight)
        return HitNothing;
    if (x < 0)
        return HitLeft;
    if (x >= clientWidth)
        return HitRight;
    const int last = m_layout.GetLastSlot();
    if (m_layout.GetStaffCount() == 0 || last < 1 || !m_layout.GetSong())
        return HitNothing;
    const int ox = m_layout.GetOriginX(), oy = m_layout.GetOriginY();
    // From here lx and ly are layout coordinates; hit.x and hit.y stay in window coordinates, so
    // the origin is taken off again wherever they are set.
    const int lx = x + ox, ly = y + oy;

    // The staff, with its track entry.
    int staff = m_layout.GetStaffCount() - 1;
    for (int i = 0; i + 1 < m_layout.GetStaffCount(); ++i) {
        const StaffInfo& next = m_layout.GetStaff(i + 1);
        // Normally the next staff begins at its top margin. Between the two staves of a split
        // track the border is instead one staff space above the split pitch's place on the lower
        // staff, so ledger line notes of the lower staff remain reachable.
        int boundary = next.y - next.topMargin;
        for (int e = 0; e < m_layout.GetTrackEntryCount(); ++e) {
            const StaffTrackEntry& entry = m_layout.GetTrackEntry(e);
            if (entry.splitPitch && entry.firstStaff == i) {
                const int step = StaffPitchToDiatonic(entry.splitPitch, 0) & 0xFF;
                boundary = StepY(next.y, next.topLineStep, step, s) - s;
            }
        }
        if (ly < boundary) {
            staff = i;
            break;
        }
    }
    int entryIndex = 0;
    for (int e = 0; e < m_layout.GetTrackEntryCount(); ++e) {
        const StaffTrackEntry& entry = m_layout.GetTrackEntry(e);
        if (staff >= entry.firstStaff && staff <= entry.firstStaff + (entry.splitPitch ? 1 : 0))
            entryIndex = e;
    }
    const StaffTrackEntry& entry = m_layout.GetTrackEntry(entryIndex);
    hit.entry = entryIndex;
    hit.staff = staff;
    hit.track = m_layout.GetSong()->GetTrack(entry.track);
    const StaffInfo& st = m_layout.GetStaff(staff);

    // The measure slot and the time.
    int k = 1;
    // Takes the first slot whose end lies right of the point; a point beyond all of them stays in
    // the last slot.
    while (k < last && PositionX(k, m_layout.GetSlot(k).Length32(), 32) <= lx)
        ++k;
    hit.slot = k;
    const MeasureSlot& ms = m_layout.GetSlot(k);
    const CMeterKeyMap* map = m_layout.GetSong()->GetMeterKeyMap();
    const int32_t measureStart = map->MBTToTicks(leftMeasure + k - 1, 1, 0);
    const int32_t measureTicks = std::max<int32_t>(m_layout.SlotTicks(k), 1);
    const int T = std::max<int>(m_layout.Settings().timebase, 1);
    const int ppw = std::max<int>(ms.pixelsPerWhole, 1);
    // The reverse of the placing: half a head is taken off, then pixels become ticks. With T = 480
    // and 320 pixels a whole, 80 pixels give 80 * 1920 / 320 = 480. The clamp below keeps the time
    // inside this measure.
    int32_t offset = static_cast<int32_t>(
        RoundDiv(static_cast<int64_t>(std::max(0, lx - w / 2 - ms.xOrigin)) * 32 * (T / 8), ppw));
    offset = std::min(offset, measureTicks - 1);
    hit.tickOffset = offset;
    hit.event.SetTime(measureStart + offset);
    int answer = 0;
    const MeasureSlot& s1 = m_layout.GetSlot(1);
    if (lx < s1.xOrigin - w)
        answer = HitLeft;
    // Moves hit.x to where the tick is drawn, which can fall outside the window although the
    // pointer is inside. An answer already set is kept.
    auto placeX = [&](int32_t off) {
        hit.x = ms.xOrigin + static_cast<int>(RoundDiv(static_cast<int64_t>(off) * ppw, 4 * T)) + w / 2 - ox;
        if (!answer && hit.x < 0)
            answer = HitLeft;
        else if (!answer && hit.x >= clientWidth)
            answer = HitRight;
    };
    placeX(offset);

    // The step under the point.
    int step = (s * st.topLineStep + 2 * st.y + s / 2 - 2 * ly);
    step = step >= 0 ? step / s : -((-step + s - 1) / s);
    if (step < 0) {
        // Overrides a left or right answer. The step is clamped so that the pitch conversion below
        // still gets a valid one.
        answer = HitOutOfRange;
        step = 0;
    } else if (step > StepCount) {
        answer = HitOutOfRange;
        step = StepCount;
    }

    // The symbol rows of the track.
    bool rows[4] = {false, false, false, false};
    if (!answer) {
        const int first = entry.firstStaff, lastStaff = entry.firstStaff + (entry.splitPitch ? 1 : 0);
        const CStaffDoc& d = m_layout.Settings();
        const int top = m_top[first], bottom = m_bottom[first];
        // Lyric, chord and expression bands hang on the track's first staff, the pedal band on its
        // last. With s = 8 the chord band runs from 56 to 8 pixels above the top.
        rows[RowLyric] = ly >= bottom &&
                         ly <= bottom + StaffMulDiv(StaffMulDiv(d.fonts[StaffFontLyric].size, 4, 3), s, 128);
        rows[RowChord] = ly >= top - 7 * s && ly <= top - s;
        rows[RowExpression] = ly >= bottom + 2 * s && ly <= bottom + 2 * s + StaffMulDiv(d.fonts[StaffFontExpr].size, s, 128);
        rows[RowPedal] = ly >= m_bottom[lastStaff] + s / 2 && ly <= m_bottom[lastStaff] + s / 2 + 2 * s;
    }
    // The unsnapped point is tried first, so an object off the grid can be hit. Placing a lyric
    // needs this search even without findObjects, because a lyric place is found through its note.
    if (!answer && (findObjects || (mode == CEvent::Lyric && rows[RowLyric]))) {
        if (const int found = FindObjects(k, staff, entryIndex, lx, ly, hit, findObjects, mode, rows, measureStart))
            return found;
    }
    if (!answer && snapTicks >= 0 && snapTicks != 0) {
        const int beat = std::max(1, ms.beatLength * (T / 8));
        // The snap is at most a beat. With 240 ticks, offset 370 goes to 480 and 350 to 240.
        // Rounding up to the measure's end would belong to the next measure, so 1850 of 1920 steps
        // back to 1680.
        const int stepTicks = std::min(std::max(snapTicks, 1), beat);
        offset = static_cast<int32_t>((static_cast<int64_t>(offset) + stepTicks / 2) / stepTicks * stepTicks);
        if (offset >= measureTicks)
            offset -= stepTicks;
        offset = std::max(offset, 0);
        hit.tickOffset = offset;
        hit.event.SetTime(measureStart + offset);
        placeX(offset);
        if (!answer && findObjects) {
            const int sx = hit.x + ox;
            // A second search at the snapped x catches an object on the grid that the pointer
            // itself just missed.
            if (const int found = FindObjects(k, staff, entryIndex, sx, ly, hit, findObjects, mode, rows, measureStart))
                return found;
        }
    }

    // The pitch of the step in the measure's key, and its line or space.
    const int key = ms.keySig[staff];
    int pitch = std::max(0, StaffDiatonicToPitch(static_cast<uint16_t>(step), key));
    const int exactY = StepY(st.y, st.topLineStep, step, s);
    hit.y = exactY - oy;
    const bool percussion = IsPercussionClef(st.clef);
    int change = 0;
    // d is the distance below the step's exact place, negative above it; e is the dead zone of an
    // eighth of a staff space around it.
    const int d = ly - exactY, e = (s + 4) / 8;
    if (percussion || chromatic) {
        if (d <= -e) {
            const int upPitch = StaffDiatonicToPitch(static_cast<uint16_t>(std::min(step + 1, StepCount)), key);
            // A semitone up is offered only when the next step is a whole tone away: between E and
            // F there is no key to choose. Pitch 126 has its last key above it and is raised
            // directly, 127 not at all.
            change = pitch >= 127 ? 0 : upPitch - pitch == 2 ? 1 : 0;
            if (pitch == 126)
                change = 1;
        } else if (d >= e) {
            const int downPitch = step > 0 ? StaffDiatonicToPitch(static_cast<uint16_t>(step - 1), key) : pitch;
            change = pitch <= 0 ? 0 : pitch - downPitch == 2 ? -1 : 0;
            if (pitch == 1)
                change = -1;
        }
    }
    int noteKey = std::clamp(pitch + change, 0, 127);
    bool unbound = false;
    if (percussion && hit.track) {
        CPercussionBindings* b = hit.track->GetPercussionBindings();
        const int count = b && b->IsTarget(pitch) ? b->GetTargetCount(pitch) : 0;
        // A percussion step can have several bindings. Entering a step from below starts with the
        // first, from above with the last, so a steady movement passes through them in order.
        if (step != g_lastPercussionStep) {
            g_percussionChoice = step > g_lastPercussionStep ? 0 : std::max(count - 1, 0);
            g_lastPercussionStep = step;
        } else if (count > 1 && (d <= -e || d >= e)) {
            if (d <= -e && g_percussionChoice + 1 < count)
                ++g_percussionChoice;
            else if (d >= e && g_percussionChoice > 0)
                --g_percussionChoice;
            // The pointer is put back on the step's exact place, so the next choice needs a new
            // movement out of the dead zone.
            if (warpCursor)
                warpCursor(x, exactY - oy);
        }
        int h = 0, a = 0, c = 0;
        if (count == 0 && b && b->GetDefault(&h, &a, &c) != pitch)
            unbound = true;
        // The choice is shared by all views and may exceed this track's count, hence the clamp;
        // without bindings the index is 0.
        noteKey = PercussionInputNote(hit.track, pitch, std::min(g_percussionChoice, std::max(count - 1, 0)), &hit.note);
    }
    hit.event.SetKey(noteKey);
    // The step is worked out again from the final key, since a changed key or a percussion binding
    // can put the note elsewhere than the step pointed at. The low byte is the step, the high byte
    // the accidental.
    const uint16_t dia = StaffPitchToDiatonic(noteKey, key);
    hit.note.step = static_cast<uint8_t>(dia & 0xFF);
    const uint8_t accidental = static_cast<uint8_t>(dia >> 8);
    hit.note.accidental = accidental == 160 ? accidental : static_cast<uint8_t>(accidental & 0x7F);

    if (answer)
        return answer;
    // When a symbol is being placed, only its own band accepts it. These modes return before the
    // percussion and split checks, which concern notes.
    switch (mode) {
    case CEvent::Lyric: return HitNothing;
    case CEvent::Expression: return rows[RowExpression] ? HitExpressionPlace : HitNothing;
    case CEvent::Hairpin: return rows[RowExpression] ? HitHairpinPlace : HitNothing;
    case CEvent::Chord: return rows[RowChord] ? HitChordPlace : HitNothing;
    case CEvent::Control: return rows[RowPedal] ? HitPedalPlace : HitNothing;
    default: break;
    }
    if (unbound)
        return HitNothing;
    // The first staff of a split track takes keys from the split pitch up, the second those below.
    // With a split at 60, key 59 on the first staff is out of range.
    if (entry.splitPitch && ((staff == entry.firstStaff) != (noteKey >= entry.splitPitch)))
        return HitOutOfRange;
    return HitStaff;
}

// Runs a hit test at the window's top edge and uses only the time, which is set even when the
// answer is an edge or out of range. For an x outside the window HitTest returns before setting
// it.
int32_t CStaffPainter::TimeAtX(int x, int snapTicks)
{
    StaffHit hit;
    const int leftMeasure = m_layout.GetLastSlot() >= 1 ? m_layout.GetSlot(1).measure : 1;
    HitTest(leftMeasure, x, 0, hit, false, false, snapTicks);
    return hit.event.GetTime();
}

bool CStaffPainter::ReplaceEvent(CTrkEvtSelection* selection, CStream* oldClip, int oldIndex, CStream* newClip,
                                 const CEvent& event, CView* view, int* newIndexOut)
{
    // Asked before the change, because afterwards the old clip and index may no longer name this
    // event.
    const bool wasSelected = selection && selection->IsEventSelected(oldClip, oldIndex);
    int newIndex = -1;
    if (!ModifyEventUndoable(oldClip, oldIndex, newClip, event, view, false, &newIndex, nullptr))
        return false;
    // Carries the selection over to the event's new place unless it is already selected there.
    // When the change fails, selection and newIndexOut are left alone.
    if (wasSelected && newIndex >= 0 && !selection->IsEventSelected(newClip, newIndex))
        selection->SelectEvent(newClip, newIndex);
    if (newIndexOut)
        *newIndexOut = newIndex;
    return true;
}
