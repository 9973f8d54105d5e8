/*
 * Runs the steps that the audio commands share. Prepare notes the sample range and rate; Apply
 * then walks the clips to separate their storage, walks the events to collect their audio in an
 * engine track, and passes that track to the derived class through ApplyToTrack. The storage walk
 * must come first, or the effect could reach audio shared with other clips.
 */
#include "editing/CmdAud.h"

#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

bool CCmdAudBase::Execute(CSelection* selection) { return Do(selection); }

bool CCmdAudBase::Prepare(CSelection* selection, CDuperSwapper*)
{
    m_fromSample = selection->GetSampleFrom();
    m_thruSample = selection->GetSampleThru();
    m_sampleRate = selection->GetSong() ? selection->GetSong()->GetSampleRate() : 0;
    return true;
}

bool CCmdAud::Apply(CSelection* working)
{
    // Every copied clip its own storage, so each of its audio events owns its engine clip.
    if (!working->ForEachStream(this, false))
        return false;
    CAudTrack track;
    m_track = &track;
    const bool walked = working->ForEachEvent(this, false);
    bool ok = walked;
    if (walked && track.GetLength() > 0)
        ok = ApplyToTrack(working);
    else if (walked)
        NoteNothingChanged();
    // The track is a local of this call, so the pointer must not outlive it.
    m_track = nullptr;
    return ok;
}

void SeparateClipStorage(CStream* clip)
{
    if (clip->GetEventCount() == 0) {
        clip->Sort();
    } else {
        CEvent e;
        if (clip->GetEvent(e, 0))
            clip->SetEvent(0, e);
    }
}

int CCmdAud::OnStream(CSelection*, CStream* clip)
{
    SeparateClipStorage(clip);
    return walkNext;
}

int CCmdAud::OnEvent(CSelection*, CStream* clip, int index)
{
    int64_t start = 0;
    const CEvent* e = clip->GetEventSamples(index, &start, nullptr);
    // An entry is positioned by its anchor, not its first sample: start 1000, hot spot 200 and
    // anchor point 0 give 1200.
    if (e && e->GetAudEvent() && m_track)
        m_track->Add(start + e->GetAudEvent()->GetHotSpot() + e->GetAudEvent()->GetAnchorPoint(), e->GetAudEvent());
    return walkNext;
}
