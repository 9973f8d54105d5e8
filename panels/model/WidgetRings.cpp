// Group rings (values move together, rescaled between the members' ranges) and radio rings (one
// set, the others return to their rest values). Range arithmetic runs in 64 bits and is clamped
// back, so any ranges the property dialog allows can be combined.
#include "panels/model/Widget.h"

#include "panels/model/WidgetCtl.h"

#include <algorithm>

namespace {

// a + b * c / d, clamped into int (d not 0); the product of two int differences needs 66 bits.
int32_t MulDivAdd(int64_t a, int64_t b, int64_t c, int64_t d)
{
    // The division drops the fraction toward zero before a is added: a = 0, b = 100, c = 30, d =
    // 50 gives 60.
    const __int128 r = a + __int128(b) * c / d;
    return int32_t(std::clamp<__int128>(r, INT32_MIN, INT32_MAX));
}

// Tells whether the widget's range rises or falls the same way as its control's. A widget without
// a control counts as agreeing, and an empty range counts as rising.
bool RunsLikeDisplay(const CWidget* w)
{
    const CWidgetCtl* ctl = w->GetCtl();
    return !ctl || (w->GetMin() <= w->GetMax()) == (ctl->GetMin() <= ctl->GetMax());
}

} // namespace

// A ring is a circular list linked one way, and a lone widget points to itself. Unlinking
// therefore needs the member before, found by walking round from this one. A lone widget is its
// own predecessor; null means the widget is not in this ring.
CWidget* CWidget::FindGroupPredecessor(CWidget* widget)
{
    CWidget* p = this;
    do {
        if (p->m_groupNext == widget)
            return p;
        p = p->m_groupNext;
    } while (p != this);
    return nullptr;
}

CWidget* CWidget::FindRadioPredecessor(CWidget* widget)
{
    CWidget* p = this;
    do {
        if (p->m_radioNext == widget)
            return p;
        p = p->m_radioNext;
    } while (p != this);
    return nullptr;
}

bool CWidget::IsInGroupOf(const CWidget* widget) const
{
    const CWidget* p = this;
    do {
        if (p == widget)
            return true;
        p = p->m_groupNext;
    } while (p != this);
    return false;
}

int CWidget::GetGroupSize() const
{
    int n = 0;
    const CWidget* p = this;
    do {
        ++n;
        p = p->m_groupNext;
    } while (p != this);
    return n;
}

void CWidget::SetGroupValue(int32_t value, int force, int skipSelf)
{
    CWidget* m = this;
    do {
        // The next member is fetched before SetValue runs, because setting a value sets off
        // further work while the walk is under way.
        CWidget* next = m->m_groupNext;
        if ((!skipSelf || m != this) && m->m_ctl && m->m_ctl->IsActive()) {
            // The value is read on this widget's range and carried over to the member's, then
            // clamped. A member already at the result is left alone unless force is set.
            const int32_t v = m->ClampToRange(MapRangeValue(value, m_min, m_max, m->m_min, m->m_max));
            // Setting the value redraws the change from the old value.
            if (v != m->m_value || force)
                m->SetValue(v, 1, this, force);
        }
        m = next;
    } while (m != this);
}

namespace {

// Among the members whose range is not empty, the one whose distance answers least; on equal
// distances the last one met in ring order.
template <class Distance>
CWidget* FindAnchor(CWidget* start, Distance distance)
{
    CWidget* anchor = nullptr;
    int64_t best = 0;
    CWidget* m = start;
    do {
        if (m->GetMin() != m->GetMax() && m->GetCtl()) {
            const int64_t d = distance(m, m->GetCtl());
            // The first candidate is taken whatever its distance, which may be negative when a
            // range reaches past its display. Null comes back when no member has both a control
            // and a range that is not empty.
            if (!anchor || d <= best) {
                anchor = m;
                best = d;
            }
        }
        m = m->GetGroupNext();
    } while (m != start);
    return anchor;
}

} // namespace

// The minimum nearest its display end on the same side.
CWidget* CWidget::FindGroupLowAnchor()
{
    // On a display of 0 to 127, a range of 20 to 100 is 20 away from the low end. A falling range
    // of 110 to 10 has its minimum at the top, so it is 127 - 110 = 17 away and wins.
    return FindAnchor(this, [](CWidget* m, CWidgetCtl* c) {
        return m->GetMin() < m->GetMax() ? int64_t(m->GetMin()) - c->GetLow() : int64_t(c->GetHigh()) - m->GetMin();
    });
}

// The maximum nearest its display end on the same side.
CWidget* CWidget::FindGroupHighAnchor()
{
    return FindAnchor(this, [](CWidget* m, CWidgetCtl* c) {
        return m->GetMin() < m->GetMax() ? int64_t(c->GetHigh()) - m->GetMax() : int64_t(m->GetMax()) - c->GetLow();
    });
}

// Stretches the group's minimums as far as the nearest one can go, keeping values and maximums.
// With a display from 0, an anchor of 20 to 100 at 60 gets minimum 0, so span is 100 and from is
// 40. A partner of 10 to 50 at 30 gets 50 - 100 * 20 / 40 = 0, and both then stand at the same
// fraction of their ranges.
void CWidget::NormalizeGroupMin()
{
    CWidget* a = FindGroupLowAnchor();
    if (!a)
        return;
    a->m_min = RunsLikeDisplay(a) ? a->m_ctl->GetMin() : a->m_ctl->GetMax();
    // At its maximum the anchor would make from zero, the divisor below, so only its own minimum
    // moves.
    if (a->m_value == a->m_max)
        return;
    const int64_t span = int64_t(a->m_max) - a->m_min, from = int64_t(a->m_max) - a->m_value;
    CWidget* m = this;
    do {
        m->m_min = MulDivAdd(m->m_max, -span, int64_t(m->m_max) - m->m_value, from);
        m = m->m_groupNext;
    } while (m != this);
}

// The mirror of NormalizeGroupMin, with minimums and values kept. On a display up to 100, an
// anchor of 0 to 80 at 40 becomes 0 to 100, and a partner of 0 to 40 at 20 gets 0 + 100 * 20 / 40
// = 50 as its maximum.
void CWidget::NormalizeGroupMax()
{
    CWidget* a = FindGroupHighAnchor();
    if (!a)
        return;
    a->m_max = RunsLikeDisplay(a) ? a->m_ctl->GetMax() : a->m_ctl->GetMin();
    if (a->m_value == a->m_min)
        return;
    const int64_t span = int64_t(a->m_max) - a->m_min, from = int64_t(a->m_value) - a->m_min;
    CWidget* m = this;
    do {
        m->m_max = MulDivAdd(m->m_min, span, int64_t(m->m_value) - m->m_min, from);
        m = m->m_groupNext;
    } while (m != this);
}

// Turns the ranges round only if every member runs against its display; a single one that agrees
// leaves the ring as it is. Swapping all of them together keeps the members moving in step.
void CWidget::FlipGroupRanges()
{
    CWidget* m = this;
    do {
        if (RunsLikeDisplay(m))
            return;
        m = m->m_groupNext;
    } while (m != this);
    do {
        std::swap(m->m_min, m->m_max);
        m = m->m_groupNext;
    } while (m != this);
}

int CWidget::LeaveGroup(CWidget* member, CWidget* widget, int renormalise)
{
    if (!member || !widget)
        return 0;
    CWidget* pred = member->FindGroupPredecessor(widget);
    if (!pred)
        return 0;
    // The old ends are kept because the range is reset to the full display below, while the test
    // after that needs them.
    const int32_t oldMin = widget->m_min, oldMax = widget->m_max;
    pred->m_groupNext = widget->m_groupNext;
    widget->m_groupNext = widget;
    if (widget->m_ctl) {
        widget->m_min = widget->m_ctl->GetMin();
        widget->m_max = widget->m_ctl->GetMax();
    }
    if (renormalise && pred != widget && widget->m_ctl) {
        const CWidgetCtl* ctl = widget->m_ctl.get();
        // An end that lay on the display's limit may have been what held the others back, so
        // without this member they may have room to stretch.
        if (oldMin == ctl->GetMin() || oldMin == ctl->GetMax())
            pred->NormalizeGroupMin();
        if (oldMax == ctl->GetMin() || oldMax == ctl->GetMax())
            pred->NormalizeGroupMax();
        pred->FlipGroupRanges();
    }
    return 1;
}

int CWidget::JoinGroup(CWidget* widget, int adjust)
{
    if (!widget || widget == this)
        return 0;
    // The old ring must be closed first. Overwriting the link would leave its other members
    // pointing into the new ring, and their walks would never get back to the start.
    if (widget->m_groupNext != widget)
        LeaveGroup(widget, widget, 1);
    FlipGroupRanges();
    widget->FlipGroupRanges();
    const int sizeBefore = GetGroupSize();
    widget->m_groupNext = m_groupNext;
    m_groupNext = widget;
    if (!adjust || !widget->m_ctl)
        return 1;
    const CWidgetCtl* ctl = widget->m_ctl.get();
    // Joining a widget alone: nothing to scale by.
    if (sizeBefore < 2) {
        widget->m_min = ctl->GetMin();
        widget->m_max = ctl->GetMax();
        return 1;
    }
    CWidget* m = this;
    widget->m_min = ctl->GetMin();
    // The new maximum puts the widget at the same fraction of its range as this one. If this is 0
    // to 100 at 50 and the widget stands at 30 on a display from 0, it gets 100 * 30 / 50 = 60. At
    // the minimum that fraction is zero and cannot be divided by, so the full range is used.
    if (m->m_value == m->m_min)
        widget->m_max = ctl->GetMax();
    else
        widget->m_max = MulDivAdd(ctl->GetMin(), int64_t(m->m_max) - m->m_min, int64_t(widget->m_value) - ctl->GetMin(),
                                  int64_t(m->m_value) - m->m_min);
    // The computed maximum can pass the display's end: a widget at 100 in that example gets 200.
    // If it is the anchor on a display up to 127, its maximum becomes 127 and this one's 127 * 50
    // / 100 = 63.
    NormalizeGroupMax();
    return 1;
}

int CWidget::JoinRadio(CWidget* widget)
{
    if (!widget || widget == this)
        return 0;
    if (widget->m_radioNext != widget)
        widget->LeaveRadio(widget);
    // The value held at the moment of joining becomes the rest value that ResetRadioPartners
    // returns to.
    widget->m_rest = widget->m_value;
    widget->m_radioNext = m_radioNext;
    m_radioNext = widget;
    return 1;
}

int CWidget::LeaveRadio(CWidget* widget)
{
    if (!widget)
        return 0;
    CWidget* pred = FindRadioPredecessor(widget);
    if (!pred)
        return 0;
    pred->m_radioNext = widget->m_radioNext;
    widget->m_radioNext = widget;
    return 1;
}

// SetValue calls this only at the outermost level. The partners' own SetValue calls are nested, so
// they do not reset the ring in turn.
void CWidget::ResetRadioPartners(int32_t /*value*/)
{
    for (CWidget* m = m_radioNext; m != this;) {
        CWidget* next = m->m_radioNext;
        if (m->m_ctl && m->m_ctl->IsActive()) {
            // The range may have changed since the rest value was stored, so it is clamped before
            // the comparison.
            const int32_t rest = m->ClampToRange(m->m_rest);
            if (rest != m->m_value)
                m->SetValue(rest, 1, this, 0);
        }
        m = next;
    }
}
