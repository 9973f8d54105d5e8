/*
 * Makes a range of time end at a new tick, either by rewriting the events' times and lengths or by
 * scaling the tempos inside the range. Apply first turns the range and the new end into a start
 * and two spans, and the ratio of those spans drives both ways. Scaling the events takes a pass
 * that rewrites each one in place, then a pass that sorts the clips. Scaling the tempos leaves
 * event ticks alone and may stretch the audio from the old map's timing to the new one's.
 */
#include "editing/CmdFitToTime.h"
#include "props/ScriptArgument.h"

#include <algorithm>

#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditMessages.h"
#include "editing/OptionArguments.h"
#include "editing/StretchAudioEvent.h"
#include "editing/StretchAudioToTempo.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"

namespace {

constexpr int kFitToTimeOutOfMemory = 17146;

} // namespace

bool CCmdFitToTime::Execute(CSelection* selection)
{
    m_newThru.m_value = selection->GetThru();
    return RunCommandDialog(kCommandId, *this, selection) && Do(selection);
}

bool CCmdFitToTime::GetKspArguments(std::vector<std::string>& args)
{
    return ScriptArguments({&m_newThru, &m_eventTimes, &m_stretchAudio}, args);
}

bool CCmdFitToTime::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    // The third argument is optional, so it is cleared first; a two-argument call would otherwise
    // inherit the setting of an earlier run.
    m_stretchAudio.m_value = 0;
    return BindOptionArguments(args, {&m_newThru, &m_eventTimes, &m_stretchAudio}, {2, 3}, nullptr, error);
}

bool CCmdFitToTime::Prepare(CSelection*, CDuperSwapper* swapper)
{
    // Scaling event times leaves the tempo map alone, so no copy of it is needed. The other way
    // always changes the map, and the audio only when stretching is on.
    if (m_eventTimes.m_value)
        return true;
    if (m_stretchAudio.m_value && !swapper->DupAudioStreams())
        return false;
    return swapper->DupTempoMap();
}

bool CCmdFitToTime::Apply(CSelection* working)
{
    const int32_t thru = working->GetThru();
    m_from = working->GetFrom();
    m_oldSpan = thru - m_from;
    m_newSpan = static_cast<int64_t>(m_newThru.m_value) - m_from;
    // Each span is a divisor in one of the two ways, so neither may be zero.
    if (m_oldSpan <= 0 || m_newSpan <= 0) {
        EditWarning(kInvalidValue);
        return false;
    }
    if (thru == m_newThru.m_value)
        return true;
    if (m_eventTimes.m_value) {
        CAudioStretchBatch batch(working, m_stretchAudio.m_value);
        // Sorting waits for a second walk because OnEvent writes by index, and the indexes must
        // hold until the last event is written.
        return working->ForEachEvent(this, false) && working->ForEachStream(this, true);
    }
    CSeq* song = working->GetSong();
    if (!m_stretchAudio.m_value)
        return FitTempoMap(song);
    // The audio is stretched from the old map's timing to the new one's.
    CTempoMap* old = song->GetTempoMap()->Clone(song);
    if (!old) {
        EditWarning(kFitToTimeOutOfMemory);
        return false;
    }
    const bool ok = FitTempoMap(song) && StretchAudioToTempoHook(*old, *song->GetTempoMap(), song);
    CTempoMap::Destroy(old);
    return ok;
}

bool CCmdFitToTime::FitTempoMap(CSeq* song)
{
    CTempoMap* map = song->GetTempoMap();
    const int from = static_cast<int>(m_from), thru = static_cast<int>(m_from + m_oldSpan);
    // Tempo goes by the inverse ratio, since the ticks stay put: with an old span of 1920 and a
    // new one of 960, a tempo of 12000 becomes 24000 and the range plays in half the time.
    auto scaled = [&](int tempo) { return static_cast<int64_t>(tempo) * m_oldSpan / m_newSpan; };
    // Every tempo is checked before the first change, so a value out of range leaves the map as it
    // was.
    for (int i = map->IndexAtTick(from); i < map->GetCount() && map->GetEntry(i).tick <= thru; ++i) {
        const int64_t tempo = scaled(map->GetEntry(i).tempo);
        if (tempo < kMinTempo || tempo > kMaxTempo) {
            EditWarning(kTempoOutOfRange);
            return false;
        }
    }
    // Read before the scaling, because this unscaled tempo has to be put back after the range.
    const int tempoAtThru = map->GetEntry(map->IndexAtTick(thru)).tempo;
    TempoEntry entry;
    bool ok = true;
    // Repeating the tempo in force at the start gives the range an entry of its own; otherwise the
    // scaling would also change the time before it.
    if (from > 0) {
        entry.tick = from;
        entry.tempo = map->GetEntry(map->IndexAtTick(from)).tempo;
        ok = map->InsertEntry(entry);
    }
    if (ok && map->GetEntry(map->IndexAtTick(thru + 1)).tick != thru + 1) {
        // The old tempo resumes after the range.
        entry.tick = thru + 1;
        entry.tempo = tempoAtThru;
        ok = map->InsertEntry(entry);
    }
    if (!ok) {
        EditWarning(kFitToTimeOutOfMemory);
        return false;
    }
    for (int i = map->IndexAtTick(from); i < map->GetCount() && map->GetEntry(i).tick <= thru; ++i) {
        entry = map->GetEntry(i);
        entry.tempo = static_cast<int>(scaled(entry.tempo));
        map->SetEntry(i, entry, false);
    }
    map->Recalc(0);
    return true;
}

int CCmdFitToTime::OnEvent(CSelection* selection, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    if (event.GetType() == CEvent::Audio && m_stretchAudio.m_value) {
        if (!StretchAudioEventTo(clip, index, selection, static_cast<double>(m_newSpan) / m_oldSpan, event))
            return walkStop;
    }
    // With a start of 960, an old span of 1920 and a new one of 960, an event at 1920 moves to 960
    // + 960 * 960 / 1920 = 1440.
    event.SetTime(m_from + (event.GetTime() - m_from) * m_newSpan / m_oldSpan);
    if (event.GetType() == CEvent::Note || event.GetType() == CEvent::Hairpin)
        event.SetDuration(std::min<int64_t>(static_cast<int64_t>(event.GetDuration()) * m_newSpan / m_oldSpan,
                                            CEvent::MaxDuration));
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}

int CCmdFitToTime::OnStream(CSelection*, CStream* clip)
{
    clip->Sort();
    return walkNext;
}
