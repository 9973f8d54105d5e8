/*
 * Wipes or slides events in clip copies during Prepare and tidies the clips in Apply. The walk in
 * Prepare runs over the song's clips, whose indices stay fixed, while each edit goes to the copy
 * found through the swapper. With both slide amounts zero the events are deleted, otherwise they
 * are moved. In a wipe m_removed links source indices to copy indices, which holds only while a
 * clip's events arrive in ascending order.
 */
#include "editing/CmdSlideOrWipe.h"

#include "editing/DuperSwapper.h"
#include "editing/Selection.h"
#include "editing/SplitAudioEvent.h"
#include "song/Seq.h"
#include "song/Event.h"
#include "song/Stream.h"

bool CCmdSlideOrWipe::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    m_sampleFrom = selection->GetSampleFrom();
    m_sampleThru = selection->GetSampleThru();
    m_swapper = swapper;
    m_sourceClip = nullptr;
    m_removed = 0;
    m_lastIndex = -1;
    // The walk reads the song's clips and changes only their copies.
    return selection->ForEachEvent(this, false);
}

int CCmdSlideOrWipe::OnEvent(CSelection* /*selection*/, CStream* clip, int index)
{
    // The copy must already be registered with the swapper; a clip without one stops the walk.
    CStream* copy = nullptr;
    if (!m_swapper->GetStreamCopies().Lookup(clip, copy) || !copy)
        return walkStop;
    // The counters belong to one clip, so a new clip resets them. Its copy is unlinked first, so
    // that the edits do not reach the clips linked to it.
    if (clip != m_sourceClip) {
        m_sourceClip = clip;
        if (copy->HasLinkedClips() && !copy->Unlink())
            return walkStop;
        m_removed = 0;
        m_lastIndex = -1;
    } else if (index < m_lastIndex) {
        // A lower index means the walk has come back to a clip already handled, so the clip is
        // skipped rather than edited twice.
        return walkSkipClip;
    }
    m_lastIndex = index;
    CEvent event;
    clip->GetEvent(event, index);
    bool audio = event.GetType() == CEvent::Audio;
    if (audio && m_splitAudio)
        return SplitAudio(copy, index);
    if (audio) {
        // Audio goes by its start sample; one that starts outside the range stays.
        int64_t start = 0;
        clip->GetEventSamples(index, &start, nullptr);
        if (start < m_sampleFrom || start > m_sampleThru)
            return walkNext;
        if (m_slideSamples != 0 || m_slideTicks != 0)
            return MoveAudio(copy, index) ? walkNext : walkStop;
    }
    // A slide removes nothing, so the source index is also the index in the copy.
    if (m_slideSamples != 0 || m_slideTicks != 0) {
        event.SetTime(static_cast<int64_t>(event.GetTime()) + m_slideTicks);
        if (!copy->SetEvent(index, event))
            return walkStop;
        return walkNext;
    }
    // Each removal moves the later events down by one: once source events 2 and 3 are gone, source
    // event 5 is at index 3 of the copy.
    int at = index - m_removed;
    if (at == 0)
        copy->Sort();
    if (!copy->DeleteEvents(at, 1))
        return walkStop;
    ++m_removed;
    return walkNext;
}

bool CCmdSlideOrWipe::MoveAudio(CStream* copy, int index)
{
    CEvent event;
    if (!copy->GetEvent(event, index))
        return false;
    const CSeq* song = copy->GetSeq();
    event.SetStartSample(song, event.GetStartSample(song) + m_slideSamples, true);
    return copy->SetEvent(index, event);
}

int CCmdSlideOrWipe::SplitAudio(CStream* copy, int index)
{
    // Pieces split off go to the end of the copy, after every index the walk still visits.
    if (m_slideSamples != 0 || m_slideTicks != 0) {
        // Only the piece from the start on moves.
        int piece = index;
        const ESplitAudio split = SplitAudioEvent(copy, index, m_sampleFrom);
        if (split == splitAudioFailed)
            return walkStop;
        if (split == splitAudioDone)
            piece = copy->GetEventCount() - 1;
        return MoveAudio(copy, piece) ? walkNext : walkStop;
    }
    const int at = index - m_removed;
    int piece = at;
    // An event over samples 0 to 1000 with the range 300 to 600 is cut at 300, the new piece is
    // cut at 600, and the piece from 300 to 600 is deleted. An event that is not cut at the range
    // start is itself the piece to delete.
    const ESplitAudio head = SplitAudioEvent(copy, at, m_sampleFrom);
    if (head == splitAudioFailed)
        return walkStop;
    if (head == splitAudioDone)
        piece = copy->GetEventCount() - 1;
    if (SplitAudioEvent(copy, piece, m_sampleThru) == splitAudioFailed)
        return walkStop;
    if (!copy->DeleteEvents(piece, 1))
        return walkStop;
    // The piece before the range stays at its index: only a whole event's removal shifts the rest.
    if (piece == at)
        ++m_removed;
    return walkNext;
}

bool CCmdSlideOrWipe::Apply(CSelection* working)
{
    return working->ForEachStream(this, false);
}

int CCmdSlideOrWipe::OnStream(CSelection* /*selection*/, CStream* clip)
{
    if (clip->GetEventCount() > 0) {
        clip->Sort();
        return walkNext;
    }
    // The swapper's entry goes first, while the pointer is still valid; walkRemoved then tells the
    // walk that the clip is gone.
    DropStreamCopy(clip);
    CStream::Destroy(clip);
    return walkRemoved;
}
