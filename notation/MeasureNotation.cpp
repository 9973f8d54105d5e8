/*
 * Turns the raw voices of one measure into groups that can be written as single notes and rests.
 * NotateMeasure runs the steps in a fixed order: lengths go from ticks to 32nds or 48ths, chords
 * are packed into voices, long groups are cut into tied pieces, and accidentals are marked last.
 * The steps edit the linked lists at m_slots[slot].voices[staff] in place. A group's unit tells
 * how to read its length: 0 means ticks, 32 means 32nds and 48 the 48ths of a triplet.
 */
#include "notation/MeasureNotation.h"

#include "notation/StaffLayout.h"

#include <algorithm>
#include <vector>

namespace {

// Group lengths and positions in 96ths of a whole note, where 32nds and 48ths both are whole.
int To96(int value, int unit) { return unit == 48 ? value * 2 : value * 3; }

bool HasNotes(const NoteGroup* g) { return g && g->notes; }

int FirstChannel(const NoteGroup* g) { return g->notes ? g->notes->channel : 0; }

} // namespace

// Moves the notes one by one into the other list, keeping it in ascending order of step. The
// source ends up without notes, so its group can be freed without taking them along. Notes of the
// same step are both kept.
void MergeNoteLists(NoteGroup* from, NoteGroup* into)
{
    while (NoteItem* n = from->notes) {
        from->notes = n->next;
        NoteItem** link = &into->notes;
        while (*link && (*link)->step < n->step)
            link = &(*link)->next;
        n->next = *link;
        *link = n;
    }
}

// Tells how much of a length n starting at place p one sign can show, in the unit of the caller. B
// and L are the number and length of the beats, C marks compound time, N a note rather than a
// rest. SplitIntoNotatable cuts off the answer and asks again for what remains; a length of 0 or
// less gives 0.
int NotatableLength(int p, int n, int B, bool C, int L, bool N)
{
    if (n <= 0)
        return 0;
    L = std::max(L, 1);
    const int M = std::min(L, 8);
    if (C && B >= 6) {
        // In compound time a group that starts on a dotted beat and covers at least two is
        // measured in dotted beats. With L 4 and B 6, D is 12, and a length of 24 from place 0
        // doubles v once and returns 24.
        const int D = 3 * L;
        if (p % D == 0 && n >= 2 * D) {
            int q = p / D;
            int cap = B == 9 && !N ? D : 48;
            // A longer length becomes one more than the cap, so it does not pass as an exact fit
            // of the cap in the comparisons below.
            n = std::min(n, cap + 1);
            int v = D, w = 2 * D;
            if (w > n)
                return v;
            while (q % 2 == 0) {
                v = w;
                w *= 2;
                q /= 2;
                if (w > n)
                    return v;
            }
            if (N && !(q & 2) && w == n)
                return w;
            return v;
        }
        // Otherwise the answer stays within one dotted beat: with D 12, place 20 and length 10
        // become place 8 and length 4.
        p = p % D;
        n = std::min(n, D - p);
    }
    int cap = B == 3 && !N ? L + L / 2 : 48;
    // The middle of a measure whose beat count divides by four, 16 for four beats of 8; 255 stands
    // for no such point.
    int half = B % 4 == 0 && !C ? L * B / 2 : 255;
    n = std::min(n, cap + 1);
    int r = 1, w = 2, q = p;
    bool odd = false;
    // Doubles r while the place is a multiple of it and the length has room. It stops with odd set
    // when the place is the limit, and without it when the length is. Place 4 and length 8 end
    // with r 4, w 8 and odd set.
    if (n >= 2) {
        for (;;) {
            if (q & 1) {
                odd = true;
                break;
            }
            r = w;
            w *= 2;
            q /= 2;
            if (w > n)
                break;
        }
    }
    if (!odd) {
        if (r == L) {
            // A value of one beat is not dotted across the middle. With L 8 and four beats, a note
            // of 12 from place 0 stays whole, while from place 8 it is cut at 16.
            if (p + r == half || (!N && p == 0))
                return r;
            return r + r / 2 == n ? r + r / 2 : r;
        }
        if (r <= 1)
            return r;
        int d = r + r / 2;
        if (d > n)
            return r;
        if (r > L)
            return q % 2 == 0 ? d : r;
        // A dot is left out when the plain value already ends on a beat: with L 8, length 6 from
        // place 0 gives 6, but length 7 from place 4 gives 4.
        return (p + r) % M == 0 ? r : d;
    }
    if (w < L) {
        if ((p + r) % M == 0)
            return r;
        // An off-beat group that fits exactly stays one sign: length 4 from place 2 gives 4. From
        // place 6 the test above has already cut it to 2, at the beat.
        if (w == n)
            return w;
        int d = w + w / 2;
        if (d == n)
            return d;
        if (d > n)
            return r;
        if (q & 2)
            return r;
        return d;
    }
    if (!N || (q & 2))
        return r;
    if (w == n)
        return w;
    int d = w + w / 2;
    if (d == n)
        return d;
    if (d > n)
        return r;
    return r >= L ? d : r;
}

void CStaffLayout::NotateMeasure(int staff, int slot)
{
    if (m_slots[slot].Length32() <= 0) {
        // A measure without length takes no events: its one voice is an empty rest.
        for (VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next)
            for (NoteGroup* g = v->groups; g; g = g->next)
                g->unit = 32;
        return;
    }
    ConvertDurations(staff, slot);
    PackVoices(staff, slot);
    if (m_doc->fill) {
        // Lengthened chords may now match others at the same place, so packing runs again to merge
        // them. With beats of 8, a chord of 6 filled up to 8 can join one of 8.
        FillToBeat(staff, slot);
        PackVoices(staff, slot);
    }
    // Notes are cut before rests because PackVoices carries only chords over when it rebuilds
    // several voices; rests cut earlier would be lost there.
    SplitIntoNotatable(staff, slot, 1);
    PackVoices(staff, slot);
    OrderVoices(staff, slot);
    SplitIntoNotatable(staff, slot, 0);
    ShareRests(staff, slot);
    MarkAccidentals(staff, slot);
}

void CStaffLayout::ConvertDurations(int staff, int slot)
{
    const MeasureSlot& ms = m_slots[slot];
    const int T = m_doc->timebase;
    const int s = std::min<int>(m_doc->resolution, 3);
    const int grid = std::max(T >> s, 1);
    const int half = T >> (s + 1);
    // One step of the rounding grid in 32nds, as grid is in ticks: with a timebase of 480 and s 2,
    // grid is 120 and g is 2.
    const int g = 1 << (3 - s);
    const int M32 = ms.Length32();
    const int M48 = M32 * 48 / 32;
    const int tick32 = T / 8;
    // Rounds a tick to the nearest grid step and gives it in 32nds, not beyond the measure's end.
    // At timebase 480 and s 3, tick 250 gives 280 / 60, which is 4.
    auto r32 = [&](int64_t t) { return static_cast<int>(std::min<int64_t>(((t + half) / grid) << (3 - s), M32)); };
    auto r48 = [&](int64_t t) {
        int64_t v = ((static_cast<int64_t>(T) << (4 - s)) + 48 * t) / (static_cast<int64_t>(T) << (5 - s));
        return static_cast<int>(std::min<int64_t>(v << (3 - s), M48));
    };
    const bool fill = m_doc->fill;
    auto restAfter = [&](NoteGroup* x) -> NoteGroup* {
        return fill && x && x->next && !x->next->notes && x->next->unit == 0 ? x->next : nullptr;
    };

    for (VoiceNode* voice = m_slots[slot].voices[staff]; voice; voice = voice->next) {
        // A second conversion would read 32nds as ticks.
        if (voice->groups && voice->groups->unit != 0)
            continue; // already converted
        NoteGroup* prev = nullptr;
        NoteGroup* q = voice->groups;
        int64_t tickStart = 0;
        int p32 = 0;
        while (q) {
            int64_t qEnd = tickStart + q->length;
            NoteGroup* restQ = restAfter(q);
            NoteGroup* r = restQ ? restQ->next : q->next;
            NoteGroup* restR = r ? restAfter(r) : nullptr;
            NoteGroup* sg = r ? (restR ? restR->next : r->next) : nullptr;
            NoteGroup* restS = sg ? restAfter(sg) : nullptr;
            if (HasNotes(q) && HasNotes(r) && HasNotes(sg) && r->unit == 0 && sg->unit == 0) {
                int64_t e1 = qEnd + (restQ ? restQ->length : 0);
                int64_t e2 = e1 + r->length + (restR ? restR->length : 0);
                int64_t e3 = e2 + sg->length;
                int64_t e3f = e3 + (restS ? restS->length : 0);
                int w = r48(e1) - p32 * 48 / 32;
                // Three chords form a triplet when the first two ends miss the even grid steps in
                // 32nds but meet them in 48ths, the parts are equally wide and the start is a
                // multiple of the whole span. At timebase 480 and s 3, three chords of 160 ticks
                // from 0 end at 3 and 5 in 32nds but at 4, 8 and 12 in 48ths, so w is 4 and the
                // span is 8 32nds.
                bool triplet = (r32(e1) & g) && !(r48(e1) & g) && (w == 2 || w == 4 || w == 8 || w == 16) &&
                               p32 % (2 * w) == 0 && r48(e2) - r48(e1) == w && (r32(e2) & g) && !(r48(e2) & g) &&
                               r48(e3f) - r48(e2) >= w && r48(e3) - r48(e2) <= w;
                if (triplet) {
                    for (NoteGroup* x : {q, r, sg}) {
                        x->unit = 48;
                        x->length = w;
                    }
                    auto unlinkRest = [&](NoteGroup* before, NoteGroup* rest) {
                        if (rest) {
                            before->next = rest->next;
                            FreeGroup(rest);
                        }
                    };
                    unlinkRest(q, restQ);
                    unlinkRest(r, restR);
                    // A rest reaching beyond the triplet is kept and shortened to start at the
                    // triplet's end, while its own end stays. It still has unit 0 and is converted
                    // in the next round.
                    bool keepRestS = restS && r48(e3f) - r48(e2) > w;
                    p32 += 2 * w;
                    if (keepRestS) {
                        restS->length = static_cast<int32_t>(e3f - static_cast<int64_t>(p32) * tick32);
                        tickStart = static_cast<int64_t>(p32) * tick32;
                    } else {
                        unlinkRest(sg, restS);
                        tickStart = e3f;
                    }
                    prev = sg;
                    q = sg->next;
                    continue;
                }
            }
            // The end is rounded rather than the length, so errors do not add up. With a grid of
            // 60, groups of 70 ticks end at 70, 140 and 210 and get 1, 1 and 2 32nds, together 4,
            // where rounding each length would give 3.
            int b = r32(qEnd);
            NoteGroup* next = q->next;
            q->unit = 32;
            q->length = b - p32;
            if (q->length <= 0) {
                q->length = 0;
                if (!q->notes) {
                    if (prev)
                        prev->next = next;
                    else
                        voice->groups = next;
                    FreeGroup(q);
                    tickStart = qEnd;
                    q = next;
                    continue;
                }
                // A chord rounded to nothing must not lose its notes. It takes one grid step from
                // a longer neighbour, the previous one first, or else its notes join that
                // neighbour. A chord alone in its voice stays with length 0.
                if (prev) {
                    if (prev->unit == 32 && prev->length != g && prev->length > g) {
                        prev->length -= g;
                        q->length = g;
                    } else {
                        MergeNoteLists(q, prev);
                        prev->next = next;
                        FreeGroup(q);
                        tickStart = qEnd;
                        q = next;
                        continue;
                    }
                } else if (next) {
                    if (next->length > grid && next->unit == 0) {
                        // The next group gives up its first grid step; it still ends where it did.
                        q->length = g;
                        next->length -= grid;
                        b = p32 + g;
                        qEnd += grid;
                    } else {
                        MergeNoteLists(q, next);
                        voice->groups = next;
                        FreeGroup(q);
                        tickStart = qEnd;
                        q = next;
                        continue;
                    }
                }
            }
            p32 = b;
            tickStart = qEnd;
            prev = q;
            q = next;
        }
    }
}

namespace {

// A chord of an old voice with its place, in 96ths, and the triplet run it belongs to.
struct PlacedGroup {
    NoteGroup* group;
    int pos96;
    int runStart96;
    int runEnd96; // equal to runStart96 outside triplets
};

// The groups of a voice in order with their places and runs.
std::vector<PlacedGroup> WalkVoice(VoiceNode* voice)
{
    std::vector<PlacedGroup> out;
    int pos = 0;
    int runStart = 0, runEnd = 0, runLeft = 0;
    for (NoteGroup* g = voice->groups; g; g = g->next) {
        int len = To96(g->length, g->unit);
        if (g->unit == 48) {
            // The first member fixes the span of the run as three times its length, so a member of
            // 4 at place 0 gives a run from 0 to 24 in 96ths. Later members use that span until
            // runLeft is spent.
            if (runLeft <= 0) {
                runStart = pos;
                runLeft = 3 * g->length;
                runEnd = pos + To96(runLeft, 48);
            }
            runLeft -= g->length;
            out.push_back({g, pos, runStart, runEnd});
        } else {
            runLeft = 0;
            out.push_back({g, pos, pos, pos});
        }
        pos += len;
    }
    return out;
}

} // namespace

// Places a chord into a voice at a position (96ths): merged with an equal chord there, or into a
// rest split around it. A triplet member needs a rest of 32nds holding its whole run, or its own
// unit at its place.
static bool PlaceGroupInVoice(CStaffLayout& layout, VoiceNode* voice, const PlacedGroup& pg, bool channels)
{
    NoteGroup* group = pg.group;
    // With separate channels a voice takes only chords of its own channel, except while it is a
    // single rest: then the first chord placed sets the channel.
    if (channels) {
        bool single = voice->groups && !voice->groups->next && !voice->groups->notes;
        if (!single && voice->channel != FirstChannel(group))
            return false;
    }
    int len96 = To96(group->length, group->unit);
    NoteGroup* before = nullptr;
    NoteGroup* c = voice->groups;
    int start = 0;
    while (c && start + To96(c->length, c->unit) <= pg.pos96) {
        start += To96(c->length, c->unit);
        before = c;
        c = c->next;
    }
    if (!c)
        return false;
    int cLen = To96(c->length, c->unit);
    int cEnd = start + cLen;
    if (group->unit == 32) {
        if (c->unit == 48 || pg.pos96 + len96 > cEnd)
            return false;
    } else if (c->unit == 32) {
        if (c->notes || pg.runStart96 < start || pg.runEnd96 > cEnd)
            return false;
    } else if (pg.pos96 + len96 > cEnd) {
        return false;
    }
    bool single = voice->groups && !voice->groups->next && !voice->groups->notes;
    // Each refusal comes before any change, so PackVoices can offer the same chord to the next
    // voice.
    if (start == pg.pos96 && cLen == len96 && c->unit == group->unit) {
        MergeNoteLists(group, c);
        if (single)
            voice->channel = FirstChannel(c);
        return true;
    }
    if (c->notes)
        return false;
    CLayoutHeap& heap = layout.GetHeap();
    // Splits rest c (start, length in 96ths) at [from, to) into up to three pieces of unit u,
    // answering the middle one.
    auto split = [&](NoteGroup* beforeC, NoteGroup* rest, int restStart, int from, int to, int unit) {
        int per = unit == 48 ? 2 : 3;
        int restEnd = restStart + To96(rest->length, rest->unit);
        NoteGroup* lead = nullptr;
        if (from > restStart) {
            lead = heap.New<NoteGroup>();
            lead->unit = rest->unit;
            lead->length = (from - restStart) / (rest->unit == 48 ? 2 : 3);
        }
        NoteGroup* tail = nullptr;
        if (restEnd > to) {
            // Both new records are made before the rest is altered, so a failure here leaves the
            // voice as it was once the first piece is given back.
            try {
                tail = heap.New<NoteGroup>();
            } catch (...) {
                heap.Delete(lead);
                throw;
            }
            tail->unit = rest->unit;
            tail->length = (restEnd - to) / (rest->unit == 48 ? 2 : 3);
        }
        rest->unit = static_cast<uint8_t>(unit);
        rest->length = (to - from) / per;
        if (tail) {
            tail->next = rest->next;
            rest->next = tail;
        }
        if (lead) {
            lead->next = rest;
            if (beforeC)
                beforeC->next = lead;
            else
                voice->groups = lead;
        }
        // The answer is the group in front of the middle piece, which the second split needs for
        // linking; the middle piece is still the record passed in. A rest of 32 32nds split for a
        // chord of 8 at place 8 becomes 8, 8 and 16.
        return lead ? lead : beforeC;
    };
    if (group->unit == 48 && c->unit == 32) {
        // The run's span becomes a rest of 48ths, which the members then go into.
        before = split(before, c, start, pg.runStart96, pg.runEnd96, 48);
        start = pg.runStart96;
    }
    split(before, c, start, pg.pos96, pg.pos96 + len96, group->unit);
    MergeNoteLists(group, c);
    if (single)
        voice->channel = FirstChannel(c);
    return true;
}

void CStaffLayout::PackVoices(int staff, int slot)
{
    MeasureSlot& ms = m_slots[slot];
    VoiceNode* old = ms.voices[staff];
    if (!old || !old->next)
        return;
    // The slot lets go of the old list first, so that a failure below does not leave it pointing
    // at freed voices.
    ms.voices[staff] = nullptr;
    try {
        ms.voices[staff] = NewVoice(ms.beats, ms.beatLength, false);
        for (VoiceNode* v = old; v; v = v->next) {
            for (const PlacedGroup& pg : WalkVoice(v)) {
                if (!pg.group->notes)
                    continue;
                VoiceNode* last = nullptr;
                bool placed = false;
                // Voices are tried in order and the first that accepts gets the chord; a new one
                // is added only when all refuse. It is linked in before the placing, so the slot
                // owns it even if that throws.
                for (VoiceNode* target = ms.voices[staff]; target && !placed; target = target->next) {
                    placed = PlaceGroupInVoice(*this, target, pg, m_doc->chanSeparateVoices);
                    last = target;
                }
                if (!placed) {
                    VoiceNode* fresh = NewVoice(ms.beats, ms.beatLength, false);
                    last->next = fresh;
                    if (!PlaceGroupInVoice(*this, fresh, pg, m_doc->chanSeparateVoices))
                        throw OutOfMemoryStringId;
                }
            }
        }
    } catch (...) {
        FreeVoiceList(old);
        throw;
    }
    FreeVoiceList(old);
}

void CStaffLayout::FillToBeat(int staff, int slot)
{
    const int L = m_slots[slot].beatLength;
    if (L <= 0)
        return;
    for (VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next) {
        int pos = 0;
        int unit = 32;
        for (NoteGroup* g = v->groups; g; g = g->next) {
            if (g->unit != unit) {
                pos = pos * g->unit / unit;
                unit = g->unit;
            }
            pos += g->length;
            NoteGroup* rest = g->next;
            if (g->unit != 32 || !g->notes || !rest || rest->notes || rest->unit != 32)
                continue;
            // The distance to the next beat, 0 when already on one: with L 8, place 6 gives 2 and
            // place 8 gives 0. The chord takes that much of the rest, or the whole rest if it is
            // shorter.
            int d = L - ((pos + L - 1) % L) - 1;
            if (d >= rest->length) {
                g->length += rest->length;
                pos += rest->length;
                g->next = rest->next;
                FreeGroup(rest);
            } else if (d > 0) {
                g->length += d;
                rest->length -= d;
                pos += d;
            }
        }
    }
}

void CStaffLayout::SplitIntoNotatable(int staff, int slot, int pass)
{
    const MeasureSlot& ms = m_slots[slot];
    VoiceNode* first = ms.voices[staff];
    // When the first voice is one single rest, that rest is left uncut whatever its length.
    if (!first || (first->groups && !first->groups->next && !first->groups->notes))
        return;
    for (VoiceNode* v = first; v; v = v->next) {
        int L = ms.beatLength, B = ms.beats;
        bool C = (ms.flags & SlotCompound) != 0;
        int unit = 32, pos = 0, spanEnd = 255;
        for (NoteGroup* g = v->groups; g; g = g->next) {
            if (g->unit == 32 && unit == 48) {
                L = ms.beatLength;
                B = ms.beats;
                C = (ms.flags & SlotCompound) != 0;
                pos = pos * 32 / 48;
                spanEnd = 255;
                unit = 32;
            } else if (g->unit == 48 && unit == 32) {
                // Within triplets the beat is one member and three make a span. With L 8, a member
                // of 4 at place 8 in 32nds gives tb 4, place 12 in 48ths and a span ending at 24.
                int tb = std::max<int>(std::max(g->length, L / 2), 1);
                L = tb;
                B = 3;
                C = true;
                pos = pos * 48 / 32;
                spanEnd = 3 * tb * (pos / (3 * tb) + 1);
                unit = 48;
            } else if (unit == 48 && pos >= spanEnd) {
                int tb = std::max<int>(std::max(g->length, L / 2), 1);
                L = tb;
                spanEnd = 3 * tb * (pos / (3 * tb) + 1);
            }
            bool isNote = g->notes != nullptr;
            if (isNote == (pass == 1)) {
                int p = pos;
                NoteGroup* piece = g;
                for (;;) {
                    int v = NotatableLength(p, piece->length, B, C, L, isNote);
                    if (v <= 0 || v >= piece->length)
                        break;
                    NoteGroup* rest = m_heap.New<NoteGroup>();
                    rest->unit = piece->unit;
                    rest->length = piece->length - v;
                    rest->next = piece->next;
                    // The remainder is linked in before its notes are copied, so it belongs to the
                    // voice if a copy fails. A chord of 5 from place 0 with beats of 8 becomes 4
                    // and 1, each note tied to its copy.
                    piece->next = rest;
                    piece->length = v;
                    NoteItem** link = &rest->notes;
                    for (NoteItem* n = piece->notes; n; n = n->next) {
                        NoteItem* copy = CopyNote(*n);
                        copy->flags |= TiedFromPrevious;
                        n->flags |= TiedToNext;
                        *link = copy;
                        link = &copy->next;
                    }
                    p += v;
                    pos += v;
                    piece = rest;
                }
                // Going on from the last piece keeps the outer loop from cutting the new pieces
                // again, and only that piece's length is still to be added to pos.
                g = piece;
            }
            pos += g->length;
        }
    }
}

void CStaffLayout::MarkAccidentals(int staff, int slot)
{
    for (VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next) {
        // Each voice starts the measure with an empty table, so an accidental in one voice does
        // not affect another. The table holds the sign last shown for each step. Of two equal
        // signs the second is hidden; a hidden sign after them is shown once to cancel, and clears
        // the entry so that the next one stays hidden.
        uint8_t table[StepCount] = {};
        for (NoteGroup* g = v->groups; g; g = g->next)
            for (NoteItem* n = g->notes; n; n = n->next) {
                if (n->step >= StepCount)
                    continue; // spelled below octave -1: no entry of the table
                if (!(n->accidental & AccidentalHidden)) {
                    if (table[n->step] == n->accidental)
                        n->accidental |= AccidentalHidden;
                    else
                        table[n->step] = n->accidental;
                } else if (table[n->step] != 0) {
                    n->accidental &= static_cast<uint8_t>(~AccidentalHidden);
                    table[n->step] = 0;
                }
            }
    }
}
