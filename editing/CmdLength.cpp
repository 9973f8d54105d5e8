/*
 * Scales the times and lengths of the selected events by m_percent around the selection's start.
 * Apply stores that start in m_from and walks the events first, then the clips; OnEvent and
 * OnStream both scale positions through Scaled. Sorting is left to OnStream, after the event walk
 * has finished with its indices.
 */
#include "editing/CmdLength.h"
#include "props/ScriptArgument.h"

#include <algorithm>

#include "editing/CommandDialogs.h"
#include "editing/OptionArguments.h"
#include "editing/StretchAudioEvent.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

bool CCmdLength::Execute(CSelection* selection)
{
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    // Stretching is switched off whatever the dialog left in the property; only a script's fourth
    // argument can switch it on.
    m_stretchAudio.m_value = 0;
    return Do(selection);
}

bool CCmdLength::GetKspArguments(std::vector<std::string>& args)
{
    return ScriptArguments({&m_percent, &m_startTimes, &m_durations, &m_stretchAudio}, args);
}

bool CCmdLength::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    m_stretchAudio.m_value = 0;
    return BindOptionArguments(args, {&m_percent, &m_startTimes, &m_durations, &m_stretchAudio}, {3, 4}, nullptr,
                               error);
}

int64_t CCmdLength::Scaled(int64_t time) const
{
    // 64-bit, truncating toward zero; the event's store clamps to the 24-bit time range.
    return m_from + (time - m_from) * m_percent.m_value / 100;
}

bool CCmdLength::Apply(CSelection* working)
{
    // The batch spans both walks, and is active only if lengths change and stretching is on.
    CAudioStretchBatch batch(working, m_durations.m_value && m_stretchAudio.m_value);
    m_from = working->GetFrom();
    return working->ForEachEvent(this, false) && working->ForEachStream(this, true);
}

int CCmdLength::OnEvent(CSelection* selection, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    const bool startTimes = m_startTimes.m_value != 0, durations = m_durations.m_value != 0;
    if (event.GetType() == CEvent::Audio) {
        // Audio lengths change by stretching; without a stretch the start follows only when
        // lengths are left alone.
        if (durations && m_stretchAudio.m_value) {
            if (!StretchAudioEventTo(clip, index, selection, m_percent.m_value * 0.01, event))
                return walkStop;
            if (!startTimes)
                return walkNext;
        } else if (!startTimes || durations) {
            return walkNext;
        }
        event.SetTime(Scaled(event.GetTime()));
        return clip->SetEvent(index, event) ? walkNext : walkStop;
    }
    if (startTimes)
        event.SetTime(Scaled(event.GetTime()));
    if (durations && event.GetType() == CEvent::Note) {
        // Rounded to nearest, as the system's MulDiv.
        int64_t length = (static_cast<int64_t>(event.GetDuration()) * m_percent.m_value + 50) / 100;
        event.SetDuration(std::min<int64_t>(length, CEvent::MaxDuration));
    }
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}

int CCmdLength::OnStream(CSelection* selection, CStream* clip)
{
    clip->Sort();
    auto* trackSelection = dynamic_cast<CTrkEvtSelection*>(selection);
    // The clip's own start is scaled only for a linked clip that is selected whole, and is clamped
    // because Scaled itself sets no bounds.
    if (m_startTimes.m_value && clip->HasLinkedClips() && trackSelection &&
        trackSelection->IsWholeStreamSelected(clip, true))
        clip->SetStartTime(std::clamp<int64_t>(Scaled(clip->GetStartTime()), 0, CEvent::MaxTime));
    return walkNext;
}
