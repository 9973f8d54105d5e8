#include "plugins/AudAMFilter.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudTrack.h"
#include "plugins/Lv2Effect.h"
#include "plugins/Lv2World.h"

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

bool CAudAMFilter::Run(const CAudEvent& event, int64_t first, int64_t end, bool stereoOut, int format,
                       std::vector<AudStoreFilePtr>& files)
{
    const AudMaterialPtr source = event.GetMaterial();
    const int channels = source ? source->GetChannels() : 1;
    const int ins = m_filter->GetAudioInputs(), outs = m_filter->GetAudioOutputs();
    const int64_t frames = end - first;
    const int results = stereoOut ? 2 : channels;

    // The runs: a one-input plug-in once per channel, any other once with the channels spread
    // over its inputs. Each run says which of its outputs goes to which result channel. The runs
    // go side by side, block by block, each on its own instance set up as the user's, so that the
    // result is written as it comes and never held whole.
    struct SRun {
        std::vector<int> input;                   // the source channel of each plug-in input
        std::vector<std::pair<int, int>> output;  // result channel, plug-in output
        CLv2Effect* effect = nullptr;
        std::unique_ptr<CLv2Effect> own;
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
    std::vector<uint8_t> state;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (r == 0) {
            runs[r].effect = m_filter;
            continue;
        }
        const SLv2PlugInInfo* info = CLv2World::Get().Find(m_filter->GetClassId());
        if (state.empty() && !m_filter->SaveState(state))
            state.clear();
        runs[r].own = info ? CLv2Effect::Create(*info, m_filter->GetSampleRate()) : nullptr;
        if (!runs[r].own || (!state.empty() && !runs[r].own->LoadState(state.data(), state.size()))) {
            AudSetLastError(AUD_ERR_BAD_FILE, 0, kInvalidArg);
            return false;
        }
        runs[r].effect = runs[r].own.get();
    }

    // Where the result goes: one file of all result channels in place, else a file per side.
    std::vector<std::unique_ptr<CAudStore::CWriter>> writers;
    std::vector<std::pair<int, int>> writerOf(static_cast<size_t>(results));  // writer, its channel
    for (int c = 0; c < results; ++c) {
        if (stereoOut || c == 0) {
            writers.push_back(std::make_unique<CAudStore::CWriter>());
            if (!writers.back()->Create(stereoOut ? 1 : results, m_rate, format))
                return false;
        }
        writerOf[static_cast<size_t>(c)] = {static_cast<int>(writers.size()) - 1, stereoOut ? 0 : c};
    }

    constexpr int64_t kBlock = CLv2Effect::kMaxBlock;
    std::vector<std::vector<float>> inBuf(static_cast<size_t>(ins), std::vector<float>(kBlock, 0.f));
    std::vector<std::vector<float>> outBuf(static_cast<size_t>(outs), std::vector<float>(kBlock, 0.f));
    std::vector<const float*> inPtr(static_cast<size_t>(ins));
    std::vector<float*> outPtr(static_cast<size_t>(outs));
    for (int i = 0; i < ins; ++i)
        inPtr[static_cast<size_t>(i)] = inBuf[static_cast<size_t>(i)].data();
    for (int i = 0; i < outs; ++i)
        outPtr[static_cast<size_t>(i)] = outBuf[static_cast<size_t>(i)].data();
    // The latency as the plug-in reports it once running.
    m_filter->Reset();
    if (!m_filter->Run(inPtr.data(), outPtr.data(), 64))
        return false;
    const int64_t latency = m_filter->GetLatency();
    for (SRun& run : runs)
        run.effect->Reset();

    // The input runs latency frames past the range (the clip's audio, then silence), so that the
    // output's frames for the whole range come out; output frame k belongs to input frame
    // k - latency.
    const int64_t available = source ? source->GetFrames() : 0;
    const int64_t total = frames + latency;
    CAudProgressScope progress(total, IDS_AUD_PROCESSING);
    std::vector<double> block;
    std::vector<std::vector<double>> written(writers.size());
    for (int64_t at = 0; at < total; at += kBlock) {
        if (!progress.Report(at)) {
            AudSetLastError(AUD_ERR_CANCELLED);
            return false;
        }
        const int64_t n = std::min(kBlock, total - at);
        const int64_t readFrom = first + at;
        const int64_t readable = std::clamp<int64_t>(available - readFrom, 0, n);
        block.assign(static_cast<size_t>(n * channels), 0.0);
        if (source && readable > 0)
            source->Read(readFrom, readable, block.data());  // a missing file plays as silence
        // The block's part of the result: output frames [lo, hi) of this block's n.
        const int64_t lo = std::clamp<int64_t>(latency - at, 0, n);
        const int64_t hi = std::clamp<int64_t>(frames + latency - at, 0, n);
        for (size_t w = 0; w < writers.size(); ++w)
            written[w].assign(static_cast<size_t>((hi - lo) * writers[w]->GetChannels()), 0.0);
        for (SRun& run : runs) {
            for (int i = 0; i < ins; ++i) {
                float* dst = inBuf[static_cast<size_t>(i)].data();
                const int c = run.input[static_cast<size_t>(i)];
                for (int64_t f = 0; f < n; ++f)
                    dst[f] = static_cast<float>(block[static_cast<size_t>(f * channels + c)]);
            }
            if (!run.effect->Run(inPtr.data(), outPtr.data(), static_cast<uint32_t>(n))) {
                AudSetLastError(AUD_ERR_BAD_FILE, 0, kInvalidArg);
                return false;
            }
            for (const auto& [result, output] : run.output) {
                const float* src = outBuf[static_cast<size_t>(output)].data();
                const auto [w, channel] = writerOf[static_cast<size_t>(result)];
                std::vector<double>& dst = written[static_cast<size_t>(w)];
                const int count = writers[static_cast<size_t>(w)]->GetChannels();
                for (int64_t f = lo; f < hi; ++f)
                    dst[static_cast<size_t>((f - lo) * count + channel)] = src[f];
            }
        }
        for (size_t w = 0; w < writers.size(); ++w)
            if (hi > lo && !writers[w]->Write(written[w].data(), hi - lo))
                return false;
    }
    files.clear();
    for (auto& writer : writers) {
        AudStoreFilePtr file = writer->Commit();
        if (!file)
            return false;
        files.push_back(std::move(file));
    }
    return true;
}

CAudEvent* CAudAMFilter::MakeEvent(AudStoreFilePtr file, int channels, int64_t frames)
{
    CAudEvent* event = CAudEvent::Create();
    if (!event) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return nullptr;
    }
    event->SetMaterial(std::make_shared<const CAudMaterial>(channels, m_rate, std::vector<SAudSegment>{SAudSegment{std::move(file), -1, 0, frames}}));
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
                // Silence alone (no store audio) is left as it is in place.
                if (mode == mixInPlaceMono && (!source || source->GetFormat() == 0))
                    continue;
                std::vector<AudStoreFilePtr> files;
                if (!Run(*part.event, part.first, part.end, mode != mixInPlaceMono, format, files))
                    return false;
                const int64_t frames = part.end - part.first;
                if (mode == mixInPlaceMono) {
                    CAudEvent* made = MakeEvent(files.at(0), source->GetChannels(), frames);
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
                    CAudEvent* made = MakeEvent(files.at(static_cast<size_t>(channel)), 1, frames);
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
