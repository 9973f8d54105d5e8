#include "plugins/AudAMFilter.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudTrack.h"
#include "plugins/Lv2Effect.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>

namespace {

constexpr int kFloatFormat = -32;
constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);

// The clips of a track in its order, each once, with the part of [from, thru) it covers in its
// own samples.
struct SPart {
    CAudEvent* event;
    int64_t audioStart;  // where its audio begins on the song's sample line
    int64_t first, end;
};

std::vector<SPart> PartsOf(const CAudTrack& track, int64_t from, int64_t thru)
{
    std::vector<SPart> parts;
    std::set<CAudEvent*> seen;
    for (const CAudTrack::Entry& e : track.GetEntries()) {
        if (!e.event || !seen.insert(e.event).second)
            continue;
        const int64_t start = CAudTrack::AudioStart(e);
        const int64_t first = std::max<int64_t>(0, from - start);
        const int64_t end = std::min<int64_t>(e.event->GetDuration(), thru - start);
        if (first < end)
            parts.push_back({e.event, start, first, end});
    }
    return parts;
}

} // namespace

CAudAMFilter::~CAudAMFilter()
{
    for (CAudEvent* e : m_made)
        CAudEvent::Destroy(e);
}

CAudEvent* CAudAMFilter::GetSourceOf(const CAudEvent* made) const
{
    const auto it = m_sourceOf.find(made);
    return it == m_sourceOf.end() ? nullptr : it->second;
}

std::vector<CAudEvent*> CAudAMFilter::TakeMadeEvents()
{
    return std::exchange(m_made, {});
}

bool CAudAMFilter::Run(const CAudEvent& event, int64_t first, int64_t end, bool stereoOut,
                       std::vector<std::vector<float>>& out)
{
    const AudMaterialPtr source = event.GetMaterial();
    const int channels = source ? source->GetChannels() : 1;
    const int ins = m_filter->GetAudioInputs(), outs = m_filter->GetAudioOutputs();
    const int64_t frames = end - first;
    const int results = stereoOut ? 2 : channels;
    out.assign(static_cast<size_t>(results), std::vector<float>(static_cast<size_t>(frames), 0.f));

    // The runs: a one-input plug-in once per channel, any other once with the channels spread
    // over its inputs. Each run says which of its outputs goes to which result channel.
    struct SRun {
        std::vector<int> input;                   // the source channel of each plug-in input
        std::vector<std::pair<int, int>> output;  // result channel, plug-in output
    };
    std::vector<SRun> runs;
    if (ins == 1) {
        for (int c = 0; c < channels && (!stereoOut || c < 2); ++c) {
            SRun run{{c}, {}};
            if (!stereoOut)
                run.output.emplace_back(c, 0);
            else if (channels == 1)
                run.output = {{0, 0}, {1, std::min(1, outs - 1)}};
            else
                run.output.emplace_back(c, 0);
            runs.push_back(std::move(run));
        }
    } else {
        SRun run;
        for (int i = 0; i < ins; ++i)
            run.input.push_back(std::min(i, channels - 1));
        for (int c = 0; c < results; ++c)
            run.output.emplace_back(c, std::min(c, outs - 1));
        runs.push_back(std::move(run));
    }

    // The latency as the plug-in reports it once running.
    constexpr int64_t kBlock = CLv2Effect::kMaxBlock;
    std::vector<std::vector<float>> inBuf(static_cast<size_t>(ins), std::vector<float>(kBlock, 0.f));
    std::vector<std::vector<float>> outBuf(static_cast<size_t>(outs), std::vector<float>(kBlock, 0.f));
    std::vector<const float*> inPtr(static_cast<size_t>(ins));
    std::vector<float*> outPtr(static_cast<size_t>(outs));
    for (int i = 0; i < ins; ++i)
        inPtr[static_cast<size_t>(i)] = inBuf[static_cast<size_t>(i)].data();
    for (int i = 0; i < outs; ++i)
        outPtr[static_cast<size_t>(i)] = outBuf[static_cast<size_t>(i)].data();
    m_filter->Reset();
    if (!m_filter->Run(inPtr.data(), outPtr.data(), 64))
        return false;
    const int64_t latency = m_filter->GetLatency();

    // The input runs latency frames past the range (the clip's audio, then silence), so that the
    // output's frames for the whole range come out.
    const int64_t available = source ? source->GetFrames() : 0;
    const int64_t total = frames + latency;
    CAudProgressScope progress(total * static_cast<int64_t>(runs.size()), IDS_AUD_PROCESSING);
    std::vector<double> block;
    int64_t done = 0;
    for (const SRun& run : runs) {
        m_filter->Reset();
        for (int64_t at = 0; at < total; at += kBlock) {
            if (!progress.Report(done + at)) {
                AudSetLastError(AUD_ERR_CANCELLED);
                return false;
            }
            const int64_t n = std::min(kBlock, total - at);
            const int64_t readFrom = first + at;
            const int64_t readable = std::clamp<int64_t>(available - readFrom, 0, n);
            block.assign(static_cast<size_t>(n * channels), 0.0);
            if (source && readable > 0)
                source->Read(readFrom, readable, block.data());  // a missing file plays as silence
            for (int i = 0; i < ins; ++i) {
                float* dst = inBuf[static_cast<size_t>(i)].data();
                const int c = run.input[static_cast<size_t>(i)];
                for (int64_t f = 0; f < n; ++f)
                    dst[f] = static_cast<float>(block[static_cast<size_t>(f * channels + c)]);
            }
            if (!m_filter->Run(inPtr.data(), outPtr.data(), static_cast<uint32_t>(n))) {
                AudSetLastError(AUD_ERR_BAD_FILE, 0, kInvalidArg);
                return false;
            }
            // Output frame k belongs to input frame k - latency.
            for (const auto& [result, output] : run.output) {
                const float* src = outBuf[static_cast<size_t>(output)].data();
                std::vector<float>& dst = out[static_cast<size_t>(result)];
                for (int64_t f = 0; f < n; ++f) {
                    const int64_t k = at + f - latency;
                    if (k >= 0 && k < frames)
                        dst[static_cast<size_t>(k)] = src[f];
                }
            }
        }
        done += total;
    }
    return true;
}

CAudEvent* CAudAMFilter::MakeEvent(const std::vector<const std::vector<float>*>& channels, int format)
{
    const int count = static_cast<int>(channels.size());
    const int64_t frames = channels.empty() ? 0 : static_cast<int64_t>(channels[0]->size());
    CAudStore::CWriter writer;
    if (!writer.Create(count, m_rate, format))
        return nullptr;
    constexpr int64_t kBlock = 65536;
    std::vector<double> block;
    for (int64_t at = 0; at < frames; at += kBlock) {
        const int64_t n = std::min(kBlock, frames - at);
        block.resize(static_cast<size_t>(n * count));
        for (int64_t f = 0; f < n; ++f)
            for (int c = 0; c < count; ++c)
                block[static_cast<size_t>(f * count + c)] = (*channels[static_cast<size_t>(c)])[static_cast<size_t>(at + f)];
        if (!writer.Write(block.data(), n))
            return nullptr;
    }
    AudStoreFilePtr file = writer.Commit();
    if (!file)
        return nullptr;
    CAudEvent* event = CAudEvent::Create();
    if (!event) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return nullptr;
    }
    event->SetMaterial(std::make_shared<const CAudMaterial>(count, m_rate, std::vector<SAudSegment>{SAudSegment{file, -1, 0, frames}}));
    m_made.push_back(event);
    return event;
}

bool CAudAMFilter::Apply(TrackDict& sources, TrackDict& destinations, int64_t from, int64_t thru,
                         EAMFilterMixMode mode)
{
    if (ApplyToTracks(sources, destinations, from, thru, mode))
        return true;
    // The destination tracks give back the clips of the failed call before they are freed.
    for (int d = 0; d < destinations.GetCount(); ++d)
        if (CAudTrack* track = destinations.GetValueAt(d))
            for (CAudEvent* e : m_made)
                while (track->Remove(e)) {
                }
    for (CAudEvent* e : m_made)
        CAudEvent::Destroy(e);
    m_made.clear();
    return false;
}

bool CAudAMFilter::ApplyToTracks(TrackDict& sources, TrackDict& destinations, int64_t from, int64_t thru,
                                 EAMFilterMixMode mode)
{
    AudSetLastError(AUD_ERR_NONE);
    // A plug-in made for another rate would run its times and frequencies wrong.
    if (!m_filter || m_rate <= 0 || m_filter->GetSampleRate() != m_rate || thru < from || m_filter->GetAudioInputs() < 1 || m_filter->GetAudioOutputs() < 1 ||
        (mode == mixInPlaceStereo && destinations.GetCount() != 2 * sources.GetCount()) ||
        (mode == mixSendSubmix && destinations.GetCount() != 2)) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, kInvalidArg);
        return false;
    }
    try {
        // In place, the new audio is kept aside until every clip ran, so that a failure leaves all
        // of them as they were.
        std::vector<std::pair<CAudEvent*, AudMaterialPtr>> replaced;
        for (int s = 0; s < sources.GetCount(); ++s) {
            CAudTrack* track = sources.GetValueAt(s);
            if (!track)
                continue;
            CAudTrack* right = nullptr;
            CAudTrack* left = nullptr;
            if (mode == mixInPlaceStereo) {
                right = destinations.GetValueAt(2 * s);
                left = destinations.GetValueAt(2 * s + 1);
            } else if (mode == mixSendSubmix) {
                left = destinations.GetValueAt(0);
                right = destinations.GetValueAt(1);
            }
            for (const SPart& part : PartsOf(*track, from, thru)) {
                const AudMaterialPtr source = part.event->GetMaterial();
                const int format = source && source->GetFormat() != 0 ? source->GetFormat() : kFloatFormat;
                std::vector<std::vector<float>> out;
                if (!Run(*part.event, part.first, part.end, mode != mixInPlaceMono, out))
                    return false;
                if (mode == mixInPlaceMono) {
                    // Silence alone (no store audio) is left as it is.
                    if (!source || source->GetFormat() == 0)
                        continue;
                    std::vector<const std::vector<float>*> channels;
                    for (const auto& c : out)
                        channels.push_back(&c);
                    CAudEvent* made = MakeEvent(channels, format);
                    if (!made)
                        return false;
                    AudMaterialPtr cut = source->Cut(part.first, part.end);
                    AudMaterialPtr result = cut ? cut->Insert(part.first, *made->GetMaterial()) : nullptr;
                    if (!result) {
                        AudSetLastError(AUD_ERR_BAD_FILE, 0, kInvalidArg);
                        return false;
                    }
                    replaced.emplace_back(part.event, std::move(result));
                    continue;
                }
                const int64_t at = part.audioStart + part.first;
                for (auto [track2, channel] : {std::pair{left, 0}, std::pair{right, 1}}) {
                    if (!track2)
                        continue;
                    CAudEvent* made = MakeEvent({&out[static_cast<size_t>(channel)]}, format);
                    if (!made || !track2->Add(at, made)) {
                        AudSetLastError(AUD_ERR_NO_MEMORY);
                        return false;
                    }
                    m_sourceOf[made] = part.event;
                }
            }
        }
        for (auto& [event, material] : replaced)
            event->SetMaterial(std::move(material));
        if (mode == mixInPlaceMono) {
            // The in-place pieces were only carriers of new audio.
            for (CAudEvent* e : m_made)
                CAudEvent::Destroy(e);
            m_made.clear();
        }
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return true;
}
