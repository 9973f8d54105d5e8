/*
 * Keeps what is selected in a song: an event set per clip in m_clips, track numbers in m_tracks,
 * and one time range held both in ticks and in samples. Whoever changes one form of the range
 * derives the other with SamplesFromTicks or TicksFromSamples. Selecting events or clips widens
 * the range and deselecting them narrows it through NarrowToSelected, while the track and range
 * methods go the other way and pick events by the range. Each entry in m_clips is paired with an
 * Advise on its clip, so entries are added and removed only through the methods that keep both in
 * step. The event filter is state of the whole file, shared by all selection objects.
 */
#include "editing/TrkEvtSelection.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "editing/EvtSel.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

bool g_filterActive = false;
// While this is null, every existing event passes the filter.
bool (*g_filterTest)(const CEvent&, int32_t, const CSeq*) = nullptr;

// Counts are read again at each step, so f may add entries to m_clips, but removing tracks or
// clips of the song inside f would make the walk skip some.
template <class F>
void ForEachClip(CSeq* song, F&& f)
{
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c)
            f(track, track->GetStreams().GetAt(c));
    }
}

bool IsAudioEvent(CStream* clip, int index)
{
    const CEvent* event = clip->GetEventPtr(index, nullptr);
    return event && event->GetType() == CEvent::Audio;
}

int32_t EventTime(CStream* clip, int index)
{
    int32_t t = 0;
    clip->GetEventPtr(index, &t);
    return t;
}

} // namespace

// Starts with a collapsed range at the song's current time, which SelectTrack takes as no range
// set.
CTrkEvtSelection::CTrkEvtSelection(CSeq* song, ISongDocument* owner) : CSelection(song, owner)
{
    m_from = m_thru = song->GetNow();
    SamplesFromTicks();
}

// Removes entries one by one instead of clearing the map, because each clip must also be unadvised
// or it would keep a pointer to this object.
CTrkEvtSelection::~CTrkEvtSelection()
{
    while (m_clips.GetCount() > 0)
        RemoveStreamSel(m_clips.GetKeyAt(m_clips.GetCount() - 1));
}

void CTrkEvtSelection::SetFilterTest(bool (*test)(const CEvent&, int32_t, const CSeq*))
{
    g_filterTest = test;
}

bool CTrkEvtSelection::PassesFilter(CStream* clip, int index) const
{
    int32_t t = 0;
    const CEvent* event = clip->GetEventPtr(index, &t);
    return event && (!g_filterTest || g_filterTest(*event, t, GetSong()));
}

// Independent of the test function: the active flag only stops NarrowToSelected and makes
// IsWholeStreamSelected answer false.
void CTrkEvtSelection::SetFilterActive(bool active)
{
    g_filterActive = active;
}

bool CTrkEvtSelection::IsFilterActive()
{
    return g_filterActive;
}

// --- ticks and samples --------------------------------------------------------------------

void CTrkEvtSelection::SamplesFromTicks()
{
    // A reversed range is collapsed onto its start, not swapped: 960..480 becomes 960..960.
    if (m_thru < m_from)
        m_thru = m_from;
    CSeq* song = GetSong();
    m_sampleFrom = song->TicksToSamples(m_from);
    // Thru is the last tick included; the sample range ends where the tick after it begins.
    m_sampleThru = m_from < m_thru ? song->TicksToSamples(static_cast<int64_t>(m_thru) + 1)
                                   : song->TicksToSamples(m_thru);
}

void CTrkEvtSelection::TicksFromSamples()
{
    if (m_sampleThru < m_sampleFrom)
        m_sampleThru = m_sampleFrom;
    CSeq* song = GetSong();
    m_from = song->SamplesToTicks(m_sampleFrom);
    m_thru = song->SamplesToTicks(m_sampleThru);
    // Undoes the extra tick of SamplesFromTicks: an end sample at tick 480 gives thru 479. The
    // second test keeps thru from dropping below from.
    if (m_thru > 0 && m_thru > m_from)
        --m_thru;
}

// Keeps the given samples exact, whereas ticks are derived and may round. Selected events are not
// touched.
void CTrkEvtSelection::SetSampleRange(int64_t from, int64_t thru)
{
    m_sampleFrom = from;
    m_sampleThru = thru;
    TicksFromSamples();
}

// Swaps only the range; events and tracks stay with their objects. Both forms are swapped as they
// are, since deriving one again could shift a sample edge that falls between ticks. Another kind
// of selection is left alone.
void CTrkEvtSelection::SwapRanges(CSelection* other)
{
    auto* o = dynamic_cast<CTrkEvtSelection*>(other);
    if (!o)
        return;
    std::swap(m_from, o->m_from);
    std::swap(m_thru, o->m_thru);
    std::swap(m_sampleFrom, o->m_sampleFrom);
    std::swap(m_sampleThru, o->m_sampleThru);
}

void CTrkEvtSelection::RescaleTimes(int oldTimebase, int newTimebase)
{
    if (oldTimebase <= 0)
        return;
    // The product needs 64 bits: tick 3000000 going from timebase 480 to 960 passes through
    // 2880000000, beyond int32_t, before the division gives 6000000.
    m_from = static_cast<int32_t>(static_cast<int64_t>(m_from) * newTimebase / oldTimebase);
    m_thru = static_cast<int32_t>(static_cast<int64_t>(m_thru) * newTimebase / oldTimebase);
    SamplesFromTicks();
}

// --- clip entries -------------------------------------------------------------------------

bool CTrkEvtSelection::IsEventSelected(CStream* clip, int index) const
{
    const CEvtSel* entry = GetStreamSel(clip);
    return entry && entry->IsSelected(index);
}

// Null when the clip has no entry. An entry alone does not mean that something is selected,
// because clearing keeps emptied entries in the map.
CEvtSel* CTrkEvtSelection::GetStreamSel(CStream* clip) const
{
    CEvtSel* entry = nullptr;
    m_clips.Lookup(clip, entry);
    return entry;
}

// Can still return null, for a null clip or when the clip refuses the registration, so callers
// test the result.
CEvtSel* CTrkEvtSelection::GetOrAddStreamSel(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    return entry ? entry : AddStreamSel(clip, nullptr);
}

// Registers with the clip first and takes that back if the copy or the map insertion fails, so
// entry and registration exist together or not at all. Also null when the clip already has an
// entry; that entry stays as it is.
CEvtSel* CTrkEvtSelection::AddStreamSel(CStream* clip, const CRangeSet* set)
{
    if (!clip || GetStreamSel(clip))
        return nullptr;
    if (!clip->Advise(this))
        return nullptr;
    auto* entry = new CEvtSel(clip);
    if ((set && !entry->CopySet(*set)) || !m_clips.SetAt(clip, entry)) {
        delete entry;
        clip->Unadvise(this);
        return nullptr;
    }
    return entry;
}

void CTrkEvtSelection::RemoveStreamSel(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry)
        return;
    m_clips.RemoveKey(clip);
    clip->Unadvise(this);
    delete entry;
}

// Gives an entry to clips not touched so far, so that a range selection reaches them as well.
void CTrkEvtSelection::AddAllClips()
{
    ForEachClip(GetSong(), [&](CTrack*, CStream* clip) { GetOrAddStreamSel(clip); });
}

void CTrkEvtSelection::OnStreamDeleted(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry)
        return;
    m_clips.RemoveKey(clip);
    // The clip is going: its sink sets are being told, so only the entry's own registration goes.
    delete entry;
}

// --- range widening and narrowing ---------------------------------------------------------

bool CTrkEvtSelection::AnyEventSelected() const
{
    // Looks at events only; selected track numbers do not count here.
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (!m_clips.GetValueAt(i)->IsEmpty())
            return true;
    return false;
}

// Extends the range over the whole clip, or sets it to the clip when replace is true, which
// callers pass if no event was selected before. With range 0..960 and a clip at 480..1920,
// widening gives 0..1920 and replacing gives 480..1920. Clips with audio are measured in samples,
// others in ticks.
void CTrkEvtSelection::WidenToClip(CStream* clip, bool replace)
{
    CSeq* song = GetSong();
    if (clip->GetAudioEventCount() == 0) {
        int32_t start = clip->GetStartTime(), end = clip->GetEndTime();
        m_from = replace ? start : std::min(m_from, start);
        m_thru = replace ? end : std::max(m_thru, end);
        SamplesFromTicks();
        return;
    }
    // Starting inverted lets the first event set both ends; if no event yields samples, lo stays
    // above hi and the range is kept.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int64_t s, e;
        if (clip->GetEventSamples(i, &s, &e)) {
            lo = std::min(lo, s);
            hi = std::max(hi, e);
        }
    }
    if (lo > hi)
        return;
    m_sampleFrom = replace ? lo : std::min(m_sampleFrom, lo);
    m_sampleThru = replace ? hi : std::max(m_sampleThru, hi);
    (void)song;
    TicksFromSamples();
}

// Shrinks the range to the extent of the selected events and drops track numbers left without any.
// Does nothing while the filter is active or when no event is selected, so removing the last event
// leaves the range standing.
void CTrkEvtSelection::NarrowToSelected()
{
    if (g_filterActive || !AnyEventSelected())
        return;
    CSeq* song = GetSong();
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    CSet<int> withEvents;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetKeyAt(i);
        CEvtSel* entry = m_clips.GetValueAt(i);
        int first, last;
        if (!entry->GetFirstLast(first, last))
            continue;
        withEvents.Add(clip->GetTrack()->GetNumber(), false);
        if (clip->GetAudioEventCount() == 0) {
            int64_t s = song->TicksToSamples(EventTime(clip, first));
            // A fully selected clip counts up to its end, which may lie after the start of its
            // last event.
            int32_t lastTime = entry->IsAllSelected() ? clip->GetEndTime() : EventTime(clip, last);
            lo = std::min(lo, s);
            hi = std::max(hi, song->TicksToSamples(lastTime));
        } else {
            // Ranges are half-open: low is included, high is not.
            for (int r = 0; r < entry->GetSet().GetCount(); ++r)
                for (long k = entry->GetSet().GetRange(r).low; k < entry->GetSet().GetRange(r).high; ++k) {
                    int index = static_cast<int>(k);
                    int64_t s, e;
                    if (IsAudioEvent(clip, index)) {
                        clip->GetEventSamples(index, &s, &e);
                    } else {
                        // An event that is not audio counts as a single point in time.
                        s = e = song->TicksToSamples(EventTime(clip, index));
                    }
                    lo = std::min(lo, s);
                    hi = std::max(hi, e);
                }
        }
    }
    // Intersects, so the range can never grow here: 0..1000 with events spanning 200..1500 becomes
    // 200..1000.
    m_sampleFrom = std::max(m_sampleFrom, lo);
    m_sampleThru = std::min(m_sampleThru, hi);
    TicksFromSamples();
    // Goes backwards because RemoveAt moves the later items down. Tracks without clips keep their
    // selection, as they could not hold a selected event anyway.
    for (int i = m_tracks.GetCount() - 1; i >= 0; --i) {
        int number = m_tracks.GetAt(i);
        CTrack* track = song->GetTrack(number);
        if (track && track->GetStreams().GetCount() > 0 && !withEvents.Contains(number))
            m_tracks.RemoveAt(i);
    }
}

// Adapts the range to the events of one entry and tells whether it changed. If no other entry has
// events, the old range is dropped and built anew; otherwise it is extended. False for an empty
// entry.
bool CTrkEvtSelection::WidenToSelected(CEvtSel* entry)
{
    int first, last;
    if (!entry->GetFirstLast(first, last))
        return false;
    CStream* clip = entry->GetStream();
    bool anyOther = false;
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (m_clips.GetValueAt(i) != entry && !m_clips.GetValueAt(i)->IsEmpty())
            anyOther = true;
    if (clip->GetAudioEventCount() == 0) {
        int32_t from = m_from, thru = m_thru;
        if (!anyOther) {
            // An inverted range makes the min and max below take the entry's own times.
            m_from = INT32_MAX;
            m_thru = INT32_MIN;
        }
        m_thru = std::max(m_thru, entry->IsAllSelected() ? clip->GetEndTime() : EventTime(clip, last));
        m_from = std::min(m_from, EventTime(clip, first));
        SamplesFromTicks();
        return from != m_from || thru != m_thru;
    }
    int64_t sampleFrom = m_sampleFrom, sampleThru = m_sampleThru;
    if (!anyOther) {
        m_sampleFrom = INT64_MAX;
        m_sampleThru = INT64_MIN;
    }
    CSeq* song = GetSong();
    for (int r = 0; r < entry->GetSet().GetCount(); ++r)
        for (long k = entry->GetSet().GetRange(r).low; k < entry->GetSet().GetRange(r).high; ++k) {
            int index = static_cast<int>(k);
            int64_t s, e;
            if (IsAudioEvent(clip, index)) {
                clip->GetEventSamples(index, &s, &e);
                if (s > m_sampleThru)
                    m_sampleThru = e;
                if (e < m_sampleFrom)
                    m_sampleFrom = s;
            } else {
                s = song->TicksToSamples(EventTime(clip, index));
                m_sampleFrom = std::min(m_sampleFrom, s);
                m_sampleThru = std::max(m_sampleThru, s);
            }
        }
    // Still inverted means that no event supplied a time, so the previous range comes back.
    if (m_sampleFrom > m_sampleThru) {
        m_sampleFrom = sampleFrom;
        m_sampleThru = sampleThru;
    }
    TicksFromSamples();
    return sampleFrom != m_sampleFrom || sampleThru != m_sampleThru;
}

// Runs a postponed narrowing at most once, since the flag is cleared afterwards.
void CTrkEvtSelection::SettlePending()
{
    if (!m_pending)
        return;
    NarrowToSelected();
    m_pending = false;
}

// --- selecting ----------------------------------------------------------------------------

bool CTrkEvtSelection::SelectEvent(CStream* clip, int index)
{
    // Must be read before the event is added, or the old range would be widened where it should be
    // replaced.
    bool wasEmpty = !AnyEventSelected();
    CEvtSel* entry = GetOrAddStreamSel(clip);
    if (!entry || !entry->GetSet().AddRange(index, index + 1))
        return false;
    // Adding the last missing event makes the clip whole, so the range takes in the full clip and
    // not just this event.
    if (entry->IsAllSelected()) {
        WidenToClip(clip, wasEmpty);
        return true;
    }
    if (IsAudioEvent(clip, index)) {
        int64_t s, e;
        clip->GetEventSamples(index, &s, &e);
        m_sampleFrom = wasEmpty ? s : std::min(m_sampleFrom, s);
        m_sampleThru = wasEmpty ? e : std::max(m_sampleThru, e);
        TicksFromSamples();
    } else {
        int32_t t = EventTime(clip, index);
        m_from = wasEmpty ? t : std::min(m_from, t);
        m_thru = wasEmpty ? t : std::max(m_thru, t);
        SamplesFromTicks();
    }
    return true;
}

bool CTrkEvtSelection::DeselectEvent(CStream* clip, int index)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry)
        return false;
    // Taken before the removal, since afterwards the index could no longer be recognised as an
    // edge.
    int first = 0, last = -1;
    entry->GetFirstLast(first, last);
    bool whole = entry->IsAllSelected();
    if (!entry->GetSet().RemoveRange(index, index + 1))
        return false;
    // With events 2 to 6 selected in a longer clip without audio, removing 4 leaves the range
    // alone, while removing 6 narrows it. A whole clip had stretched the range to its end, so
    // there any removal counts.
    if (IsAudioEvent(clip, index) || index == first || index == last || whole)
        NarrowToSelected();
    return true;
}

// Selects all events of the clip in place of a partial set. A clip without events still takes part
// in the range through its start and end.
void CTrkEvtSelection::SelectStream(CStream* clip)
{
    bool wasEmpty = !AnyEventSelected();
    CEvtSel* entry = GetOrAddStreamSel(clip);
    if (!entry)
        return;
    entry->Clear();
    if (clip->GetEventCount() > 0)
        entry->GetSet().AddRange(0, clip->GetEventCount());
    WidenToClip(clip, wasEmpty);
}

// Both ends are inclusive: for 480..960, a clip ending at 480 overlaps and one starting at 961
// does not.
bool CTrkEvtSelection::ClipOverlapsRange(CStream* clip)
{
    return clip->GetEndTime() >= m_from && clip->GetStartTime() <= m_thru;
}

// Empties the entry but keeps it registered. The range is narrowed only if the clip touched it.
void CTrkEvtSelection::DeselectStream(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry)
        return;
    entry->Clear();
    if (ClipOverlapsRange(clip))
        NarrowToSelected();
}

// Selecting picks the track's events inside the current range, replacing the number in m_tracks.
// Deselecting clears all its events whatever their time and leaves the range as it is. An unknown
// number changes nothing.
void CTrkEvtSelection::SelectTrack(int number, bool select)
{
    CSeq* song = GetSong();
    CTrack* track = song->GetTrack(number);
    if (!track)
        return;
    m_tracks.Remove(number);
    // A collapsed range would catch hardly anything, so it first grows to the whole song; after
    // SelectNone, selecting a track therefore takes all of it.
    if (select && m_from == m_thru) {
        m_from = 0;
        m_thru = song->GetTracks().IsEmpty() ? 0 : song->GetEndTime() + 1;
        SamplesFromTicks();
    }
    for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
        CStream* clip = track->GetStreams().GetAt(c);
        CEvtSel* entry = GetOrAddStreamSel(clip);
        if (!entry)
            continue;
        // Uses samples, not ticks, so audio edges between two ticks are respected.
        if (select)
            entry->SelectSampleRange(m_sampleFrom, m_sampleThru);
        else
            entry->Clear();
    }
    if (select)
        m_tracks.Add(number, false);
}

void CTrkEvtSelection::SelectAll()
{
    CSeq* song = GetSong();
    AddAllClips();
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CEvtSel* entry = m_clips.GetValueAt(i);
        entry->Clear();
        int n = m_clips.GetKeyAt(i)->GetEventCount();
        if (n > 0)
            entry->GetSet().AddRange(0, n);
    }
    for (int t = 0; t < song->GetTracks().GetCount(); ++t)
        m_tracks.Add(song->GetTracks().GetKeyAt(t), false);
    m_from = 0;
    m_thru = song->GetTracks().IsEmpty() ? 0 : song->GetEndTime() + 1;
    SamplesFromTicks();
}

// Entries stay registered and are only emptied. The range collapses to the current time.
void CTrkEvtSelection::SelectNone()
{
    for (int i = 0; i < m_clips.GetCount(); ++i)
        m_clips.GetValueAt(i)->Clear();
    m_tracks.RemoveAll();
    m_from = m_thru = GetSong()->GetNow();
    SamplesFromTicks();
}

// Adds to numbers the tracks selected as such and those with a selected event, which makes up what
// a range selection works on.
void CTrkEvtSelection::GatherInvolvedTracks(CSet<int>& numbers)
{
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        numbers.Add(m_tracks.GetAt(i), false);
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (!m_clips.GetValueAt(i)->IsEmpty())
            numbers.Add(m_clips.GetKeyAt(i)->GetTrack()->GetNumber(), false);
}

// Reselects by time, but only on tracks already involved; with nothing selected, only the range
// changes. The involved tracks are gathered before the loop because it changes the very sets they
// are read from.
void CTrkEvtSelection::SelectTimeRange(int32_t from, int32_t thru)
{
    AddAllClips();
    CSet<int> involved;
    GatherInvolvedTracks(involved);
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (involved.Contains(m_clips.GetKeyAt(i)->GetTrack()->GetNumber()))
            m_clips.GetValueAt(i)->SelectTimeRange(from, thru);
    int32_t oldFrom = m_from, oldThru = m_thru;
    int64_t oldSampleFrom = m_sampleFrom, oldSampleThru = m_sampleThru;
    m_from = from;
    m_thru = thru;
    SamplesFromTicks();
    // An edge whose tick did not move keeps its old sample, which may lie between ticks and would
    // be lost by converting again.
    if (m_from == oldFrom)
        m_sampleFrom = oldSampleFrom;
    if (m_thru == oldThru)
        m_sampleThru = oldSampleThru;
}

void CTrkEvtSelection::SelectSampleRange(int64_t from, int64_t thru)
{
    AddAllClips();
    CSet<int> involved;
    GatherInvolvedTracks(involved);
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (involved.Contains(m_clips.GetKeyAt(i)->GetTrack()->GetNumber()))
            m_clips.GetValueAt(i)->SelectSampleRange(from, thru);
    SetSampleRange(from, thru);
}

// Works from the first clip with selected events only, and stops if that one has no links. Clips
// sharing its GetImp are selected whole, but those already selected keep their partial sets.
void CTrkEvtSelection::SelectAllSiblings()
{
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        if (m_clips.GetValueAt(i)->IsEmpty())
            continue;
        CStream* first = m_clips.GetKeyAt(i);
        if (!first->HasLinkedClips())
            return;
        CSeq* song = GetSong();
        ForEachClip(song, [&](CTrack*, CStream* clip) {
            if (clip != first && clip->GetImp() == first->GetImp() && !IsStreamSelected(clip))
                SelectStream(clip);
        });
        return;
    }
}

// Takes out selected events that fail the filter, wherever they lie, and adds passing ones only
// inside the range, both ends included. Tracks outside the selection are skipped and the range
// does not change.
void CTrkEvtSelection::ReapplyFilter()
{
    if (!AnyEventSelected())
        return;
    CSeq* song = GetSong();
    ForEachClip(song, [&](CTrack* track, CStream* clip) {
        if (!IsTrackInSelection(track->GetNumber()))
            return;
        CEvtSel* entry = GetOrAddStreamSel(clip);
        if (!entry)
            return;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            bool passes = PassesFilter(clip, i);
            if (entry->IsSelected(i) && !passes) {
                entry->GetSet().RemoveRange(i, i + 1);
            } else if (!entry->IsSelected(i) && passes) {
                int32_t t = EventTime(clip, i);
                if (t >= m_from && t <= m_thru)
                    entry->GetSet().AddRange(i, i + 1);
            }
        }
    });
}

// Replaces events and tracks by those of the active view, without touching the range. If the owner
// can name no such view, the old selection survives.
void CTrkEvtSelection::SelectAllInActiveView()
{
    std::vector<int> shown;
    ISongDocument* owner = GetOwner();
    if (!owner || !owner->GetActiveViewTracks(shown))
        return;
    m_tracks.RemoveAll();
    for (int i = 0; i < m_clips.GetCount(); ++i)
        m_clips.GetValueAt(i)->Clear();
    CSeq* song = GetSong();
    for (int number : shown) {
        CTrack* track = song->GetTrack(number);
        if (!track)
            break;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            CEvtSel* entry = GetOrAddStreamSel(clip);
            if (entry && clip->GetEventCount() > 0)
                entry->GetSet().AddRange(0, clip->GetEventCount());
        }
        m_tracks.Add(number, false);
    }
}

// Removes the entries entirely, with their registrations, instead of emptying them. The walk goes
// backwards because each removal shortens m_clips.
void CTrkEvtSelection::DropTrack(int number)
{
    m_tracks.Remove(number);
    for (int i = m_clips.GetCount() - 1; i >= 0; --i) {
        CStream* clip = m_clips.GetKeyAt(i);
        if (clip->GetTrack() && clip->GetTrack()->GetNumber() == number && clip->GetSeq() == GetSong())
            RemoveStreamSel(clip);
    }
    NarrowToSelected();
}

// Only m_tracks needs this, since entries are keyed by clip and not by number. Collecting in a
// second set keeps moved numbers apart from those still to move: with first 3 and delta 1, {2, 3,
// 4} becomes {2, 4, 5}.
void CTrkEvtSelection::ShiftTrackNumbers(int first, int delta)
{
    CSet<int> shifted;
    for (int i = 0; i < m_tracks.GetCount(); ++i) {
        int n = m_tracks.GetAt(i);
        shifted.Add(n < first ? n : n + delta, false);
    }
    m_tracks.RemoveAll();
    for (int i = 0; i < shifted.GetCount(); ++i)
        m_tracks.Add(shifted.GetAt(i), false);
}

// The table must hold 256 entries, indexed by old number; numbers outside 0..255 drop out of the
// selection.
void CTrkEvtSelection::RemapTrackNumbers(const int16_t* table)
{
    CSet<int> remapped;
    for (int i = 0; i < m_tracks.GetCount(); ++i) {
        int n = m_tracks.GetAt(i);
        if (n >= 0 && n <= 255)
            remapped.Add(table[n], false);
    }
    m_tracks.RemoveAll();
    for (int i = 0; i < remapped.GetCount(); ++i)
        m_tracks.Add(remapped.GetAt(i), false);
}

// --- queries ------------------------------------------------------------------------------

bool CTrkEvtSelection::IsEmpty()
{
    // A selected track without selected events still counts as empty here, although
    // HasAnySelection is true for it.
    return !AnyEventSelected();
}

bool CTrkEvtSelection::IsTrackSelected(int number, bool eventsOnly)
{
    CSeq* song = GetSong();
    // A query with a side effect: the number of a track that no longer exists is forgotten.
    if (!song->GetTrack(number))
        m_tracks.Remove(number);
    if (!eventsOnly && m_tracks.Contains(number))
        return true;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetKeyAt(i);
        if (clip->GetSeq() == song && clip->GetTrack()->GetNumber() == number && clip->GetEventCount() > 0 &&
            !m_clips.GetValueAt(i)->IsEmpty())
            return true;
    }
    return false;
}

// Like IsTrackSelected with both kinds of selection, but it changes nothing and does not check
// that the track exists.
bool CTrkEvtSelection::IsTrackInSelection(int number)
{
    if (m_tracks.Contains(number))
        return true;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetKeyAt(i);
        if (clip->GetTrack()->GetNumber() == number && clip->GetEventCount() > 0 && !m_clips.GetValueAt(i)->IsEmpty())
            return true;
    }
    return false;
}

// Asks for the song's own tracks only, so a stale number in m_tracks does not count.
bool CTrkEvtSelection::HasAnySelection()
{
    CSeq* song = GetSong();
    for (int t = 0; t < song->GetTracks().GetCount(); ++t)
        if (IsTrackInSelection(song->GetTracks().GetKeyAt(t)))
            return true;
    return false;
}

bool CTrkEvtSelection::IsStreamSelected(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry)
        return false;
    if (!entry->IsEmpty())
        return true;
    // Without selected events, a clip still counts if its track is selected and it overlaps the
    // range. This needs an entry, so a clip never registered is not selected.
    return m_tracks.Contains(clip->GetTrack()->GetNumber()) && ClipOverlapsRange(clip);
}

// True only if the selected clips all share the content of the first one and that one has links;
// false when none is selected.
bool CTrkEvtSelection::CanSelectAllSiblings()
{
    CStream* first = nullptr;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* clip = m_clips.GetKeyAt(i);
        if (!IsStreamSelected(clip))
            continue;
        if (!first) {
            first = clip;
            if (!first->HasLinkedClips())
                return false;
        } else if (clip->GetImp() != first->GetImp()) {
            return false;
        }
    }
    return first != nullptr;
}

// One selected clip with links is enough, unlike CanSelectAllSiblings.
bool CTrkEvtSelection::CanUnlink()
{
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (IsStreamSelected(m_clips.GetKeyAt(i)) && m_clips.GetKeyAt(i)->HasLinkedClips())
            return true;
    return false;
}

bool CTrkEvtSelection::IsWholeStreamSelected(CStream* clip, bool checkSamples)
{
    if (g_filterActive)
        return false;
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry || !entry->IsAllSelected())
        return false;
    // All events being selected is not enough for audio, which the range can cut: a sound at
    // samples 0..44100 with range 0..22050 is not whole.
    if (checkSamples && clip->GetAudioEventCount() > 0)
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int64_t s, e;
            if (IsAudioEvent(clip, i) && clip->GetEventSamples(i, &s, &e) &&
                (s < m_sampleFrom || e > m_sampleThru))
                return false;
        }
    return true;
}

bool CTrkEvtSelection::IsStreamTimeRange(CStream* clip)
{
    CEvtSel* entry = GetStreamSel(clip);
    return entry && entry->IsTimeRange(m_from, m_thru);
}
