// Stretching a clip's audio in time and shifting its pitch with Rubber Band, offline: the whole
// clip is studied first, then processed block by block into a new file of the store, so the old
// audio (which clones and undo copies share) never changes.
#include "audio/AudEvent.h"

#include "audio/AudEngine.h"
#include "audio/AudStore.h"
#include "audio/AutomationTrack.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <vector>

namespace {

constexpr int64_t kBlock = 16384;

// A sample position after a stretch, rounded; positions stay within the engine's 32-bit range.
int64_t Scaled(int64_t v, double ratio)
{
    const double s = std::nearbyint(static_cast<double>(v) * ratio);
    return static_cast<int64_t>(std::clamp(s, -2147483648.0, 2147483647.0));
}

} // namespace

bool CAudEvent::Stretch(double timeRatio, double semitones)
{
    if (!std::isfinite(timeRatio) || !std::isfinite(semitones) || timeRatio < kMinStretch || timeRatio > kMaxStretch ||
        std::fabs(semitones) > kMaxSemitones || m_wave) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    if (timeRatio == 1.0 && semitones == 0.0)
        return true;
    // The new length is the old one scaled, whatever the stretcher's own rounding.
    const int64_t length = std::max<int64_t>(0, Scaled(m_duration, timeRatio));
    if (!m_audio || m_audio->GetFormat() == 0) {
        // Silence only: its new length, nothing to process.
        if (m_audio) {
            std::vector<SAudSegment> silence;
            if (length > 0)
                silence.push_back({nullptr, -1, 0, length});
            SetMaterial(std::make_shared<const CAudMaterial>(m_audio->GetChannels(), m_audio->GetRate(),
                                                             std::move(silence)));
        } else {
            m_duration = length;
        }
        ScaleOffsets(timeRatio);
        return true;
    }
    const AudMaterialPtr source = m_audio;
    const int channels = source->GetChannels();
    const int64_t frames = source->GetFrames();
    AudMaterialPtr made;
    try {
        using RB = RubberBand::RubberBandStretcher;
        // One thread: the machine's other work (playback above all) comes first.
        RB stretcher(static_cast<size_t>(source->GetRate()), static_cast<size_t>(channels),
                     RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionChannelsTogether |
                         RB::OptionThreadingNever,
                     timeRatio, std::pow(2.0, semitones / 12.0));
        stretcher.setExpectedInputDuration(static_cast<size_t>(frames));
        stretcher.setMaxProcessSize(kBlock);
        std::vector<double> interleaved;
        std::vector<std::vector<float>> planes(static_cast<size_t>(channels), std::vector<float>(kBlock));
        std::vector<float*> pointers;
        for (auto& p : planes)
            pointers.push_back(p.data());
        auto load = [&](int64_t at, int64_t n) {
            interleaved.resize(static_cast<size_t>(n * channels));
            source->Read(at, n, interleaved.data()); // a missing file reads as the silence it plays
            for (int64_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    planes[static_cast<size_t>(c)][static_cast<size_t>(f)] =
                        static_cast<float>(interleaved[static_cast<size_t>(f * channels + c)]);
        };
        for (int64_t at = 0; at < frames; at += kBlock) {
            const int64_t n = std::min(kBlock, frames - at);
            load(at, n);
            stretcher.study(pointers.data(), static_cast<size_t>(n), at + n >= frames);
        }
        CAudStore::CWriter writer;
        if (!writer.Create(channels, source->GetRate(), source->GetFormat()))
            return false;
        int64_t written = 0;
        auto put = [&](size_t n) {
            // Past the new length nothing is kept.
            n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), length - written));
            interleaved.resize(n * static_cast<size_t>(channels));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    interleaved[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                        planes[static_cast<size_t>(c)][f];
            if (n > 0 && !writer.Write(interleaved.data(), static_cast<int64_t>(n)))
                return false;
            written += static_cast<int64_t>(n);
            return true;
        };
        auto drain = [&]() {
            for (int avail; (avail = stretcher.available()) > 0;)
                if (!put(stretcher.retrieve(pointers.data(), std::min<size_t>(size_t(avail), size_t(kBlock)))))
                    return false;
            return true;
        };
        for (int64_t at = 0; at < frames; at += kBlock) {
            const int64_t n = std::min(kBlock, frames - at);
            load(at, n);
            stretcher.process(pointers.data(), static_cast<size_t>(n), at + n >= frames);
            if (!drain())
                return false;
        }
        if (!drain())
            return false;
        // A stretcher that gave a few frames less ends in silence up to the new length.
        for (auto& p : planes)
            std::fill(p.begin(), p.end(), 0.0f);
        while (written < length)
            if (!put(static_cast<size_t>(std::min(kBlock, length - written))))
                return false;
        AudStoreFilePtr file = writer.Commit();
        if (!file)
            return false;
        std::vector<SAudSegment> segments;
        if (written > 0)
            segments.push_back({file, -1, 0, written});
        made = std::make_shared<const CAudMaterial>(channels, source->GetRate(), std::move(segments));
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    } catch (const std::exception&) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    SetMaterial(std::move(made));
    ScaleOffsets(timeRatio);
    return true;
}

void CAudEvent::ScaleOffsets(double ratio)
{
    m_anchor = Scaled(m_anchor, ratio);
    m_hotSpot = Scaled(m_hotSpot, ratio);
    for (auto& env : m_envelopes) {
        if (!env)
            continue;
        auto scaled = std::make_shared<CAutomationTrack>();
        for (int i = 0; i < env->GetCount(); ++i) {
            const CAutomationTrack::Node& n = env->GetAt(i);
            scaled->Insert(Scaled(n.offset, ratio), n.value, n.curve);
        }
        env = std::move(scaled);
    }
}
