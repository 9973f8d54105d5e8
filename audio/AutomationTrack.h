// A clip's envelope: nodes of (sample offset in the clip, value, curve to the next node). The
// volume envelope's values are gains, the pan envelope's pan positions 0..1. Before the first
// node the first value holds, after the last node the last; a clip without nodes plays at 1.0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAutomationTrack {
public:
    // Fast Curve covers most of its way early (a square towards the next value), Slow Curve late.
    enum ECurve { Jump = 0, Linear = 1, FastCurve = 2, SlowCurve = -2 };
    static bool IsCurve(int curve) { return curve == Jump || curve == Linear || curve == FastCurve || curve == SlowCurve; }
    struct Node {
        int64_t offset;
        double value;
        int curve;  // how the value goes from this node to the next
    };

    // Adds a node in offset order; one at the same offset is replaced.
    bool Insert(int64_t offset, double value, int curve = Linear);
    bool RemoveAt(int index);
    void RemoveAll() { m_nodes.clear(); }
    int GetCount() const { return static_cast<int>(m_nodes.size()); }
    const Node& GetAt(int index) const { return m_nodes[static_cast<size_t>(index)]; }
    double GetValueAtSample(int64_t offset, double none = 1.0) const;
    // The nodes of another envelope moved by at, replacing this one's nodes in their span.
    bool Paste(const CAutomationTrack& other, int64_t at);

private:
    std::vector<Node> m_nodes;
};
