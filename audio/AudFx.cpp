#include "audio/AudFx.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudTrack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <set>

namespace {

constexpr int64_t kFxBlock = 65536;

// The first piece of a file in the material (null when it is silence only).
const SAudSegment* FirstFileSegment(const CAudMaterial& audio)
{
    for (const SAudSegment& s : audio.GetSegments())
        if (s.file)
            return &s;
    return nullptr;
}

} // namespace

// A clip and the range of it an effect processes.
struct CAudFx::SClipRange {
    CAudEvent* event;
    int64_t first, end;
    int64_t rangeStart; // m_rangeStart for it
    AudMaterialPtr slice; // its audio over the range
};

bool CAudFx::Apply(CAudTrack* track, int, int64_t from, int64_t thru)
{
    AudSetLastError(AUD_ERR_NONE);
    if (!track || thru < from) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    std::vector<SClipRange> clips;
    std::set<CAudEvent*> seen;
    for (const CAudTrack::Entry& e : track->GetEntries()) {
        if (!e.event || !seen.insert(e.event).second)
            continue;
        const int64_t start = CAudTrack::AudioStart(e);
        const int64_t first = std::max<int64_t>(0, from - start);
        const int64_t end = std::min<int64_t>(e.event->GetDuration(), thru - start);
        if (first < end)
            clips.push_back({e.event, first, end, start + first, nullptr});
    }
    // A one-channel clip's audio over its range, and the first piece of a file in it.
    auto firstPiece = [](SClipRange& c) -> const SAudSegment* {
        const CAudMaterial* audio = c.event->GetMaterial().get();
        if (!audio || audio->GetChannels() != 1)
            return nullptr;
        if (!c.slice)
            c.slice = audio->Slice(c.first, c.end);
        return c.slice ? FirstFileSegment(*c.slice) : nullptr;
    };
    const bool joins = TreatsChannelsApart() && !Analyses();
    std::vector<bool> done(clips.size(), false);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (done[i])
            continue;
        done[i] = true;
        SClipRange& clip = clips[i];
        m_rangeStart = clip.rangeStart;
        // The clip's fellow sides, when it is one channel of a file whose other channels are
        // clips here over the same frames: side c the clip of channel c.
        const SAudSegment* piece = joins ? firstPiece(clip) : nullptr;
        const size_t none = clips.size();
        std::vector<size_t> sides;
        if (piece && piece->channel >= 0 && piece->file->GetChannels() > 1) {
            sides.assign(static_cast<size_t>(piece->file->GetChannels()), none);
            sides[static_cast<size_t>(piece->channel)] = i;
            for (size_t j = i + 1; j < clips.size(); ++j) {
                SClipRange& other = clips[j];
                if (done[j] || other.rangeStart != clip.rangeStart || other.end - other.first != clip.end - clip.first)
                    continue;
                const SAudSegment* p = firstPiece(other);
                if (p && p->file == piece->file && p->start == piece->start && p->channel >= 0 &&
                    sides[static_cast<size_t>(p->channel)] == none)
                    sides[static_cast<size_t>(p->channel)] = j;
            }
        }
        if (!sides.empty() && std::find(sides.begin(), sides.end(), none) == sides.end()) {
            std::vector<const CAudMaterial*> slices;
            std::vector<const SClipRange*> members;
            for (size_t k : sides) {
                slices.push_back(clips[k].slice.get());
                members.push_back(&clips[k]);
            }
            if (const AudMaterialPtr joined = CAudMaterial::JoinSides(slices)) {
                for (size_t k : sides)
                    done[k] = true;
                if (!ApplyToSides(members, *joined))
                    return false;
                continue;
            }
        }
        if (!ApplyToClip(clip.event, clip.first, clip.end))
            return false;
    }
    return true;
}

bool CAudFx::Apply(CAudEvent* event, int, int64_t from, int64_t thru)
{
    AudSetLastError(AUD_ERR_NONE);
    if (!event || thru < from) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    const int64_t first = std::max<int64_t>(0, from), end = std::min<int64_t>(event->GetDuration(), thru);
    m_rangeStart = first;
    return first >= end || ApplyToClip(event, first, end);
}

namespace {

// The clip's audio with [first, end) taken by made; false (the clip unchanged) when it cannot be.
bool SpliceInto(CAudEvent* event, int64_t first, int64_t end, const CAudMaterial& made)
{
    const AudMaterialPtr& source = event->GetMaterial();
    AudMaterialPtr cut = source->Cut(first, end);
    AudMaterialPtr result = cut ? cut->Insert(first, made) : nullptr;
    if (!result) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    event->SetMaterial(std::move(result));
    return true;
}

} // namespace

bool CAudFx::ApplyToClip(CAudEvent* event, int64_t first, int64_t end)
{
    const AudMaterialPtr source = event->GetMaterial();
    // Silence alone (no store audio) stays silence under every effect here.
    if (!source || source->GetFormat() == 0 || ChangesNothing())
        return true;
    try {
        AudStoreFilePtr file;
        if (!Render(*source, first, end, file))
            return false;
        if (!file)
            return true;
        return SpliceInto(event, first, end,
                          CAudMaterial(source->GetChannels(), source->GetRate(), {SAudSegment{file, -1, 0, end - first}}));
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
}

bool CAudFx::ApplyToSides(const std::vector<const SClipRange*>& sides, const CAudMaterial& joined)
{
    if (joined.GetFormat() == 0 || ChangesNothing())
        return true;
    try {
        AudStoreFilePtr file;
        m_sidesApart = true;
        const bool rendered = Render(joined, 0, joined.GetFrames(), file);
        m_sidesApart = false;
        if (!rendered)
            return false;
        for (size_t k = 0; k < sides.size() && file; ++k) {
            const SClipRange& side = *sides[k];
            const CAudMaterial made(1, joined.GetRate(), {SAudSegment{file, int(k), 0, side.end - side.first}});
            if (!SpliceInto(side.event, side.first, side.end, made))
                return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_sidesApart = false;
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
}

bool CAudFx::Render(const CAudMaterial& source, int64_t first, int64_t end, AudStoreFilePtr& made)
{
    const int channels = source.GetChannels();
    const int64_t total = end - first;
    if (!Begin(source, first, end))
        return false;
    // An analysis reads the range and writes nothing.
    const bool analyses = Analyses();
    CAudStore::CWriter writer;
    if (!analyses && !writer.Create(channels, source.GetRate(), source.GetFormat()))
        return false;
    CAudProgressScope progress(total, IDS_AUD_PROCESSING);
    std::vector<double> block;
    for (int64_t at = 0; at < total; at += kFxBlock) {
        if (!progress.Report(at))
            return false;
        const int64_t n = std::min(kFxBlock, total - at);
        block.resize(static_cast<size_t>(n * channels));
        // Back to front: the blocks from the range's end, each turned round by the effect.
        const int64_t read = !analyses && Backwards() ? end - at - n : first + at;
        source.Read(read, n, block.data()); // a missing file is processed as the silence it plays
        Process(block.data(), n, channels, at, total);
        if (!analyses && !writer.Write(block.data(), n))
            return false;
    }
    if (analyses)
        return true;
    made = writer.Commit();
    return made != nullptr;
}

namespace {

constexpr int32_t kShapeFull = 10000;
constexpr int kShapeSegments = 16;

// A curve of the stock shapes as straight segments of equal duration, ending with the 0 record.
std::vector<AudFadeParams> Shape(double (*level)(double))
{
    std::vector<AudFadeParams> list;
    for (int i = 0; i < kShapeSegments; ++i) {
        const double a = level(double(i) / kShapeSegments), b = level(double(i + 1) / kShapeSegments);
        list.push_back({1, int32_t(std::lround(a * kShapeFull)), int32_t(std::lround(b * kShapeFull)), kShapeFull});
    }
    list.push_back({});
    return list;
}

std::vector<std::vector<AudFadeParams>> MakeStockFades()
{
    // The gains as fine as 32 bits allow, so that +3 dB is 10^(3/20) to a part in 10^8.
    const int32_t full = 1 << 28;
    const double up = std::pow(10.0, 3.0 / 20.0);
    const auto louder = int32_t(std::lround(up * full)), quieter = int32_t(std::lround(full / up));
    return {
        {{1, louder, louder, full}, {}},
        {{1, quieter, quieter, full}, {}},
        {{1, 0, kShapeFull, kShapeFull}, {}},
        {{1, kShapeFull, 0, kShapeFull}, {}},
        Shape([](double t) { return t * t; }),
        Shape([](double t) { return (1 - t) * (1 - t); }),
        Shape([](double t) { return 1 - (1 - t) * (1 - t); }),
        Shape([](double t) { return 1 - t * t; }),
    };
}

} // namespace

const AudFadeParams* AudGetStockFade(int kind)
{
    static const std::vector<std::vector<AudFadeParams>> stock = MakeStockFades();
    return kind >= 0 && kind < int(stock.size()) ? stock[static_cast<size_t>(kind)].data() : nullptr;
}

void CAudFxFade::SetParams(const AudFadeParams* list)
{
    m_segments.clear();
    m_weight = 0;
    for (const AudFadeParams* p = list; p && p->duration != 0; ++p) {
        // A segment of no length or no full level means nothing: left out.
        if (p->duration < 0 || p->full <= 0)
            continue;
        m_segments.push_back(*p);
        m_weight += p->duration;
    }
}

bool CAudFxFade::ChangesNothing() const
{
    for (const AudFadeParams& s : m_segments)
        if (s.start != s.full || s.end != s.full)
            return false;
    return true;
}

void CAudFxFade::Process(double* frames, int64_t count, int channels, int64_t at, int64_t total)
{
    // Sample i of the range lies at i / total of the list's weight, so that a fade in starts at
    // its start level and reaches its end level at the sample after the range.
    if (m_segments.size() == 1 && m_segments[0].start == m_segments[0].end) {
        const double gain = double(m_segments[0].start) / m_segments[0].full;
        for (int64_t i = 0; i < count * channels; ++i)
            frames[i] *= gain;
        return;
    }
    const double perFrame = double(m_weight) / double(total);
    // Pieces of frames within one segment, whose gains a loop without a branch computes.
    constexpr int64_t kPiece = 1024;
    double gains[kPiece];
    size_t k = 0;
    double before = 0; // the weight of the segments before segment k
    for (int64_t f = 0; f < count;) {
        const double x = double(at + f) * perFrame;
        while (k + 1 < m_segments.size() && x >= before + m_segments[k].duration) {
            before += m_segments[k].duration;
            ++k;
        }
        // The frames from f on that lie in segment k (f does): up to the first that reaches its
        // end, found by halving, the places growing with the frames.
        int64_t stop = std::min(count, f + kPiece);
        if (k + 1 < m_segments.size()) {
            const double end = before + m_segments[k].duration;
            int64_t lo = f + 1;
            while (lo < stop) {
                const int64_t mid = lo + (stop - lo) / 2;
                if (double(at + mid) * perFrame >= end)
                    stop = mid;
                else
                    lo = mid + 1;
            }
        }
        const AudFadeParams& s = m_segments[k];
        const double start = s.start, rise = double(s.end) - s.start;
        const double duration = s.duration, full = s.full;
        // The frame's index as the piece's first plus a small whole number: the same double as
        // the index converted, from a conversion the compiler vectorises.
        const double first = double(at + f);
        const int n = int(stop - f);
        for (int i = 0; i < n; ++i) {
            const double t = ((first + double(i)) * perFrame - before) / duration;
            gains[i] = (start + rise * t) / full;
        }
        double* frame = frames + f * channels;
        if (channels == 2) { // the usual case, as a loop the compiler vectorises
            for (int i = 0; i < n; ++i) {
                frame[2 * i] *= gains[i];
                frame[2 * i + 1] *= gains[i];
            }
        } else {
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    frame[i * channels + c] *= gains[i];
        }
        f = stop;
    }
}

namespace {

// The highest magnitude of each channel of count interleaved frames, raised into peaks; not-a-number
// counts for nothing. In independent lanes, so that the compiler vectorises the comparisons.
void RaisePeaks(const double* frames, int64_t count, int channels, double* peaks)
{
    constexpr int kLanes = 8;
    double lanes[kLanes] = {};
    const int64_t samples = count * channels;
    // Lane l holds channel l % channels when the channels divide the lanes; otherwise one lane
    // per channel, sample by sample.
    if (kLanes % channels == 0) {
        int64_t i = 0;
        for (; i + kLanes <= samples; i += kLanes)
            for (int l = 0; l < kLanes; ++l) {
                const double v = std::fabs(frames[i + l]);
                lanes[l] = v > lanes[l] ? v : lanes[l];
            }
        for (; i < samples; ++i) {
            const double v = std::fabs(frames[i]);
            const auto l = static_cast<size_t>(i % kLanes);
            lanes[l] = v > lanes[l] ? v : lanes[l];
        }
        for (int l = 0; l < kLanes; ++l)
            peaks[l % channels] = std::max(peaks[l % channels], lanes[l]);
        return;
    }
    for (int64_t i = 0; i < samples; ++i) {
        const double v = std::fabs(frames[i]);
        const auto c = static_cast<size_t>(i % channels);
        peaks[c] = v > peaks[c] ? v : peaks[c];
    }
}

} // namespace

bool CAudFxNormalize::Begin(const CAudMaterial& audio, int64_t first, int64_t end)
{
    const int channels = audio.GetChannels();
    std::vector<double> peaks(static_cast<size_t>(channels), 0.0);
    std::vector<double> block;
    for (int64_t at = first; at < end; at += kFxBlock) {
        const int64_t n = std::min(kFxBlock, end - at);
        block.resize(static_cast<size_t>(n * channels));
        audio.Read(at, n, block.data());
        RaisePeaks(block.data(), n, channels, peaks.data());
    }
    // One clip's channels share its highest peak; the sides of a file are clips of their own.
    if (!m_sidesApart) {
        const double peak = *std::max_element(peaks.begin(), peaks.end());
        std::fill(peaks.begin(), peaks.end(), peak);
    }
    m_gains.clear();
    for (double peak : peaks)
        m_gains.push_back(peak > 0.0 ? 1.0 / peak : 1.0);
    return true;
}

void CAudFxNormalize::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    if (std::adjacent_find(m_gains.begin(), m_gains.end(), std::not_equal_to<>()) == m_gains.end()) {
        const double gain = m_gains.front();
        for (int64_t i = 0; i < count * channels; ++i)
            frames[i] *= gain;
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const double gain = m_gains[static_cast<size_t>(c)];
        for (int64_t f = 0; f < count; ++f)
            frames[f * channels + c] *= gain;
    }
}

void CAudFxReverse::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    for (int64_t lo = 0, hi = count - 1; lo < hi; ++lo, --hi)
        for (int c = 0; c < channels; ++c)
            std::swap(frames[lo * channels + c], frames[hi * channels + c]);
}
