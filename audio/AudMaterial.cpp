// Segment lists: reading across segments and the edits that make new lists.
#include "audio/AudMaterial.h"

#include <algorithm>
#include <cmath>

// Holds a clip's audio as an ordered list of segments and answers reads and edits from it. The
// constructor passes each segment through Append, which drops empty ones and merges neighbours,
// and then notes in m_starts where each begins in the clip. Read finds its first segment by a
// search in m_starts and walks on from there. The edits gather the parts they keep with CopyRange
// and hand the list to a new material, so the object they are called on stays as it was.
CAudMaterial::CAudMaterial(int channels, int rate, std::vector<SAudSegment> segments)
    : m_channels(channels), m_rate(rate)
{
    for (const SAudSegment& s : segments)
        Append(m_segments, s);
    m_starts.reserve(m_segments.size());
    for (const SAudSegment& s : m_segments) {
        m_starts.push_back(m_frames);
        m_frames += s.count;
    }
}

void CAudMaterial::Append(std::vector<SAudSegment>& list, const SAudSegment& s)
{
    if (s.count <= 0)
        return;
    if (!list.empty()) {
        // Frames 0..99 followed by 100..149 of the same file and channel become one run of 150.
        // Silence has no position, so its start is not compared.
        SAudSegment& last = list.back();
        // Neighbours that continue each other become one, so lists stay short after many edits.
        if (last.file == s.file && last.channel == s.channel && (!s.file || last.start + last.count == s.start)) {
            last.count += s.count;
            return;
        }
    }
    list.push_back(s);
}

int CAudMaterial::GetFormat() const
{
    // Floating formats are wider than any whole-number one; among those, more bits are wider.
    auto rank = [](int f) { return f < 0 ? 100 - f : f; };
    int best = 0;
    for (const SAudSegment& s : m_segments)
        if (s.file && (best == 0 || rank(s.file->GetInfo().format) > rank(best)))
            best = s.file->GetInfo().format;
    return best;
}

// The caller gives room for count * m_channels values. A range outside the material fails before
// anything is written to out.
bool CAudMaterial::Read(int64_t first, int64_t count, double* out) const
{
    if (count <= 0)
        return true;
    if (first < 0 || first + count > m_frames)
        return false;
    bool ok = true;
    // The last segment that starts at or before first: with starts 0, 100 and 250, frame 100 gives
    // index 2, less one is 1. This relies on m_starts rising strictly, which holds because Append
    // keeps no empty segment.
    size_t i = static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), first) - m_starts.begin()) - 1;
    std::vector<double> wide;
    while (count > 0 && i < m_segments.size()) {
        const SAudSegment& s = m_segments[i];
        const int64_t within = first - m_starts[i];
        const int64_t n = std::min(count, s.count - within);
        if (!s.file) {
            std::fill(out, out + n * m_channels, 0.0);
        } else if (s.channel < 0) {
            // The read stands before ok in the condition, so segments after a failed one are still
            // read and out is filled to the end.
            ok = s.file->Read(s.start + within, n, out) && ok;
        } else {
            // One channel of a wider file: read all and keep the one.
            const int fileChannels = s.file->GetChannels();
            // The buffer is sized for every channel of the file, while out receives a single value
            // a frame.
            wide.resize(static_cast<size_t>(n * fileChannels));
            ok = s.file->Read(s.start + within, n, wide.data()) && ok;
            for (int64_t f = 0; f < n; ++f)
                out[f] = wide[static_cast<size_t>(f * fileChannels + s.channel)];
        }
        out += n * m_channels;
        first += n;
        count -= n;
        ++i;
    }
    return ok;
}

// Compares the segment lists position by position with those of the first side; one mismatch gives
// null.
AudMaterialPtr CAudMaterial::JoinSides(const std::vector<const CAudMaterial*>& sides)
{
    const size_t n = sides.size();
    if (n < 2 || !sides[0])
        return nullptr;
    const CAudMaterial& left = *sides[0];
    for (const CAudMaterial* side : sides)
        if (!side || side->m_channels != 1 || side->m_rate != left.m_rate || side->m_frames != left.m_frames ||
            side->m_segments.size() != left.m_segments.size())
            return nullptr;
    std::vector<SAudSegment> joined;
    joined.reserve(left.m_segments.size());
    for (size_t i = 0; i < left.m_segments.size(); ++i) {
        const SAudSegment& s = left.m_segments[i];
        // The file must have exactly as many channels as there are sides, because the joined
        // segment takes all of them (channel -1).
        if (s.file && s.file->GetChannels() != int(n))
            return nullptr;
        for (size_t k = 0; k < n; ++k) {
            const SAudSegment& t = sides[k]->m_segments[i];
            // The order of the sides counts: the right channel given first gives null. Silent
            // segments need only the same start and count.
            if (t.file != s.file || t.start != s.start || t.count != s.count || (s.file && t.channel != int(k)))
                return nullptr;
        }
        joined.push_back({s.file, -1, s.start, s.count});
    }
    return std::make_shared<const CAudMaterial>(int(n), left.m_rate, std::move(joined));
}

// Adds the part of each segment that lies in [first, end) to out, turning clip positions into file
// positions. An empty range adds nothing.
void CAudMaterial::CopyRange(int64_t first, int64_t end, std::vector<SAudSegment>& out) const
{
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const int64_t a = std::max(first, m_starts[i]);
        const int64_t b = std::min(end, m_starts[i] + m_segments[i].count);
        if (a >= b)
            continue;
        SAudSegment s = m_segments[i];
        // A segment at clip frame 100 that starts at file frame 500, copied from clip frame 120,
        // starts at file frame 520.
        s.start += a - m_starts[i];
        s.count = b - a;
        Append(out, s);
    }
}

AudMaterialPtr CAudMaterial::Cut(int64_t first, int64_t end) const
{
    if (first < 0 || end > m_frames || end < first)
        return nullptr;
    std::vector<SAudSegment> list;
    CopyRange(0, first, list);
    CopyRange(end, m_frames, list);
    return std::make_shared<const CAudMaterial>(m_channels, m_rate, std::move(list));
}

AudMaterialPtr CAudMaterial::Slice(int64_t first, int64_t end) const
{
    if (first < 0 || end > m_frames || end < first)
        return nullptr;
    std::vector<SAudSegment> list;
    CopyRange(first, end, list);
    return std::make_shared<const CAudMaterial>(m_channels, m_rate, std::move(list));
}

AudMaterialPtr CAudMaterial::Insert(int64_t at, const CAudMaterial& other) const
{
    if (at < 0 || at > m_frames || other.m_channels != m_channels)
        return nullptr;
    std::vector<SAudSegment> list;
    CopyRange(0, at, list);
    // The other material may be this one, since the new list is built apart from both.
    other.CopyRange(0, other.m_frames, list);
    CopyRange(at, m_frames, list);
    return std::make_shared<const CAudMaterial>(m_channels, m_rate, std::move(list));
}

AudMaterialPtr CAudMaterial::InsertSilence(int64_t at, int64_t count) const
{
    if (at < 0 || at > m_frames || count < 0)
        return nullptr;
    std::vector<SAudSegment> list;
    CopyRange(0, at, list);
    // A count of 0 adds no segment, and silence beside silence of the same channel value grows
    // into one segment.
    Append(list, SAudSegment{nullptr, -1, 0, count});
    CopyRange(at, m_frames, list);
    return std::make_shared<const CAudMaterial>(m_channels, m_rate, std::move(list));
}
