/*
 * Keeps a clip's selection as half-open ranges of event indexes and moves them along as the clip
 * reports insertions, deletions and exchanges. The object is registered with its clip from
 * construction to destruction, and a missed notification would leave the indexes on other events.
 * The time and sample selectors all end in SelectRange, which replaces the whole set.
 */
#include "editing/EvtSel.h"

#include "song/Seq.h"

CEvtSel::CEvtSel(CStream* clip) : m_clip(clip)
{
    if (m_clip)
        m_clip->AdviseEvents(this);
}

CEvtSel::~CEvtSel()
{
    if (m_clip)
        m_clip->UnadviseEvents(this);
}

int CEvtSel::CountSelected() const
{
    int n = 0;
    for (int i = 0; i < m_selected.GetCount(); ++i)
        n += static_cast<int>(m_selected.GetRange(i).high - m_selected.GetRange(i).low);
    return n;
}

// An empty clip does not count as fully selected. The test expects a full selection to be held as
// one range, from 0 to the event count.
bool CEvtSel::IsAllSelected() const
{
    int count = m_clip->GetEventCount();
    return count > 0 && m_selected.GetCount() == 1 && m_selected.GetRange(0).low == 0 &&
           m_selected.GetRange(0).high == count;
}

bool CEvtSel::GetFirstLast(int& first, int& last) const
{
    if (m_selected.GetCount() == 0)
        return false;
    first = static_cast<int>(m_selected.GetRange(0).low);
    last = static_cast<int>(m_selected.GetRange(m_selected.GetCount() - 1).high - 1);
    return true;
}

void CEvtSel::OnEventsInserted(CStream* clip, int index, int count)
{
    if (clip != m_clip || count == 0)
        return;
    // A negative count is handled as a deletion. DeleteSpace is given negative counts, which is
    // why OnEventsDeleted negates its own.
    if (count > 0)
        m_selected.InsertSpace(index, count);
    else
        m_selected.DeleteSpace(index, count);
}

void CEvtSel::OnEventsDeleted(CStream* clip, int index, int count)
{
    if (clip != m_clip || count <= 0)
        return;
    m_selected.DeleteSpace(index, -count);
}

void CEvtSel::OnEventsSwapped(CStream* clip, int a, int b)
{
    if (clip != m_clip)
        return;
    bool selA = m_selected.Contains(a), selB = m_selected.Contains(b);
    // If both or neither are selected, the exchange leaves the set as it is; otherwise the
    // selected state moves to the other index.
    if (selA == selB)
        return;
    m_selected.RemoveRange(selA ? a : b, (selA ? a : b) + 1);
    m_selected.AddRange(selA ? b : a, (selA ? b : a) + 1);
}

// The copy registers itself with the same clip through the constructor, and the caller owns it.
// Null means the set could not be copied.
CEvtSel* CEvtSel::Clone() const
{
    auto* copy = new CEvtSel(m_clip);
    if (!copy->CopySet(m_selected)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CEvtSel::SelectRange(int32_t from, int32_t thru, int64_t sampleFrom, int64_t sampleThru)
{
    Clear();
    int first = m_clip->FindTime(from);
    int end = m_clip->FindTimeAfter(thru);
    if (first < end)
        m_selected.AddRange(first, end);
    if (m_clip->GetAudioEventCount() > 0) {
        // An audio event that starts before from may still sound inside the range, so the scan
        // begins at 0 and compares samples. One that ends exactly at sampleFrom is left out.
        for (int i = 0; i < end; ++i) {
            int64_t s, e;
            const CEvent* event = m_clip->GetEventSamples(i, &s, &e);
            if (event && event->GetType() == CEvent::Audio && e > sampleFrom && s < sampleThru)
                m_selected.AddRange(i, i + 1);
        }
    }
}

void CEvtSel::SelectTimeRange(int32_t from, int32_t thru)
{
    CSeq* song = m_clip->GetSeq();
    // Thru is inclusive in ticks but the sample end is exclusive, hence one tick more; widening
    // first avoids overflow at the largest tick.
    SelectRange(from, thru, song->TicksToSamples(from), song->TicksToSamples(static_cast<int64_t>(thru) + 1));
}

void CEvtSel::SelectSampleRange(int64_t sampleFrom, int64_t sampleThru)
{
    CSeq* song = m_clip->GetSeq();
    int32_t from = song->SamplesToTicks(sampleFrom);
    int32_t thru = song->SamplesToTicks(sampleThru);
    // This turns the exclusive end into an inclusive tick: samples that span ticks 0 to 1920
    // select 0 to 1919. A range within one tick keeps that tick.
    if (thru != from && thru > 0)
        --thru;
    SelectRange(from, thru, sampleFrom, sampleThru);
}

void CEvtSel::OnStreamReplaced(CStream* clip, CStream* newClip)
{
    if (clip != m_clip)
        return;
    m_clip->UnadviseEvents(this);
    m_clip = newClip;
    if (m_clip)
        m_clip->AdviseEvents(this);
}

void CEvtSel::SwapSelections(CEvtSel* other, CStream* clip)
{
    if (!other || (m_clip != clip && other->m_clip != clip))
        return;
    CRangeSet keep;
    keep.Copy(m_selected);
    m_selected.Copy(other->m_selected);
    other->m_selected.Copy(keep);
}

bool CEvtSel::IsTimeRange(int32_t from, int32_t thru) const
{
    if (m_selected.GetCount() != 1)
        return false;
    auto inRange = [&](int index) {
        int32_t t;
        return m_clip->GetEventPtr(index, &t) && t >= from && t <= thru;
    };
    long low = m_selected.GetRange(0).low, high = m_selected.GetRange(0).high;
    // Only the neighbours of the single selected run are tested: if either lies within the times,
    // the selection is not the whole time range.
    if (low > 0 && inRange(static_cast<int>(low - 1)))
        return false;
    return !(high < m_clip->GetEventCount() && inRange(static_cast<int>(high)));
}

bool CEvtSel::GetSelectedEventRange(CStream* clip, int index, int unit, int64_t* start, int64_t* end) const
{
    if (clip != m_clip || !IsSelected(index))
        return false;
    int64_t s = 0, e = 0;
    if (unit == 1) {
        int32_t t;
        const CEvent* event = m_clip->GetEventPtr(index, &t);
        if (!event)
            return false;
        s = t;
        e = t + event->GetDuration();
    } else if (!m_clip->GetEventSamples(index, &s, &e)) {
        return false;
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
    return true;
}
