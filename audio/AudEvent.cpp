// Creation, copying, settings and the sample edits of the engine's audio clips.
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AutomationTrack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {
// Both constructors take the next number atomically, so clips made on different threads still get
// different ids; the first is 1.
std::atomic<uint32_t> g_nextId{1};
}

CAudEvent::CAudEvent() : m_id(g_nextId.fetch_add(1)) {}

// Everything but the id comes from the other clip; sharing m_audio raises its use count, which
// GetRefCount and DestroyWithStoreFiles rely on.
CAudEvent::CAudEvent(const CAudEvent& other)
    : m_id(g_nextId.fetch_add(1)), m_volume(other.m_volume), m_material(other.m_material),
      m_duration(other.m_duration), m_hotSpot(other.m_hotSpot), m_anchor(other.m_anchor), m_offset(other.m_offset),
      m_description(other.m_description), m_audio(other.m_audio), m_wave(other.m_wave)
{
    // The envelopes are the clip's own: a clone edits its copies. Out of memory, it has none.
    for (int k = 0; k < 2; ++k)
        if (other.m_envelopes[k]) {
            try {
                m_envelopes[k] = std::make_shared<CAutomationTrack>(*other.m_envelopes[k]);
            } catch (...) {
            }
        }
}

CAutomationTrack* CAudEvent::GetAutomationTrack(int kind) const
{
    return kind == VolumeEnvelope || kind == PanEnvelope ? m_envelopes[kind].get() : nullptr;
}

CAutomationTrack* CAudEvent::CreateAutomationTrack(int kind)
{
    if (kind != VolumeEnvelope && kind != PanEnvelope)
        return nullptr;
    // An envelope that is already there is returned as it is, so a second call does not lose its
    // nodes.
    if (!m_envelopes[kind]) {
        try {
            m_envelopes[kind] = std::make_shared<CAutomationTrack>();
        } catch (...) {
            return nullptr;
        }
    }
    return m_envelopes[kind].get();
}

void CAudEvent::DestroyAutomationTrack(int kind)
{
    if (kind == VolumeEnvelope || kind == PanEnvelope)
        m_envelopes[kind].reset();
}

CAudEvent* CAudEvent::Create()
{
    return new (std::nothrow) CAudEvent;
}

void CAudEvent::Destroy(CAudEvent* event)
{
    delete event;
}

void CAudEvent::DestroyWithStoreFiles(CAudEvent* event)
{
    if (!event)
        return;
    // Paths are collected while the segments still exist; the files are removed only after the
    // delete has let go of them.
    std::vector<std::string> unused;
    // The clip alone holds its list of segments, and the list alone holds each of these files.
    if (event->m_audio && event->m_audio.use_count() == 1) {
        // Each file: how many segments name it, and one of their pointers to it.
        std::map<const CAudStoreFile*, std::pair<long, const AudStoreFilePtr*>> uses;
        for (const SAudSegment& s : event->m_audio->GetSegments())
            if (s.file) {
                auto& [count, held] = uses[s.file.get()];
                ++count;
                held = &s.file;
            }
        // A file is this clip's alone when its pointer count equals the segments naming it: three
        // segments and a count of 3 remove it, a count of 4 means another holder and it stays.
        for (const auto& [file, use] : uses)
            if (use.second->use_count() == use.first)
                unused.push_back(file->GetPath());
    }
    delete event;
    for (const std::string& path : unused)
        CAudStore::Remove(path);
}

CAudEvent* CAudEvent::CreateClone() const
{
    return new (std::nothrow) CAudEvent(*this);
}

int CAudEvent::GetRefCount() const
{
    return m_audio ? static_cast<int>(m_audio.use_count()) : 1;
}

void CAudEvent::SetVolume(int volume)
{
    m_volume = volume < 0 ? 0 : volume > MaxVolume ? MaxVolume : volume;
}

void CAudEvent::SetDuration(int64_t samples)
{
    if (!m_audio)
        m_duration = samples < 0 ? 0 : samples;
}

void CAudEvent::SetMaterial(AudMaterialPtr material)
{
    // The duration always follows the new audio, and any wave source is dropped. Volume, anchor,
    // hot spot and envelopes are not touched.
    m_audio = std::move(material);
    m_wave.reset();
    // The offset counts only into m_wave; reads of m_audio do not add it.
    m_offset = 0;
    m_duration = m_audio ? m_audio->GetFrames() : 0;
}

AudMaterialPtr CAudEvent::EditableMaterial(int channels) const
{
    if (m_audio)
        return m_audio;
    // A wave source has no segments to edit, so InsertSilence and Paste fail on the null they get
    // here.
    if (m_wave)
        return nullptr;
    // One segment without a file stands for the silence; rate 0 means that no rate is set yet,
    // which Paste checks for.
    return std::make_shared<const CAudMaterial>(channels, 0, std::vector<SAudSegment>{{nullptr, -1, 0, m_duration}});
}

bool CAudEvent::Delete(int64_t first, int64_t end)
{
    if (first < 0 || end > m_duration || end < first)
        return false;
    if (first == end)
        return true;
    // Cut gives a new material, so clones that share the old one keep their audio.
    if (m_audio) {
        AudMaterialPtr cut = m_audio->Cut(first, end);
        if (!cut)
            return false;
        SetMaterial(std::move(cut));
        return true;
    }
    // Only the window on the material moves: deleting [0, 200) of 1000 samples leaves offset 200
    // and duration 800, and sample 0 is then read from wave sample 200.
    if (first == 0) {
        m_offset += end;
        m_duration -= end;
        return true;
    }
    if (end == m_duration) {
        m_duration = first;
        return true;
    }
    // Silence is the same everywhere, so a piece from its middle just shortens it. A wave source
    // cannot lose one, as offset and duration describe a single unbroken stretch.
    if (!m_wave) {
        m_duration -= end - first;
        return true;
    }
    return false;
}

void CAudEvent::DeleteAll()
{
    SetMaterial(nullptr);
}

bool CAudEvent::InsertSilence(int64_t at, int64_t count)
{
    if (at < 0 || at > m_duration || count < 0)
        return false;
    // Pure silence needs no material, only a greater length.
    if (!m_audio && !m_wave) {
        m_duration += count;
        return true;
    }
    AudMaterialPtr base = EditableMaterial(GetChannels());
    AudMaterialPtr made = base ? base->InsertSilence(at, count) : nullptr;
    if (!made)
        return false;
    SetMaterial(std::move(made));
    return true;
}

bool CAudEvent::Paste(int64_t at, const CAudEvent* source)
{
    if (!source || at < 0 || at > m_duration)
        return false;
    // The source is asked first: if it is silent it takes this clip's channel count, and if this
    // clip is silent it takes the source's below.
    AudMaterialPtr other = source->EditableMaterial(GetChannels());
    if (!other)
        return false;
    AudMaterialPtr base = EditableMaterial(other->GetChannels());
    if (!base)
        return false;
    // Silence alone takes on the other's channels; audio at two rates cannot be one clip.
    if (base->GetFormat() == 0 && base->GetChannels() != other->GetChannels())
        base = std::make_shared<const CAudMaterial>(other->GetChannels(), other->GetRate(), base->GetSegments());
    // A rate of 0 on either side fits any other; the clip itself is unchanged until SetMaterial at
    // the end.
    if (base->GetRate() && other->GetRate() && base->GetRate() != other->GetRate())
        return false;
    AudMaterialPtr made = base->Insert(at, *other);
    if (!made)
        return false;
    // Audio pasted into silence without a rate brings its own rate along.
    if (!made->GetRate() && other->GetRate())
        made = std::make_shared<const CAudMaterial>(made->GetChannels(), other->GetRate(), made->GetSegments());
    SetMaterial(std::move(made));
    return true;
}

bool CAudEvent::GetWaveData(int64_t first, int64_t count, double* out) const
{
    if (first < 0 || count < 0 || first + count > m_duration || !out)
        return false;
    if (m_audio)
        return m_audio->Read(first, count, out);
    if (m_wave) {
        std::vector<int32_t> longs(static_cast<size_t>(count));
        // The wave's last index is inclusive, hence the - 1; a count of 0 would put it before the
        // first, so the read is skipped.
        if (count && !m_wave->Read(first + m_offset, first + m_offset + count - 1, longs.data()))
            return false;
        // Dividing by 2^31 maps the lowest 32-bit value to -1.0 and the highest to just under 1.0.
        for (int64_t i = 0; i < count; ++i)
            out[i] = longs[static_cast<size_t>(i)] / 2147483648.0;
        return true;
    }
    std::fill(out, out + count, 0.0);
    return true;
}

bool CAudEvent::GetWaveDataLong(int64_t first, int64_t last, int32_t* buffer) const
{
    // Here last is itself read, so it must be below the duration, and an empty clip fails for
    // every range.
    if (!buffer || first < 0 || last < first || last >= m_duration)
        return false;
    if (m_wave)
        return m_wave->Read(first + m_offset, last + m_offset, buffer);
    if (!m_audio)
        return false;
    const int channels = m_audio->GetChannels();
    constexpr int64_t kBlock = 16384;
    std::vector<double> frames;
    // Blocks keep the buffer small for long ranges: samples 0 to 20000 are read as 16384 and then
    // 3617 frames.
    for (int64_t a = first; a <= last; a += kBlock) {
        const int64_t n = std::min(kBlock, last - a + 1);
        frames.resize(static_cast<size_t>(n * channels));
        m_audio->Read(a, n, frames.data());
        for (int64_t f = 0; f < n; ++f) {
            double sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += frames[static_cast<size_t>(f * channels + c)];
            // A mean of 0.5 becomes 1073741824. Full scale 1.0 gives 2147483648, one more than 32
            // bits hold, so the clamp must come before the cast.
            const double v = std::nearbyint(sum / channels * 2147483648.0);
            buffer[a - first + f] = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        }
    }
    return true;
}
