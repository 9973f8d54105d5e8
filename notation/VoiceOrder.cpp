// Voice order and shared rests of one measure of one staff: the lower notes go to the earlier
// voice (or the lower channel), and a rest that another voice already expresses is not drawn.
#include "notation/StaffLayout.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Lengths and places in 96ths of a whole note, where 32nds and 48ths both are whole.
int Len96(const NoteGroup* g) { return g->unit == 48 ? g->length * 2 : g->length * 3; }
int Per96(int unit) { return unit == 48 ? 2 : 3; }

struct Seg {
    NoteGroup* group;
    int start;
    int end;
    int runEnd; // end of the triplet run a group of 48ths belongs to; end otherwise
};

std::vector<Seg> Flatten(const VoiceNode* v)
{
    std::vector<Seg> out;
    int pos = 0, runEnd = 0, runLeft = 0;
    for (NoteGroup* g = v->groups; g; g = g->next) {
        int len = Len96(g);
        if (g->unit == 48) {
            if (runLeft <= 0) {
                runLeft = 3 * g->length;
                runEnd = pos + runLeft * 2;
            }
            runLeft -= g->length;
        } else {
            runLeft = 0;
            runEnd = pos + len;
        }
        out.push_back({g, pos, pos + len, g->unit == 48 ? runEnd : pos + len});
        pos += len;
    }
    return out;
}

const Seg* EndingAt(const std::vector<Seg>& segs, int t)
{
    for (const Seg& s : segs)
        if (s.end == t)
            return &s;
    return nullptr;
}

const Seg* Inside(const std::vector<Seg>& segs, int t)
{
    for (const Seg& s : segs)
        if (s.start < t && t < s.end)
            return &s;
    return nullptr;
}

bool SingleRest(const VoiceNode* v) { return v->groups && !v->groups->next && !v->groups->notes; }

int LowestStep(const NoteGroup* g) { return g->notes->step; }

} // namespace

void CStaffLayout::OrderVoices(int staff, int slot)
{
    std::vector<VoiceNode*> voices;
    for (VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next)
        voices.push_back(v);
    if (voices.size() < 2)
        return;
    for (size_t x = 0; x < voices.size(); ++x)
        for (size_t y = 0; y < voices.size(); ++y)
            if (x != y)
                ExchangeVoices(voices[std::min(x, y)], voices[std::max(x, y)]);
}

void CStaffLayout::ExchangeVoices(VoiceNode* a, VoiceNode* b)
{
    if (m_doc->chanSeparateVoices && !(SingleRest(a) && SingleRest(b))) {
        if (a->channel < b->channel)
            return;
        if (a->channel > b->channel) {
            std::swap(a->groups, b->groups);
            std::swap(a->channel, b->channel);
            return;
        }
    }
    std::vector<Seg> sa = Flatten(a), sb = Flatten(b);
    if (sa.empty() || sb.empty())
        return;
    // Common boundaries: both groups end there (a triplet run is one span unless both voices are
    // in triplets there), or a chord of one voice ends inside a rest of the other in its unit.
    std::set<int> ends;
    for (const Seg& s : sa)
        ends.insert(s.end);
    for (const Seg& s : sb)
        ends.insert(s.end);
    std::vector<int> bounds = {0};
    std::set<int> splits;
    for (int t : ends) {
        const Seg* ea = EndingAt(sa, t);
        const Seg* eb = EndingAt(sb, t);
        bool valid = false;
        if (ea && eb) {
            valid = !((ea->group->unit == 48 && t != ea->runEnd && eb->group->unit != 48) ||
                      (eb->group->unit == 48 && t != eb->runEnd && ea->group->unit != 48));
        } else if (ea && ea->group->notes) {
            const Seg* ib = Inside(sb, t);
            valid = ib && !ib->group->notes && ib->group->unit == ea->group->unit;
        } else if (eb && eb->group->notes) {
            const Seg* ia = Inside(sa, t);
            valid = ia && !ia->group->notes && ia->group->unit == eb->group->unit;
        }
        if (valid)
            bounds.push_back(t);
    }
    const int stretches = static_cast<int>(bounds.size()) - 1;
    if (stretches < 1)
        return;

    // What each stretch holds: the first pair of chords sounding together, else a lone chord.
    struct Stretch {
        int both = 0; // 1 when both voices sound chords together
        int lowA = 0, lowB = 0;
        int lone = 0; // 1 only A has chords, 2 only B
        int lowLone = 0;
    };
    std::vector<Stretch> info(stretches);
    int firstMid = -1;
    for (int i = 0; i < stretches; ++i) {
        int s = bounds[i], e = bounds[i + 1];
        std::vector<const Seg*> la, lb;
        for (const Seg& x : sa)
            if (x.end > s && x.start < e)
                la.push_back(&x);
        for (const Seg& x : sb)
            if (x.end > s && x.start < e)
                lb.push_back(&x);
        Stretch& st = info[i];
        size_t ia = 0, ib = 0;
        while (ia < la.size() && ib < lb.size()) {
            if (la[ia]->group->notes && lb[ib]->group->notes) {
                st.both = 1;
                st.lowA = LowestStep(la[ia]->group);
                st.lowB = LowestStep(lb[ib]->group);
                break;
            }
            int endA = std::min(la[ia]->end, e), endB = std::min(lb[ib]->end, e);
            if (endA <= endB)
                ++ia;
            if (endB <= endA)
                ++ib;
        }
        if (st.both) {
            if (firstMid < 0)
                firstMid = static_cast<uint8_t>((st.lowA + st.lowB + 1) / 2);
            continue;
        }
        const Seg* chordA = nullptr;
        const Seg* chordB = nullptr;
        for (const Seg* x : la)
            if (x->group->notes && !chordA)
                chordA = x;
        for (const Seg* x : lb)
            if (x->group->notes && !chordB)
                chordB = x;
        if (chordA && !chordB) {
            st.lone = 1;
            st.lowLone = LowestStep(chordA->group);
        } else if (chordB && !chordA) {
            st.lone = 2;
            st.lowLone = LowestStep(chordB->group);
        }
    }
    // Whether each stretch ends up exchanged; a stretch where one voice sounds alone before any
    // mid is known takes the first mid found later, as a restarted walk would.
    std::vector<char> swapped(stretches, 0);
    bool parity = false, any = false;
    int mid = firstMid;
    for (int i = 0; i < stretches; ++i) {
        const Stretch& st = info[i];
        if (st.both) {
            mid = static_cast<uint8_t>((st.lowA + st.lowB + 1) / 2);
            if (st.lowA != st.lowB)
                parity = st.lowA > st.lowB;
        } else if (st.lone && mid >= 0) {
            bool toB = st.lowLone >= mid;
            parity = st.lone == 1 ? toB : !toB;
        }
        swapped[i] = parity;
        any = any || parity;
    }
    if (!any)
        return;

    // Cut the rests that a boundary lies inside, then deal each stretch's groups to their voice.
    auto splitAt = [&](VoiceNode* v, int t) {
        int pos = 0;
        for (NoteGroup* g = v->groups; g; g = g->next) {
            int len = Len96(g);
            if (pos < t && t < pos + len) {
                NoteGroup* tail = m_heap.New<NoteGroup>();
                tail->unit = g->unit;
                tail->length = (pos + len - t) / Per96(g->unit);
                g->length = (t - pos) / Per96(g->unit);
                tail->next = g->next;
                g->next = tail;
                splits.insert(t);
                return;
            }
            pos += len;
        }
    };
    for (int i = 1; i < stretches; ++i) {
        splitAt(a, bounds[i]);
        splitAt(b, bounds[i]);
    }
    sa = Flatten(a);
    sb = Flatten(b);
    std::vector<NoteGroup*> na, nb;
    std::vector<int> cutA, cutB; // where each stretch starts in the new lists
    for (int i = 0; i < stretches; ++i) {
        cutA.push_back(static_cast<int>(na.size()));
        cutB.push_back(static_cast<int>(nb.size()));
        for (const Seg& x : sa)
            if (x.start >= bounds[i] && x.start < bounds[i + 1])
                (swapped[i] ? nb : na).push_back(x.group);
        for (const Seg& x : sb)
            if (x.start >= bounds[i] && x.start < bounds[i + 1])
                (swapped[i] ? na : nb).push_back(x.group);
    }
    // Rests of one unit that meet where the voices were exchanged or a rest was cut become one.
    auto relink = [&](VoiceNode* v, std::vector<NoteGroup*>& list, const std::vector<int>& cuts) {
        std::vector<char> join(list.size(), 0);
        for (int i = 1; i < stretches; ++i)
            if (swapped[i] != swapped[i - 1] || splits.count(bounds[i]))
                if (cuts[i] > 0 && cuts[i] < static_cast<int>(list.size()))
                    join[cuts[i]] = 1;
        std::vector<NoteGroup*> out;
        for (size_t i = 0; i < list.size(); ++i) {
            NoteGroup* g = list[i];
            if (join[i] && !out.empty() && !out.back()->notes && !g->notes && out.back()->unit == g->unit &&
                !out.back()->sharedRest) {
                out.back()->length += g->length;
                g->next = nullptr;
                FreeGroup(g);
                continue;
            }
            out.push_back(g);
        }
        for (size_t i = 0; i < out.size(); ++i)
            out[i]->next = i + 1 < out.size() ? out[i + 1] : nullptr;
        v->groups = out.empty() ? nullptr : out[0];
    };
    relink(a, na, cutA);
    relink(b, nb, cutB);
}

namespace {

struct Cursor {
    VoiceNode* voice;
    std::vector<Seg> items; // a triplet run is one item, named by its first member
    size_t at = 0;
};

std::vector<Seg> RunItems(const VoiceNode* v)
{
    std::vector<Seg> out;
    for (const Seg& s : Flatten(v)) {
        if (s.group->unit == 48 && !out.empty() && out.back().group->unit == 48 && out.back().runEnd == s.runEnd &&
            out.back().end == s.start) {
            out.back().end = s.end;
            continue;
        }
        out.push_back(s);
    }
    return out;
}

int Len32(const NoteGroup* g) { return g->unit == 48 ? g->length * 32 / 48 : g->length; }

// Whether the voice from group q on has a group boundary exactly length 32nds after q's start.
bool HasBoundaryAt(const NoteGroup* q, int length)
{
    int sum = 0;
    for (const NoteGroup* g = q; g && sum < length * 3; g = g->next)
        sum += Len96(g);
    return sum == length * 3;
}

} // namespace

void CStaffLayout::ShareRests(int staff, int slot)
{
    std::vector<Cursor> cursors;
    for (VoiceNode* v = m_slots[slot].voices[staff]; v; v = v->next)
        cursors.push_back({v, RunItems(v)});
    const int n = static_cast<int>(cursors.size());
    if (n < 2)
        return;
    for (const Cursor& c : cursors)
        if (c.items.empty())
            return;
    auto canHide = [](NoteGroup* p, NoteGroup* q) {
        if (p->notes || p->unit != 32)
            return false;
        return (!q->notes && q->unit == 32 && q->length == p->length) || (p->length >= 8 && HasBoundaryAt(q, p->length));
    };
    auto chainEnd = [](NoteGroup* p) {
        for (int guard = 0; p->sharedRest && guard < MaxStaves; ++guard)
            p = p->sharedRest;
        return p;
    };
    int c = 0;
    for (;;) {
        int e = INT32_MAX;
        for (const Cursor& k : cursors)
            e = std::min(e, k.items[k.at].end);
        for (int k = 0; k + 1 < n; ++k) {
            const Seg& x = cursors[k].items[cursors[k].at];
            const Seg& y = cursors[k + 1].items[cursors[k + 1].at];
            if (x.start != c || y.start != c)
                continue;
            NoteGroup* p = chainEnd(x.group);
            NoteGroup* q = y.group;
            NoteGroup* hidden = nullptr;
            int hiddenVoice = -1;
            if (p != q && canHide(p, q)) {
                p->sharedRest = q;
                hidden = p;
                hiddenVoice = k;
            } else {
                NoteGroup* p2 = chainEnd(y.group);
                if (p2 != x.group && canHide(p2, x.group)) {
                    p2->sharedRest = x.group;
                    hidden = p2;
                    hiddenVoice = k + 1;
                }
            }
            if (!hidden)
                continue;
            // The other voices' groups under the hidden rest make room for the rest drawn there.
            const int span = Len32(hidden) * 3;
            for (int v = 0; v < n; ++v) {
                if (v == hiddenVoice)
                    continue;
                const Cursor& cv = cursors[v];
                if (cv.items[cv.at].start != c)
                    continue;
                int ordinal = v - (v > hiddenVoice ? 1 : 0);
                int pos = c;
                for (NoteGroup* g = cv.items[cv.at].group; g && pos < c + span; g = g->next) {
                    pos += Len96(g);
                    if (g->sharedRest)
                        continue;
                    if (++g->restOverlap == 1)
                        g->restIndex = static_cast<int8_t>(ordinal);
                    else if (v > hiddenVoice)
                        --g->restIndex;
                }
            }
        }
        bool done = false;
        for (Cursor& k : cursors)
            if (k.items[k.at].end == e) {
                if (k.at + 1 >= k.items.size())
                    done = true;
                else
                    ++k.at;
            }
        if (done)
            break;
        c = e;
    }
}
