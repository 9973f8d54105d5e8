/*
 * Keeps the start and end values of grouped controls matched and turns one member's move into
 * moves of the others. The fitting is done when a control joins or leaves, so a move only has to
 * carry the mover's share of its own span over to each other span. In an absolute group the spans
 * are made equally long, so equal shares are equal distances. Members are borrowed pointers that
 * also point back to their group, and removal clears both sides.
 */
#include "console/ConsoleGroup.h"

#include "console/ConsoleControl.h"

#include <algorithm>
#include <cmath>

namespace {

struct SPair {
    float start, end;
};

SPair PairOf(const CConsoleControl* c)
{
    SPair p{};
    c->GetRemoteValues(&p.start, &p.end);
    return p;
}

SPair RangeOf(const CConsoleControl* c)
{
    SPair r{};
    c->GetRange(&r.start, &r.end);
    return r;
}

bool IsInverted(const CConsoleControl* c)
{
    const SPair p = PairOf(c);
    return p.start > p.end;
}

// The end of the control's range that lies beyond its start (its end with atEnd).
float RangeEndBeyond(const CConsoleControl* c, bool atEnd)
{
    const SPair r = RangeOf(c);
    // With a range of 0 to 100, an upright control's start is limited by 0 and its end by 100; for
    // an inverted one it is 100 and 0.
    const bool towardsHigh = IsInverted(c) ? !atEnd : atEnd;
    return towardsHigh ? std::max(r.start, r.end) : std::min(r.start, r.end);
}

void ResetToRange(CConsoleControl* c)
{
    const SPair r = RangeOf(c);
    c->SetRemoteValues(r.start, r.end);
}

} // namespace

CConsoleGroupMgr::CConsoleGroupMgr(int index, EGroupType type, uint32_t defaultColor)
    : m_type(type), m_name(NameOf(index)), m_index(index),
      m_color(type == groupButtons ? 0 : ColorOf(index)), m_defaultColor(defaultColor)
{
}

CConsoleGroupMgr::~CConsoleGroupMgr()
{
    // The controls are not owned, so they are unlinked, not deleted.
    for (CConsoleControl* c : m_members)
        if (c->GetGroup() == this)
            c->ForgetGroup();
}

std::string CConsoleGroupMgr::NameOf(int index)
{
    if (index < 0 || index >= kGroupCount)
        return std::string();
    return std::string(1, static_cast<char>('A' + index));
}

uint32_t CConsoleGroupMgr::ColorOf(int index)
{
    static const uint8_t kColors[kGroupCount][3] = {
        {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 255, 255}, {0, 0, 0},     {255, 255, 0},
        {255, 0, 255}, {255, 128, 0}, {255, 0, 128}, {128, 64, 0},  {128, 0, 255}, {128, 128, 0},
    };
    if (index < 0 || index >= kGroupCount)
        return 0;
    const uint8_t* c = kColors[index];
    // Red goes in the lowest byte: entry 7, {255, 128, 0}, becomes 0x000080FF. Entry 4 is black,
    // so a result of 0 does not prove a bad index.
    return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16;
}

bool CConsoleGroupMgr::Contains(const CConsoleControl* control) const
{
    return std::find(m_members.begin(), m_members.end(), control) != m_members.end();
}

bool CConsoleGroupMgr::Add(CConsoleControl* control)
{
    if (!control || Contains(control))
        return false;
    // The old group must let go first: its Remove sets the default colour and resets start and
    // end, which would undo the steps below.
    if (control->GetGroup() && control->GetGroup() != this)
        control->GetGroup()->Remove(control, true);
    m_members.push_back(control);
    control->AttachGroup(this);
    control->SetColor(m_color);
    if (m_type == groupAbsolute)
        JoinAbsolute(control);
    else
        JoinProportional(control);
    return true;
}

void CConsoleGroupMgr::Restore(CConsoleControl* control, float start, float end)
{
    if (!control || Contains(control))
        return;
    if (control->GetGroup() && control->GetGroup() != this)
        control->GetGroup()->Remove(control, true);
    control->SetRemoteValues(start, end);
    control->SetColor(m_color);
    control->AttachGroup(this);
    m_members.push_back(control);
}

void CConsoleGroupMgr::Forget(CConsoleControl* control)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), control), m_members.end());
}

bool CConsoleGroupMgr::Remove(CConsoleControl* control, bool reset)
{
    if (!control)
        return false;
    control->SetColor(m_defaultColor);
    if (!Contains(control))
        return false;
    // Taken out before the refit, so the Leave methods see only the members that remain.
    Forget(control);
    if (control->GetGroup() == this)
        control->ForgetGroup();
    if (m_type == groupAbsolute)
        LeaveAbsolute(control, reset);
    else if (m_type != groupButtons)
        LeaveProportional(control, reset);
    return true;
}

bool CConsoleGroupMgr::Rejoin(CConsoleControl* control)
{
    if (!Contains(control))
        return false;
    // The reset in Remove loses the inversion, so it is noted first and put back by swapping. Add
    // then appends the control, making it the last member.
    const bool inverted = IsInverted(control);
    Remove(control, true);
    if (inverted) {
        const SPair p = PairOf(control);
        control->SetRemoteValues(p.end, p.start);
    }
    return Add(control);
}

bool CConsoleGroupMgr::SetType(EGroupType type)
{
    if (type == m_type)
        return false;
    // A copy, because Remove and Add edit m_members. All leave under the old kind's rules before
    // m_type changes, then join in their former order.
    const std::vector<CConsoleControl*> members = m_members;
    for (CConsoleControl* c : members)
        Remove(c, true);
    m_type = type;
    for (CConsoleControl* c : members)
        Add(c);
    return true;
}

void CConsoleGroupMgr::JoinAbsolute(CConsoleControl* control)
{
    CConsoleControl* first = nullptr;
    for (CConsoleControl* c : m_members)
        if (c != control) {
            first = c;
            break;
        }
    if (!first)
        return;
    const float v = control->GetValue();
    const SPair own = PairOf(control);
    const float roomUp = std::fabs(own.end - v);
    const float roomDown = std::fabs(v - own.start);
    const SPair other = PairOf(first);
    const float mv = first->GetValue();
    float d1 = std::fabs(other.end - mv);
    float d2 = std::fabs(mv - other.start);
    // Captures d1 and d2 by reference, so the final loop applies the reduced distances. An
    // inverted member has its start above its value.
    auto fit = [&](CConsoleControl* c) {
        const float value = c->GetValue();
        if (IsInverted(c))
            c->SetRemoteValues(value + d2, value - d1);
        else
            c->SetRemoteValues(value - d2, value + d1);
    };
    if (d1 <= roomUp && d2 <= roomDown) {
        fit(control);
        return;
    }
    // The new control is too tight, so all shrink to it. With first at 60 and the new control at
    // 30, both spanning 0 to 100, d2 drops from 60 to 30: first gets 30 to 100, the new one 0 to
    // 70.
    d1 = std::min(d1, roomUp);
    d2 = std::min(d2, roomDown);
    for (CConsoleControl* c : m_members)
        fit(c);
}

void CConsoleGroupMgr::JoinProportional(CConsoleControl* control)
{
    CConsoleControl* first = nullptr;
    for (CConsoleControl* c : m_members)
        if (c != control) {
            first = c;
            break;
        }
    if (!first || m_type == groupCustom)
        return;
    // This may swap the new control's start and end too, so the pairs are read afterwards.
    NormalizeOrientation();
    const SPair own = PairOf(control);
    const float nv = control->GetValue();
    const SPair other = PairOf(first);
    const float mv = first->GetValue();
    // Gives the new control the same share of its span as first. With first at 25 in 0 to 100 and
    // the new one at 10 from start 0, the end is 10 * 100 / 25 = 40. The test avoids dividing by
    // zero.
    const float end = other.start == mv ? own.end : own.start + (nv - own.start) * (other.end - other.start) / (mv - other.start);
    control->SetRemoteValues(own.start, end);
    ExtendEnds();
}

void CConsoleGroupMgr::LeaveAbsolute(CConsoleControl* control, bool reset)
{
    // The least room on each side becomes common to all. Values 30 and 60 in ranges of 0 to 100
    // give down 30 and up 40, so 0 to 70 and 30 to 100.
    float down = kNoRoom;
    float up = kNoRoom;
    for (CConsoleControl* c : m_members) {
        const float v = c->GetValue();
        down = std::min(down, std::fabs(v - RangeEndBeyond(c, false)));
        up = std::min(up, std::fabs(RangeEndBeyond(c, true) - v));
    }
    for (CConsoleControl* c : m_members) {
        const float v = c->GetValue();
        if (IsInverted(c))
            c->SetRemoteValues(v + down, v - up);
        else
            c->SetRemoteValues(v - down, v + up);
    }
    if (reset)
        ResetToRange(control);
}

void CConsoleGroupMgr::LeaveProportional(CConsoleControl* control, bool reset)
{
    if (reset) {
        const SPair former = PairOf(control);
        const SPair range = RangeOf(control);
        ResetToRange(control);
        // A start or end that stood on a limit of its range may have held the others back, so only
        // that side is extended.
        if (former.start == range.start || former.start == range.end)
            ExtendStarts();
        if (former.end == range.start || former.end == range.end)
            ExtendEnds();
    } else {
        ExtendStarts();
        ExtendEnds();
    }
    NormalizeOrientation();
}

CConsoleControl* CConsoleGroupMgr::FindLeastRoom(bool atEnd) const
{
    CConsoleControl* least = nullptr;
    float best = kNoRoom;
    for (CConsoleControl* c : m_members) {
        const SPair p = PairOf(c);
        if (p.start == p.end)
            continue;
        const float room = std::fabs(RangeEndBeyond(c, atEnd) - (atEnd ? p.end : p.start));
        if (room <= best) {
            best = room;
            least = c;
        }
    }
    return least;
}

void CConsoleGroupMgr::ExtendStarts()
{
    CConsoleControl* p = FindLeastRoom(false);
    if (!p)
        return;
    const SPair pair = PairOf(p);
    const float newStart = RangeEndBeyond(p, false);
    p->SetRemoteValues(newStart, pair.end);
    const float pv = p->GetValue();
    if (pair.end == pv)
        return;
    // The new span of p over its distance from value to end, applied to each member's own
    // distance. If p is at 50 and now spans 0 to 100, the ratio is 2, and a member at 60 with end
    // 80 starts at 80 - 20 * 2 = 40.
    const float ratio = (pair.end - newStart) / (pair.end - pv);
    for (CConsoleControl* c : m_members) {
        const SPair m = PairOf(c);
        const float mv = c->GetValue();
        // A member at its end has no share of its span to keep: its start stays.
        if (mv == m.end)
            continue;
        c->SetRemoteValues(m.end - (m.end - mv) * ratio, m.end);
    }
}

void CConsoleGroupMgr::ExtendEnds()
{
    CConsoleControl* p = FindLeastRoom(true);
    if (!p)
        return;
    const SPair pair = PairOf(p);
    const float newEnd = RangeEndBeyond(p, true);
    p->SetRemoteValues(pair.start, newEnd);
    const float pv = p->GetValue();
    if (pair.start == pv)
        return;
    const float ratio = (newEnd - pair.start) / (pv - pair.start);
    for (CConsoleControl* c : m_members) {
        const SPair m = PairOf(c);
        const float mv = c->GetValue();
        // A member at its start has no share of its span to keep: its end stays.
        if (mv == m.start)
            continue;
        c->SetRemoteValues(m.start, m.start + (mv - m.start) * ratio);
    }
}

void CConsoleGroupMgr::NormalizeOrientation()
{
    if (m_members.empty())
        return;
    for (CConsoleControl* c : m_members) {
        const SPair p = PairOf(c);
        // One member running upwards settles the direction; then nothing is swapped.
        if (p.start < p.end)
            return;
    }
    for (CConsoleControl* c : m_members) {
        const SPair p = PairOf(c);
        c->SetRemoteValues(p.end, p.start);
    }
}

void CConsoleGroupMgr::MoveMember(CConsoleControl* member, float value)
{
    member->SetValue(value, 0);
    if (IConsoleControlOwner* owner = member->GetOwner())
        owner->OnRemoteValue(member, value, false);
}

void CConsoleGroupMgr::OnMemberChanged(CConsoleControl* source, float value)
{
    if (m_busy)
        return;
    // An owner called by MoveMember may report the move back here; the flag stops that echo. Left
    // set, it would stop the group from following.
    m_busy = true;
    const SPair s = PairOf(source);
    for (CConsoleControl* c : std::vector<CConsoleControl*>(m_members)) {
        if (c == source)
            continue;
        const SPair m = PairOf(c);
        float target = m.start;
        // A source at 25 in 0 to 100 sends a member running from 80 down to 40 to 80 - 40 * 25 /
        // 100 = 70. Without a span on either side, the member goes to its start.
        if (s.start != s.end && m.start != m.end)
            target = m.start + (m.end - m.start) * (value - s.start) / (s.end - s.start);
        // Clamp needs the lower bound first, which for an inverted member is its end.
        target = std::clamp(target, std::min(m.start, m.end), std::max(m.start, m.end));
        MoveMember(c, target);
    }
    m_busy = false;
}

CConsoleBtnGroupMgr::CConsoleBtnGroupMgr(int index, uint32_t defaultColor)
    : CConsoleGroupMgr(index, groupButtons, defaultColor)
{
}

bool CConsoleBtnGroupMgr::Add(CConsoleControl* control)
{
    if (!control || !control->IsButton() || Contains(control))
        return false;
    if (control->GetGroup() && control->GetGroup() != this)
        control->GetGroup()->Remove(control, true);
    // Colour, start and end are left alone, as flipping uses none of them.
    m_members.push_back(control);
    control->AttachGroup(this);
    return true;
}

void CConsoleBtnGroupMgr::OnMemberChanged(CConsoleControl* source, float /*value*/)
{
    if (m_busy)
        return;
    m_busy = true;
    // Each member flips from its own state, so two that were opposite stay opposite.
    for (CConsoleControl* c : std::vector<CConsoleControl*>(m_members))
        if (c != source)
            MoveMember(c, c->GetValue() == 0 ? 1.0f : 0.0f);
    m_busy = false;
}
