// The walks of the selection and its ties to duplicate-and-swap: the clone over the scratch song,
// the duplication for a command and the exchange notifications.
#include "editing/TrkEvtSelection.h"

#include <vector>

#include "editing/DuperSwapper.h"
#include "editing/EvtSel.h"
#include "song/Seq.h"
#include "song/StreamImp.h"
#include "song/Track.h"

// The involved track numbers are gathered into a local set first, so a callback may change the
// selection without disturbing the walk. Tracks are visited from the last position in the set to
// the first. A number for which the song has no track ends the walk with false, just as walkStop
// does.
bool CTrkEvtSelection::ForEachTrack(IForEachTrack* callback)
{
    CSet<int> numbers;
    GatherInvolvedTracks(numbers);
    for (int i = numbers.GetCount() - 1; i >= 0; --i) {
        CTrack* track = GetSong()->GetTrack(numbers.GetAt(i));
        if (!track || callback->OnTrack(this, track) == walkStop)
            return false;
    }
    return true;
}

// Walks the live clip entries by position. With everyLinked false, clips sharing one Imp are
// visited once, through the first of them that qualifies; with true, each qualifying clip is
// visited.
bool CTrkEvtSelection::ForEachStream(IForEachStream* callback, bool everyLinked)
{
    CSet<CStream::Imp*> visited;
    int count = m_clips.GetCount();
    int pos = 0;
    while (pos < count && pos < m_clips.GetCount()) {
        CStream* clip = m_clips.GetKeyAt(pos);
        CEvtSel* entry = m_clips.GetValueAt(pos);
        // A clip without events has nothing to select, so its entry alone counts; a clip with
        // events needs at least one selected.
        bool visit = clip->GetEventCount() == 0 || !entry->IsEmpty();
        if (visit && visited.Contains(clip->GetImp()))
            visit = false;
        if (!visit) {
            ++pos;
            continue;
        }
        // Recorded before the call, because the callback may remove the clip.
        if (!everyLinked)
            visited.Add(clip->GetImp(), false);
        switch (callback->OnStream(this, clip)) {
        // The position stays, as the next entry is expected to slide into it. With three entries
        // and a removal at 1, count becomes 2 and position 1 is looked at again.
        case walkRemoved: --count; break;
        case walkStop: return false;
        default: ++pos; break;
        }
    }
    return true;
}

// Visits the selected events that pass the filter, clip by clip. Linked storage takes the first
// branch when everyLinked is false; otherwise the clip's own range set drives the walk. The index
// passed to the callback is valid only for that call, since removals shift the later events down.
bool CTrkEvtSelection::ForEachEvent(IForEachEvent* callback, bool everyLinked)
{
    CSet<CStream::Imp*> visited;
    // Entries may come and go while callbacks run; walk a snapshot of the clips.
    std::vector<CStream*> clips;
    for (int i = 0; i < m_clips.GetCount(); ++i)
        clips.push_back(m_clips.GetKeyAt(i));
    CSeq* song = GetSong();
    for (CStream* clip : clips) {
        // Looked up again for each clip, since an earlier callback may have dropped the entry.
        CEvtSel* entry = GetStreamSel(clip);
        if (!entry)
            continue;
        if (!everyLinked) {
            if (visited.Contains(clip->GetImp()))
                continue;
            visited.Add(clip->GetImp(), false);
        }
        bool anyRemoved = false;
        if (!everyLinked && clip->HasLinkedClips()) {
            // Linked walk: each event of the shared storage once, for the first clip selecting it.
            const CSet<CStream*>& users = clip->GetImp()->GetUsers();
            // Counts all events of the storage, not just the ones this clip selects, because
            // another linked clip may select the rest. A removal lowers the count and keeps the
            // index, where the following event now sits.
            int count = clip->GetEventCount();
            for (int index = 0; index < count;) {
                if (IsFilterActive() && !PassesFilter(clip, index)) {
                    ++index;
                    continue;
                }
                CStream* target = nullptr;
                for (int u = 0; u < users.GetCount() && !target; ++u) {
                    CStream* user = users.GetAt(u);
                    // Unit 0 with null pointers makes this a pure test of selection, time range
                    // and filter. Users in another song, such as a scratch song, are passed over.
                    if (user->GetSeq() == song && GetSelectedEventSpan(user, index, 0, nullptr, nullptr))
                        target = user;
                }
                if (!target) {
                    ++index;
                    continue;
                }
                int answer = callback->OnEvent(this, target, index);
                if (answer == walkStop)
                    return false;
                if (answer == walkSkipClip)
                    break;
                if (answer == walkRemoved) {
                    anyRemoved = true;
                    --count;
                } else {
                    ++index;
                }
            }
        } else {
            const CRangeSet& set = entry->GetSet();
            if (set.GetCount() == 0)
                continue;
            // Ranges run from low up to but not including high. This end is fixed at the start and
            // drops by one per removal, so ranges that callbacks add from there on are not
            // visited.
            long endOfLast = set.GetRange(set.GetCount() - 1).high;
            int r = 0;
            long index = set.GetRange(0).low;
            bool stopClip = false;
            while (!stopClip && r < set.GetCount()) {
                // Read afresh on each pass, because the set is live and callbacks may change it.
                const CRangeSet::Range range = set.GetRange(r);
                if (range.low >= endOfLast)
                    break;
                if (index < range.low)
                    index = range.low;
                if (index >= range.high) {
                    ++r;
                    continue;
                }
                if (IsFilterActive() && !PassesFilter(clip, static_cast<int>(index))) {
                    ++index;
                    continue;
                }
                int before = set.GetCount();
                int answer = callback->OnEvent(this, clip, static_cast<int>(index));
                if (answer == walkStop)
                    return false;
                if (answer == walkSkipClip) {
                    stopClip = true;
                } else if (answer == walkRemoved) {
                    anyRemoved = true;
                    --endOfLast;
                    // The code relies on the set shrinking along with the clip. Take ranges 2-4
                    // and 7-9 (high excluded): removing event 2 leaves 2-3 and 6-8, and the index
                    // stays 2. Removing that one too makes the first range vanish, so the index
                    // jumps to 5, the low of the range now at r.
                    if (set.GetCount() < before) {
                        if (r >= set.GetCount())
                            break;
                        index = set.GetRange(r).low;
                    }
                } else {
                    ++index;
                }
            }
        }
        // Sorting waits until the clip's walk is over, since reordering events would upset the
        // index in use.
        if (anyRemoved)
            clip->Sort();
    }
    return true;
}

// Unit 1 answers in ticks and unit 2 in samples, both cut to the selected range; another unit only
// tests. With a tick range of 480 to 960, an event from 400 to 600 gives 480 to 600. On false,
// from and thru are left untouched.
bool CTrkEvtSelection::GetSelectedEventSpan(CStream* clip, int index, int unit, int64_t* from, int64_t* thru)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry || !entry->IsSelected(index))
        return false;
    int64_t s, e;
    if (!clip->GetEventSamples(index, &s, &e))
        return false;
    if (e < m_sampleFrom || s > m_sampleThru)
        return false;
    if (IsFilterActive() && !PassesFilter(clip, index))
        return false;
    CSeq* song = GetSong();
    if (unit == 1) {
        int64_t a = song->SamplesToTicks(s), b = song->SamplesToTicks(e);
        if (from)
            *from = std::max<int64_t>(m_from, a);
        if (thru)
            *thru = std::min<int64_t>(m_thru, b);
    } else if (unit == 2) {
        if (from)
            *from = std::max(m_sampleFrom, s);
        if (thru)
            *thru = std::min(m_sampleThru, e);
    }
    return true;
}

// The clone refers to the same clips as this selection; no clip is duplicated. The caller owns the
// result, which is null when an entry can't be added.
CSelection* CTrkEvtSelection::Clone(CSeq* song)
{
    auto* clone = new CTrkEvtSelection(song, GetOwner());
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        clone->m_tracks.Add(m_tracks.GetAt(i), false);
    clone->m_from = m_from;
    clone->m_thru = m_thru;
    clone->m_sampleFrom = m_sampleFrom;
    clone->m_sampleThru = m_sampleThru;
    clone->m_pending = m_pending;
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (!clone->AddStreamSel(m_clips.GetKeyAt(i), &m_clips.GetValueAt(i)->GetSet())) {
            delete clone;
            return nullptr;
        }
    return clone;
}

// Builds a swapper and a second selection over its scratch song, keyed by the duplicated clips.
// The caller receives both on success; on failure both are deleted and the output pointers stay
// unset.
bool CTrkEvtSelection::DuplicateForCommand(CDuperSwapper** swapperOut, CSelection** workingOut)
{
    CDuperSwapper* swapper = CDuperSwapper::Create(GetSong(), this);
    if (!swapper)
        return false;
    auto* working = new CTrkEvtSelection(swapper->GetScratchSong(), GetOwner());
    // The working selection goes first, because it was built over the scratch song obtained from
    // the swapper.
    auto fail = [&] {
        delete working;
        DeleteDuperSwapper(swapper);
        return false;
    };
    for (int i = 0; i < m_tracks.GetCount(); ++i) {
        working->m_tracks.Add(m_tracks.GetAt(i), false);
        CTrack* copy = nullptr;
        if (!swapper->DupTrack(m_tracks.GetAt(i), &copy))
            return fail();
    }
    // Duplicating may add entries to the clone, never to this selection; walk a snapshot anyway.
    std::vector<CStream*> clips;
    // Entries with no selected event are left out, so their clips are not duplicated on this
    // account.
    for (int i = 0; i < m_clips.GetCount(); ++i)
        if (!m_clips.GetValueAt(i)->IsEmpty())
            clips.push_back(m_clips.GetKeyAt(i));
    for (CStream* clip : clips) {
        CStream* copy = nullptr;
        if (!swapper->DupStreamWithLinked(clip, &copy) ||
            !working->AddStreamSel(copy, &GetStreamSel(clip)->GetSet()))
            return fail();
    }
    working->m_from = m_from;
    working->m_thru = m_thru;
    working->m_sampleFrom = m_sampleFrom;
    working->m_sampleThru = m_sampleThru;
    if (!swapper->DupMeterKeyMap() || !swapper->DupTempoMap() || !swapper->DupMarkers())
        return fail();
    *swapperOut = swapper;
    *workingOut = working;
    return true;
}

// Moves the entry from the clip to its copy, keeping the same entry object; a clip without an
// entry gets a new one for the copy.
void CTrkEvtSelection::OnStreamDuplicated(CStream* clip, CStream* copy)
{
    CEvtSel* entry = GetStreamSel(clip);
    if (!entry) {
        AddStreamSel(copy, nullptr);
        return;
    }
    m_clips.RemoveKey(clip);
    clip->Unadvise(this);
    entry->OnStreamReplaced(clip, copy);
    // The entry has already left the dictionary, so on failure it must be deleted here or it would
    // leak.
    if (!copy->Advise(this) || !m_clips.SetAt(copy, entry)) {
        copy->Unadvise(this);
        delete entry;
    }
}

// With a copy, the two selections trade their ranges; without one, the clip itself changes sides
// and its entry follows. False is answered only when the other selection is not of this class.
bool CTrkEvtSelection::OnStreamSwapped(CSelection* cloneBase, CStream* clip, CStream* copy, bool first)
{
    auto* clone = dynamic_cast<CTrkEvtSelection*>(cloneBase);
    if (!clone)
        return false;
    if (copy) {
        CEvtSel* mine = GetStreamSel(clip);
        CEvtSel* theirs = clone->GetStreamSel(copy);
        // The pair may be held the other way round, so both arrangements are tried. If neither
        // fits, nothing is exchanged and the answer is still true.
        if (!mine || !theirs) {
            mine = GetStreamSel(copy);
            theirs = clone->GetStreamSel(clip);
        }
        if (mine && theirs) {
            CRangeSet keep;
            keep.Copy(mine->GetSet());
            mine->CopySet(theirs->GetSet());
            theirs->CopySet(keep);
            if (first) {
                if (WidenToSelected(mine))
                    m_pending = true;
                if (clone->WidenToSelected(theirs))
                    clone->m_pending = true;
            }
        }
        return true;
    }
    auto move = [&](CTrkEvtSelection* from, CTrkEvtSelection* to, bool fromIsDocument) {
        CEvtSel* entry = from->GetStreamSel(clip);
        // The ranges are copied out before the removal, since the entry can't be used after it.
        CRangeSet set;
        set.Copy(entry->GetSet());
        from->RemoveStreamSel(clip);
        CEvtSel* added = to->AddStreamSel(clip, &set);
        if (first) {
            CTrkEvtSelection* doc = fromIsDocument ? from : to;
            CTrkEvtSelection* other = fromIsDocument ? to : from;
            // When the document's selection loses a clip that overlaps its range, that range is
            // marked pending on the first swap only.
            if (fromIsDocument && doc->ClipOverlapsRange(clip))
                doc->m_pending = true;
            if (added && to->WidenToSelected(added))
                to->m_pending = true;
            (void)other;
        }
    };
    // The side that holds the entry now decides the direction, so repeated swaps carry it back and
    // forth.
    if (GetStreamSel(clip))
        move(this, clone, true);
    else if (clone->GetStreamSel(clip))
        move(clone, this, false);
    return true;
}
