/*
 * Moves the selected events of each track into one new clip for that track. Apply unlinks the
 * clips, moves the events and then destroys emptied clips, in that order, with m_pass telling
 * OnStream which stream walk is running. OnEvent creates a track's clip at its first event and
 * keeps it in m_made, from which Apply sorts and selects the results. Prepare has to run first,
 * since the selection it stores is the key for finding the clone.
 */
#include "editing/CmdCreateClips.h"

#include "editing/DuperSwapper.h"
#include "editing/SplitAudioEvent.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

bool CCmdCreateClips::Prepare(CSelection* selection, CDuperSwapper* /*swapper*/)
{
    m_selection = selection;
    return true;
}

bool CCmdCreateClips::Apply(CSelection* working)
{
    // Clips of an earlier run must not be found again by track number.
    m_made.RemoveAll();
    m_sampleFrom = working->GetSampleFrom();
    m_sampleThru = working->GetSampleThru();
    // Unlinked first: moving events out of shared storage would empty the siblings too.
    m_pass = 0;
    if (!working->ForEachStream(this, true))
        return false;
    if (!working->ForEachEvent(this, true))
        return false;
    m_pass = 1;
    if (!working->ForEachStream(this, true))
        return false;
    // Without a swapper, or with a selection of another type, the pointer is null and the loop
    // passes over it.
    auto* clone = GetSwapper() ? dynamic_cast<CTrkEvtSelection*>(GetSwapper()->GetClone(m_selection)) : nullptr;
    auto* tes = dynamic_cast<CTrkEvtSelection*>(working);
    for (CTrkEvtSelection* s : {tes, clone}) {
        if (!s)
            continue;
        // The old selection is cleared first, so just the new clips end up selected.
        s->SelectNone();
        for (int i = 0; i < m_made.GetCount(); ++i) {
            CStream* clip = m_made.GetValueAt(i);
            clip->Sort();
            s->SelectStream(clip);
        }
    }
    return true;
}

int CCmdCreateClips::OnStream(CSelection* /*selection*/, CStream* clip)
{
    if (m_pass == 0)
        return clip->Unlink() ? walkNext : walkStop;
    // Only the count is tested, so a visited clip that was empty beforehand goes too. The copy is
    // dropped while the clip still exists.
    if (clip->GetEventCount() == 0) {
        DropStreamCopy(clip);
        CStream::Destroy(clip);
        return walkRemoved;
    }
    return walkNext;
}

int CCmdCreateClips::OnEvent(CSelection* /*selection*/, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    // An audio event gives only its part inside the range; the pieces outside stay behind, the
    // later one appended at the end of the old clip.
    int piece = index;
    if (event.GetType() == CEvent::Audio) {
        // With an event from 0 to 1000 and a range of 300 to 600, this cut leaves 0 to 300 at
        // index and appends 300 to 1000. The second cut shortens that part to 300 to 600 and
        // appends the rest, so the event is read again.
        const ESplitAudio head = SplitAudioEvent(clip, index, m_sampleFrom);
        if (head == splitAudioFailed)
            return walkStop;
        if (head == splitAudioDone)
            piece = clip->GetEventCount() - 1;
        if (SplitAudioEvent(clip, piece, m_sampleThru) == splitAudioFailed || !clip->GetEvent(event, piece))
            return walkStop;
    }
    CTrack* track = clip->GetTrack();
    CStream* made = nullptr;
    // The key is the track number, so events from several clips of one track meet in the same new
    // clip.
    if (!m_made.Lookup(track->GetNumber(), made)) {
        made = CStream::Create(track, 16, true);
        if (!made)
            return walkStop;
        NoteStreamInserted(made);
        m_made.SetAt(track->GetNumber(), made);
    }
    // The event is deleted only after the new clip has taken it.
    if (!made->AppendEvent(event) || !clip->DeleteEvents(piece, 1))
        return walkStop;
    // If the piece sat at index, the next event has moved there. Otherwise index still holds the
    // part before the range and the walk goes on past it.
    return piece == index ? walkRemoved : walkNext;
}
