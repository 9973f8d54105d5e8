#include "editing/CmdSlideOrWipe.h"

#include "editing/DuperSwapper.h"
#include "editing/Selection.h"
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
    CStream* copy = nullptr;
    if (!m_swapper->GetStreamCopies().Lookup(clip, copy) || !copy)
        return walkStop;
    if (clip != m_sourceClip) {
        m_sourceClip = clip;
        if (copy->HasLinkedClips() && !copy->Unlink())
            return walkStop;
        m_removed = 0;
        m_lastIndex = -1;
    } else if (index < m_lastIndex) {
        return walkSkipClip;
    }
    m_lastIndex = index;
    CEvent event;
    clip->GetEvent(event, index);
    bool audio = event.GetType() == CEvent::Audio;
    if (audio) {
        // Audio goes by its start sample; one that starts outside the range stays.
        int64_t start = 0;
        clip->GetEventSamples(index, &start, nullptr);
        if (start < m_sampleFrom || start > m_sampleThru)
            return walkNext;
    }
    if (m_slideSamples != 0 || m_slideTicks != 0) {
        event.SetTime(static_cast<int64_t>(event.GetTime()) + m_slideTicks);
        if (!copy->SetEvent(index, event))
            return walkStop;
        return walkNext;
    }
    int at = index - m_removed;
    if (at == 0)
        copy->Sort();
    if (!copy->DeleteEvents(at, 1))
        return walkStop;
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
    DropStreamCopy(clip);
    CStream::Destroy(clip);
    return walkRemoved;
}
