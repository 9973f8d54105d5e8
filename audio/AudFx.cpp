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
    return first >= end || ApplyToClip(event, first, end);
}

bool CAudFx::ApplyToClip(CAudEvent* event, int64_t first, int64_t end)
{
    const AudMaterialPtr source = event->GetMaterial();
    // Silence alone (no store audio) stays silence under every effect here.
    if (!source || source->GetFormat() == 0)
        return true;
    const int channels = source->GetChannels();
    const int64_t total = end - first;
    try {
        if (!Begin(*source, first, end))
            return false;
        CAudStore::CWriter writer;
        if (!writer.Create(channels, source->GetRate(), source->GetFormat()))
            return false;
        CAudProgressScope progress(total, IDS_AUD_PROCESSING);
        std::vector<double> block;
        for (int64_t at = 0; at < total; at += kFxBlock) {
            if (!progress.Report(at))
                return false;
            const int64_t n = std::min(kFxBlock, total - at);
            block.resize(static_cast<size_t>(n * channels));
            // Back to front: the blocks from the range's end, each turned round by the effect.
            const int64_t read = Backwards() ? end - at - n : first + at;
            source->Read(read, n, block.data()); // a missing file is processed as the silence it plays
            Process(block.data(), n, channels, at, total);
            if (!writer.Write(block.data(), n))
                return false;
        }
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

bool AudGetStockFade(int kind, AudFadeParams& out)
{
    const double up = std::pow(10.0, 3.0 / 20.0);
    switch (kind) {
    case 0: out = {up, up, 0}; return true;
    case 1: out = {1.0 / up, 1.0 / up, 0}; return true;
    case 2: out = {0.0, 1.0, 0}; return true;
    case 3: out = {1.0, 0.0, 0}; return true;
    case 4: out = {0.0, 1.0, 2}; return true;
    case 5: out = {1.0, 0.0, 2}; return true;
    case 6: out = {0.0, 1.0, -2}; return true;
    case 7: out = {1.0, 0.0, -2}; return true;
    default: return false;
    }
}

void CAudFxFade::Process(double* frames, int64_t count, int channels, int64_t at, int64_t total)
{
    const double a = m_params.startGain, b = m_params.endGain;
    for (int64_t f = 0; f < count; ++f) {
        double gain = a;
        if (a != b) {
            double t = total > 1 ? double(at + f) / double(total - 1) : 0.0;
            // Fast covers most of its way early, slow late, as the envelopes' curves.
            if (m_params.curve == 2)
                t = 1.0 - (1.0 - t) * (1.0 - t);
            else if (m_params.curve == -2)
                t = t * t;
            gain = a + (b - a) * t;
        }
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
