/*
 * Moves event times, and on request lengths, onto a grid laid out by the song's meter, in two
 * walks over the selection. Prepare stores the song; Apply copies the shared options and walks the
 * events, where OnEvent rewrites each one in place, then walks the clips, where OnStream restores
 * time order. The script and preset methods work on the shared options record, not on that copy,
 * so what they set counts from the next Apply.
 */
#include "editing/CmdQuantize.h"
#include "props/ScriptArgument.h"
#include "editing/StretchAudioEvent.h"

#include <algorithm>
#include <cstring>

#include "editing/OptionBinding.h"
#include "editing/QuantizeOptions.h"
#include "editing/QuantizeTime.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"

namespace {

void AllOptions(CProperty* props[QuantizeOptions::kCount])
{
    for (int i = 0; i < QuantizeOptions::kCount; ++i)
        props[i] = GetQuantizeOptions().At(i);
}

} // namespace

bool CCmdQuantize::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    size_t n = args.size();
    if (n != 4 && n != 7 && n != 8 && n != 9) {
        error = "EditQuantize40: Wrong number of arguments";
        return false;
    }
    QuantizeOptions& o = GetQuantizeOptions();
    // The options after the first four are reset before binding, so a short script call doesn't
    // inherit what earlier use left in the shared record: four arguments run with swing 50, window
    // 100 and offset 0. A wrong count has already returned with the record unchanged.
    o.swing.m_value = 50;
    o.window.m_value = 100;
    o.offset.m_value = 0;
    o.onlyNotes.m_value = 1;
    o.stretchAudio.m_value = 0;
    CProperty* props[QuantizeOptions::kCount];
    AllOptions(props);
    return BindArgumentsInOrder(args, props, error);
}

bool CCmdQuantize::GetKspArguments(std::vector<std::string>& args)
{
    QuantizeOptions& o = GetQuantizeOptions();
    return ScriptArguments({&o.resolution, &o.strength, &o.startTimes, &o.durations, &o.swing, &o.window, &o.offset,
                            &o.onlyNotes, &o.stretchAudio},
                           args);
}

void CCmdQuantize::GetPresetClassId(uint8_t id[16])
{
    // {23E18F60-FCEC-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0x60, 0x8F, 0xE1, 0x23, 0xEC, 0xFC, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

// Uses the shared options as the go-between for reading the old slots and writing the variants; a
// failed read writes nothing.
bool CCmdQuantize::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    CProperty* props[QuantizeOptions::kCount];
    AllOptions(props);
    return ReadLegacyPresetSlots(old, size, props, QuantizeOptions::kCount)
           && WritePresetVariants(out, props, QuantizeOptions::kCount);
}

bool CCmdQuantize::Prepare(CSelection* selection, CDuperSwapper*)
{
    m_song = selection->GetSong();
    return true;
}

bool CCmdQuantize::Apply(CSelection* working)
{
    m_options = GetQuantizeOptions();
    // A grid cell below one tick has no grid: refuse rather than divide by it.
    if (!m_song || !m_song->GetMeterKeyMap() || m_options.resolution.m_value < 1)
        return false;
    CAudioStretchBatch batch(working, m_options.durations.m_value && m_options.stretchAudio.m_value);
    if (!working->ForEachEvent(this, false))
        return false;
    // Sorting waits for this second walk because OnEvent writes back by index, and reordering a
    // clip midway would move other events under those indices.
    working->ForEachStream(this, false);
    return true;
}

int CCmdQuantize::OnEvent(CSelection* selection, CStream* clip, int index)
{
    const QuantizeOptions& o = m_options;
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkNext;
    int type = event.GetType();
    if (o.onlyNotes.m_value && type != CEvent::Note && type != CEvent::Lyric && type != CEvent::Audio)
        return walkNext;
    // Audio events are quantized by their start, and stretched to their new length when asked.
    const bool stretch = type == CEvent::Audio && o.stretchAudio.m_value;
    // Types without a duration keep d0 at 0, which holds them out of the length step and its
    // division by d0.
    bool hasDuration = type == CEvent::Note || type == CEvent::Hairpin || stretch;
    const CMeterKeyMap& map = *m_song->GetMeterKeyMap();
    int64_t start = event.GetTime();
    int64_t d0 = hasDuration ? event.GetDurationTicks(m_song) : 0;
    auto grid = [&](int64_t t) {
        return QuantizeTime(map, t, o.resolution.m_value, o.strength.m_value, o.swing.m_value, o.window.m_value,
                            o.offset.m_value);
    };
    SQuantizeResult first = grid(start);
    if (o.startTimes.m_value)
        event.SetTime(first.time);
    if (o.durations.m_value && hasDuration && d0 > 0) {
        SQuantizeResult end = grid(start + d0);
        if (end.inside) {
            int64_t endTime = end.time;
            // The end may not fall before first.next, or a short note could collapse. If the grid
            // gives first.time 960, first.next 1080 and end.time 960, endTime becomes 1080, and
            // with start times moved the target length is 120 instead of 0.
            int64_t next = std::max<int64_t>(0, first.next);
            if (next >= endTime)
                endTime = next;
            int64_t length = Blend(d0, endTime - event.GetTime(), o.strength.m_value);
            length = std::clamp<int64_t>(length, 0, CEvent::MaxDuration);
            if (stretch) {
                // The stretched event keeps its quantized start.
                if (!StretchAudioEventTo(clip, index, selection, static_cast<double>(length) / d0, event))
                    return walkStop;
            } else {
                event.SetDuration(length);
            }
        }
    }
    clip->SetEvent(index, event);
    return walkNext;
}

int CCmdQuantize::OnStream(CSelection*, CStream* clip)
{
    clip->Sort();
    return walkNext;
}
