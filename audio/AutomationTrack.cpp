// A clip's envelope (see AutomationTrack.h).
#include "audio/AutomationTrack.h"

#include <algorithm>

bool CAutomationTrack::Insert(int64_t offset, double value, int curve)
{
    // Finds the first node at or after offset: inserting there keeps m_nodes sorted with no two
    // equal offsets, which GetValueAtSample's search and division need.
    auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), offset,
                               [](const Node& n, int64_t o) { return n.offset < o; });
    try {
        if (it != m_nodes.end() && it->offset == offset)
            *it = {offset, value, curve};
        else
            m_nodes.insert(it, Node{offset, value, curve});
    } catch (...) {
        return false;
    }
    return true;
}

bool CAutomationTrack::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_nodes.erase(m_nodes.begin() + index);
    return true;
}

double CAutomationTrack::GetValueAtSample(int64_t offset, double none) const
{
    if (m_nodes.empty())
        return none;
    // The first node strictly after offset, so a node exactly at offset becomes a below and gives
    // its own value.
    auto it = std::upper_bound(m_nodes.begin(), m_nodes.end(), offset,
                               [](int64_t o, const Node& n) { return o < n.offset; });
    if (it == m_nodes.begin())
        return it->value;
    const Node& a = *(it - 1);
    // Past the last node, and after a Jump or an unknown curve number, a's value holds.
    if (it == m_nodes.end() || (a.curve != Linear && a.curve != FastCurve && a.curve != SlowCurve))
        return a.value;
    const Node& b = *it;
    // b lies strictly after a, so the divisor is never zero. Halfway from 0 to 1, t = 0.5 becomes
    // 0.75 with FastCurve and 0.25 with SlowCurve.
    double t = static_cast<double>(offset - a.offset) / static_cast<double>(b.offset - a.offset);
    if (a.curve == FastCurve)
        t = 1.0 - (1.0 - t) * (1.0 - t);
    else if (a.curve == SlowCurve)
        t = t * t;
    return a.value + (b.value - a.value) * t;
}

bool CAutomationTrack::Paste(const CAutomationTrack& other, int64_t at)
{
    if (other.m_nodes.empty())
        return true;
    const int64_t first = other.m_nodes.front().offset + at, last = other.m_nodes.back().offset + at;
    try {
        // Built apart and swapped in last, so a failed allocation leaves the envelope unchanged.
        std::vector<Node> nodes;
        for (const Node& n : m_nodes)
            if (n.offset < first || n.offset > last)
                nodes.push_back(n);
        for (const Node& n : other.m_nodes)
            nodes.push_back({n.offset + at, n.value, n.curve});
        // Own nodes beyond the span were added before the pasted ones, so the order must be
        // restored.
        std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.offset < b.offset; });
        m_nodes.swap(nodes);
    } catch (...) {
        return false;
    }
    return true;
}
