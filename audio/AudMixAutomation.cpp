// The play document's mix automation (see AudMixAutomation.h).
#include "audio/AudMixAutomation.h"

#include "audio/AudDocument.h"

#include <algorithm>

// Stores mix envelopes in maps keyed by track, output, aux bus or track and bus, and hands them
// out for reading. Prepare empties them; then each Add method checks that its target exists and
// passes the point to Insert, which keeps the envelope sorted. The output count must be set before
// output points are added, since it starts at 0 and every output would be refused. The Get methods
// only look up, and give null where no point was added.
bool CAudMixAutomation::Prepare()
{
    for (auto& m : m_track)
        m.clear();
    for (auto& m : m_output)
        m.clear();
    for (auto& m : m_send)
        m.clear();
    for (auto& pair : m_loop)
        for (auto& m : pair)
            m.clear();
    return true;
}

bool CAudMixAutomation::HasTrackPair(int track) const { return m_doc.GetTrack(track) != nullptr; }
bool CAudMixAutomation::HasOutputPair(int output) const { return output >= 0 && output < m_outputs; }
bool CAudMixAutomation::HasLoopPair(int loop, int pair) const
{
    // The pair is checked here because AddLoopPoint uses it as an array index once this returns
    // true.
    return (pair == LoopSend || pair == LoopReturn) && m_doc.GetFxLoop(loop) != nullptr;
}
bool CAudMixAutomation::HasSendPair(int track, int loop) const
{
    return HasTrackPair(track) && m_doc.GetFxLoop(loop) != nullptr;
}

void CAudMixAutomation::Insert(Envelope& env, int64_t sample, float value)
{
    // Finds the first point after the sample, so a point at the same sample is the one just before
    // it. With points at 0, 480 and 960, sample 480 replaces the second value, while 500 goes in
    // before 960.
    auto it = std::upper_bound(env.begin(), env.end(), sample,
                               [](int64_t s, const Point& p) { return s < p.sample; });
    if (it != env.begin() && (it - 1)->sample == sample)
        (it - 1)->value = value;
    else
        env.insert(it, Point{sample, value});
}

bool CAudMixAutomation::AddTrackPoint(int track, int which, int64_t sample, float value)
{
    // The range of which is tested first, as it indexes an array of two below.
    if (which < 0 || which > 1 || !HasTrackPair(track))
        return false;
    try {
        // The first point for a track creates its envelope in the map.
        Insert(m_track[which][track], sample, value);
    } catch (...) {
        // Running out of memory in the map or the vector is reported as false and does not leave
        // the method as an exception.
        return false;
    }
    return true;
}

bool CAudMixAutomation::AddOutputPoint(int output, int which, int64_t sample, float value)
{
    if (which < 0 || which > 1 || !HasOutputPair(output))
        return false;
    try {
        Insert(m_output[which][output], sample, value);
    } catch (...) {
        return false;
    }
    return true;
}

bool CAudMixAutomation::AddSendPoint(int track, int loop, int which, int64_t sample, float value)
{
    if (which < 0 || which > 1 || !HasSendPair(track, loop))
        return false;
    try {
        Insert(m_send[which][{track, loop}], sample, value);
    } catch (...) {
        return false;
    }
    return true;
}

bool CAudMixAutomation::AddLoopPoint(int loop, int pair, int which, int64_t sample, float value)
{
    if (which < 0 || which > 1 || !HasLoopPair(loop, pair))
        return false;
    try {
        Insert(m_loop[pair][which][loop], sample, value);
    } catch (...) {
        return false;
    }
    return true;
}

// The pointer refers into the map: it stays valid while other tracks gain envelopes, but not past
// the next Prepare, and further points on this track change what it shows.
const CAudMixAutomation::Envelope* CAudMixAutomation::GetTrackEnvelope(int track, int which) const
{
    if (which < 0 || which > 1)
        return nullptr;
    auto it = m_track[which].find(track);
    return it == m_track[which].end() ? nullptr : &it->second;
}

const CAudMixAutomation::Envelope* CAudMixAutomation::GetOutputEnvelope(int output, int which) const
{
    if (which < 0 || which > 1)
        return nullptr;
    auto it = m_output[which].find(output);
    return it == m_output[which].end() ? nullptr : &it->second;
}

const CAudMixAutomation::Envelope* CAudMixAutomation::GetSendEnvelope(int track, int loop, int which) const
{
    if (which < 0 || which > 1)
        return nullptr;
    auto it = m_send[which].find({track, loop});
    return it == m_send[which].end() ? nullptr : &it->second;
}

const CAudMixAutomation::Envelope* CAudMixAutomation::GetLoopEnvelope(int loop, int pair, int which) const
{
    if (pair < 0 || pair > 1 || which < 0 || which > 1)
        return nullptr;
    // Both indexes are checked above, since here no Has method has vetted them.
    auto it = m_loop[pair][which].find(loop);
    return it == m_loop[pair][which].end() ? nullptr : &it->second;
}
