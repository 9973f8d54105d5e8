/*
 * Reverses the selection in time by reflecting each event about the middle of the range, then
 * sorts the clips, since reflection turns their order around.
 */
#include "editing/CmdRetrograde.h"

#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

bool CCmdRetrograde::Apply(CSelection* working)
{
    m_from = working->GetFrom();
    m_end = working->GetSong()->SamplesToTicks(working->GetSampleThru());
    return working->ForEachEvent(this, false) && working->ForEachStream(this, true);
}

int CCmdRetrograde::OnEvent(CSelection* selection, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    // With a range of 960 to 2880, an event at 960 lasting 240 moves to 3840 - 1200 = 2640 and
    // ends at 2880.
    const int64_t start = event.GetTime();
    // The end lands where the mirrored start was; before tick 0 it is held at 0.
    event.SetTime(m_from + m_end - (start + event.GetDurationTicks(selection->GetSong())));
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}

int CCmdRetrograde::OnStream(CSelection*, CStream* clip)
{
    clip->Sort();
    return walkNext;
}
