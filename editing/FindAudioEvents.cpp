/*
 * Walks the events of a selection and counts the audio events that overlap its sample range. The
 * walker's return values steer the walk, and the count it gathers decides the answer.
 */
#include "editing/FindAudioEvents.h"

#include "editing/Selection.h"
#include "editing/SelectionCallbacks.h"
#include "song/Event.h"
#include "song/Stream.h"

namespace {

class CAudEventSniffer : public IForEachEvent {
public:
    CAudEventSniffer(bool countAll, int64_t from, int64_t thru) : m_countAll(countAll), m_from(from), m_thru(thru) {}

    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        // Once one event is enough, each further clip is skipped at the first event offered from
        // it.
        if ((!m_countAll && m_count > 0) || clip->GetAudioEventCount() == 0)
            return walkSkipClip;
        int64_t start = 0, end = 0;
        const CEvent* e = clip->GetEventSamples(index, &start, &end);
        // Both ends are exclusive: for a range of 1000 to 2000, an event from 500 to 1000 is
        // passed over and one from 500 to 1001 counts.
        if (!e || !e->GetAudEvent() || start >= m_thru || m_from >= end)
            return walkNext;
        ++m_count;
        return m_countAll ? walkNext : walkSkipClip;
    }
    int GetCount() const { return m_count; }

private:
    bool m_countAll;
    int64_t m_from, m_thru;
    int m_count = 0;
};

} // namespace

bool FindAudioEvents(CSelection* selection, int* count)
{
    // Without a selection the caller's count is left unwritten.
    if (!selection)
        return false;
    CAudEventSniffer sniffer(count != nullptr, selection->GetSampleFrom(), selection->GetSampleThru());
    const bool walked = selection->ForEachEvent(&sniffer, false);
    if (count)
        *count = sniffer.GetCount();
    return walked && sniffer.GetCount() > 0;
}
