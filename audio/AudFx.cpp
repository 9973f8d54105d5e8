#include "audio/AudFx.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudTrack.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace {

constexpr int64_t kFxBlock = 65536;

} // namespace

bool CAudFx::Apply(CAudTrack* track, int, int64_t from, int64_t thru)
{
    AudSetLastError(AUD_ERR_NONE);
    if (!track || thru < from) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    std::set<CAudEvent*> done;
    for (const CAudTrack::Entry& e : track->GetEntries()) {
        if (!e.event || !done.insert(e.event).second)
            continue;
        const int64_t start = CAudTrack::AudioStart(e);
        const int64_t first = std::max<int64_t>(0, from - start);
        const int64_t end = std::min<int64_t>(e.event->GetDuration(), thru - start);
        m_rangeStart = start + first;
        if (first < end && !ApplyToClip(e.event, first, end))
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

bool CAudFx::ApplyToClip(CAudEvent* event, int64_t first, int64_t end)
{
    const AudMaterialPtr source = event->GetMaterial();
    // Silence alone (no store audio) stays silence under every effect here.
    if (!source || source->GetFormat() == 0 || ChangesNothing())
        return true;
    const int channels = source->GetChannels();
    const int64_t total = end - first;
    try {
        if (!Begin(*source, first, end))
            return false;
        // An analysis reads the range and writes nothing.
        const bool analyses = Analyses();
        CAudStore::CWriter writer;
        if (!analyses && !writer.Create(channels, source->GetRate(), source->GetFormat()))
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
            source->Read(read, n, block.data()); // a missing file is processed as the silence it plays
            Process(block.data(), n, channels, at, total);
            if (!analyses && !writer.Write(block.data(), n))
                return false;
        }
        if (analyses)
            return true;
        AudStoreFilePtr file = writer.Commit();
        if (!file)
            return false;
        const CAudMaterial made(channels, source->GetRate(), {SAudSegment{file, -1, 0, total}});
        AudMaterialPtr cut = source->Cut(first, end);
        AudMaterialPtr result = cut ? cut->Insert(first, made) : nullptr;
        if (!result) {
            AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
            return false;
        }
        event->SetMaterial(std::move(result));
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return true;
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
    size_t k = 0;
    double before = 0; // the weight of the segments before segment k
    for (int64_t f = 0; f < count; ++f) {
        const double x = double(at + f) * perFrame;
        while (k + 1 < m_segments.size() && x >= before + m_segments[k].duration) {
            before += m_segments[k].duration;
            ++k;
        }
        const AudFadeParams& s = m_segments[k];
        const double t = (x - before) / s.duration;
        const double gain = (s.start + (double(s.end) - s.start) * t) / s.full;
        for (int c = 0; c < channels; ++c)
            frames[f * channels + c] *= gain;
    }
}

bool CAudFxNormalize::Begin(const CAudMaterial& audio, int64_t first, int64_t end)
{
    const int channels = audio.GetChannels();
    double peak = 0.0;
    std::vector<double> block;
    for (int64_t at = first; at < end; at += kFxBlock) {
        const int64_t n = std::min(kFxBlock, end - at);
        block.resize(static_cast<size_t>(n * channels));
        audio.Read(at, n, block.data());
        for (double v : block)
            peak = std::max(peak, std::fabs(v));
    }
    m_gain = peak > 0.0 ? 1.0 / peak : 1.0;
    return true;
}

void CAudFxNormalize::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    for (int64_t i = 0; i < count * channels; ++i)
        frames[i] *= m_gain;
}

void CAudFxReverse::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    for (int64_t lo = 0, hi = count - 1; lo < hi; ++lo, --hi)
        for (int c = 0; c < channels; ++c)
            std::swap(frames[lo * channels + c], frames[hi * channels + c]);
}
