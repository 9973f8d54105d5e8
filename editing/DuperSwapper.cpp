/*
 * Collects the copies an edit works on and exchanges them with their originals on request. Create
 * builds the scratch song, the Dup methods fill it and pair each original with its copy in
 * m_tracks and m_streams, and Swap walks those tables. A null copy in a table marks a track or
 * clip without a counterpart, which Swap moves between the two songs instead of exchanging. Swap
 * acts on what the tables hold at that moment, so copies have to be registered before it runs;
 * running it again reverses the exchange.
 */
#include "editing/DuperSwapper.h"

#include "QRVUtil/Set.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/Selection.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/StreamImp.h"
#include "song/TempoMap.h"
#include "song/Track.h"

CDuperSwapper* CDuperSwapper::Create(CSeq* song, CSelection* selection)
{
    if (!song)
        return nullptr;
    auto* swapper = new CDuperSwapper;
    swapper->m_song = song;
    swapper->m_scratch = CSeq::Create();
    if (!swapper->m_scratch) {
        delete swapper;
        return nullptr;
    }
    song->CopyPropsTo(swapper->m_scratch);
    // The scratch song uses the song's own tempo map until DupTempoMap gives it a separate one.
    swapper->m_scratch->BorrowTempoMap(song->GetTempoMap());
    if (selection) {
        CSelection* clone = selection->Clone(swapper->m_scratch);
        if (!clone || !swapper->m_selections.SetAt(selection, clone)) {
            delete clone;
            DeleteDuperSwapper(swapper);
            return nullptr;
        }
        if (!selection->AddSink(swapper)) {
            // The entry goes first, because the destructor would otherwise detach a sink that was
            // not added and delete the clone a second time.
            swapper->m_selections.RemoveKey(selection);
            delete clone;
            DeleteDuperSwapper(swapper);
            return nullptr;
        }
    }
    return swapper;
}

CDuperSwapper::~CDuperSwapper()
{
    // The clones were made over the scratch song, so they go before it. Detaching the sink keeps a
    // selection that lives on from calling a deleted swapper.
    for (int i = 0; i < m_selections.GetCount(); ++i) {
        m_selections.GetKeyAt(i)->RemoveSink(this);
        delete m_selections.GetValueAt(i);
    }
    m_selections.RemoveAll();
    if (m_scratch)
        CSeq::Destroy(m_scratch);
}

void DeleteDuperSwapper(CDuperSwapper* swapper)
{
    delete swapper;
}

CSelection* CDuperSwapper::GetClone(CSelection* selection) const
{
    CSelection* clone = nullptr;
    m_selections.Lookup(selection, clone);
    return clone;
}

void CDuperSwapper::OnSelectionDeleted(CSelection* selection)
{
    CSelection* clone = nullptr;
    if (m_selections.Lookup(selection, clone)) {
        // Without its entry, neither Swap nor the destructor touches the dead selection again.
        m_selections.RemoveKey(selection);
        delete clone;
    }
}

// Copies the track without its clips, which DupStream adds as they are needed. When the scratch
// song already has a track of that number, that one is the answer and nothing is made.
bool CDuperSwapper::DupTrack(int number, CTrack** copy)
{
    CTrack* track = m_song->GetTrack(number);
    if (!track)
        return false;
    if (CTrack* existing = m_scratch->GetTrack(number)) {
        if (copy)
            *copy = existing;
        return true;
    }
    CTrack* clone = CTrack::Clone(track, m_scratch, CTrack::NoClips, true);
    if (!clone)
        return false;
    // Swap finds copies through the table alone, so a clone that cannot be registered is
    // destroyed.
    if (!m_tracks.SetAt(track, clone)) {
        CTrack::Destroy(clone);
        return false;
    }
    m_changed = true;
    if (copy)
        *copy = clone;
    return true;
}

bool CDuperSwapper::DupStream(CStream* clip, CStream** copy)
{
    CStream* existing = nullptr;
    // An entry with a null copy, as NoteStreamInserted and DropStreamCopy leave it, does not count
    // as a copy, and the clip is cloned.
    if (m_streams.Lookup(clip, existing) && existing) {
        if (copy)
            *copy = existing;
        return true;
    }
    CTrack* trackCopy = nullptr;
    // The clone is placed in the copy of the clip's track, so that copy has to exist first.
    if (!clip->GetTrack() || !DupTrack(clip->GetTrack()->GetNumber(), &trackCopy))
        return false;
    CStream* clone = CStream::Clone(clip, trackCopy, CStream::CloneLinked);
    if (!clone)
        return false;
    if (!m_streams.SetAt(clip, clone)) {
        CStream::Destroy(clone);
        return false;
    }
    m_changed = true;
    for (int i = 0; i < m_selections.GetCount(); ++i)
        m_selections.GetValueAt(i)->OnStreamDuplicated(clip, clone);
    if (copy)
        *copy = clone;
    return true;
}

// Copies the clip and the clips of the song that share its storage. A failure partway answers
// false but leaves the copies made so far registered.
bool CDuperSwapper::DupStreamWithLinked(CStream* clip, CStream** copy)
{
    if (!DupStream(clip, copy))
        return false;
    // Copy the users first: cloning adds the copies to the same storage's users.
    CSet<CStream*> users;
    const CSet<CStream*>& shared = clip->GetImp()->GetUsers();
    for (int i = 0; i < shared.GetCount(); ++i)
        users.Add(shared.GetAt(i), false);
    for (int i = 0; i < users.GetCount(); ++i) {
        CStream* other = users.GetAt(i);
        // Users in another song, the new copies in the scratch song among them, are passed over.
        if (other != clip && other->GetSeq() == m_song && !DupStream(other, nullptr))
            return false;
    }
    return true;
}

bool CDuperSwapper::DupAudioStreams()
{
    const CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            // A clip already copied through an earlier link comes up again in this walk; DupStream
            // then finds its copy and makes no second one.
            if (clip->GetAudioEventCount() > 0 && !DupStreamWithLinked(clip, nullptr))
                return false;
        }
    }
    return true;
}

bool CDuperSwapper::DupTempoMap()
{
    if (m_tempoDuplicated)
        return true;
    // Needed before the exchange below: through the borrowed map, that exchange would work on the
    // song's own tempo map.
    if (!m_scratch->CreateOwnTempoMap())
        return false;
    // An exact copy (entries, SMPTE settings and ratios), so that two swaps give the song back.
    CTempoMap* copy = m_song->GetTempoMap()->Clone(m_scratch);
    if (!copy)
        return false;
    // The contents change places, so destroying the copy disposes of what the scratch map held
    // before.
    m_scratch->GetTempoMap()->Swap(*copy);
    CTempoMap::Destroy(copy);
    m_tempoDuplicated = true;
    return true;
}

bool CDuperSwapper::DupMeterKeyMap()
{
    if (m_meterDuplicated)
        return true;
    CMeterKeyMap* copy = m_song->GetMeterKeyMap()->Clone(m_scratch);
    if (!copy)
        return false;
    // The meter map is not borrowed as the tempo map is, so the scratch song's map can be filled
    // directly.
    m_scratch->GetMeterKeyMap()->Swap(*copy);
    CMeterKeyMap::Destroy(copy);
    m_meterDuplicated = true;
    return true;
}

bool CDuperSwapper::DupMarkers()
{
    if (m_markersDuplicated)
        return true;
    CMarkerList* copy = m_song->GetMarkers()->Clone(m_scratch);
    if (!copy)
        return false;
    m_scratch->GetMarkers()->Swap(*copy);
    CMarkerList::Destroy(copy);
    m_markersDuplicated = true;
    return true;
}

// The null copy makes Swap move the track itself: one made in the scratch song enters the song on
// the first swap, leaves it on undo and returns on redo.
void CDuperSwapper::NoteTrackInserted(CTrack* track)
{
    if (track && m_tracks.SetAt(track, nullptr))
        m_changed = true;
}

// Turns an exchange into a move: once the scratch song has no track of that number, Swap carries
// the original out of the song. The copy is not destroyed here.
void CDuperSwapper::DropTrackCopy(CTrack* copy)
{
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        if (m_tracks.GetValueAt(i) == copy) {
            *m_tracks.ValuePtrAt(i) = nullptr;
            m_changed = true;
            return;
        }
}

void CDuperSwapper::NoteStreamInserted(CStream* clip)
{
    if (clip && m_streams.SetAt(clip, nullptr))
        m_changed = true;
}

// Only the copies are searched, so a clip noted by NoteStreamInserted, which is a key, answers
// false.
bool CDuperSwapper::DropStreamCopy(CStream* copy)
{
    for (int i = 0; i < m_streams.GetCount(); ++i)
        if (m_streams.GetValueAt(i) == copy) {
            *m_streams.ValuePtrAt(i) = nullptr;
            m_changed = true;
            return true;
        }
    return false;
}

void CDuperSwapper::Swap(bool first)
{
    ISongDocument* doc = ISongDocument::FromSong(m_song);
    auto notify = [&](int hint, intptr_t arg) {
        if (doc && m_notify)
            doc->NotifyViews(nullptr, hint, arg);
    };
    CEditPauseGuard guard(m_song);
    // With both songs at the same Now time, exchanging their properties cannot shift the song's
    // position.
    m_scratch->SetNow(m_song->GetNow());
    m_song->SwapProps(m_scratch);

    if (m_changed) {
        CSet<int> changedTracks, replacedTracks;
        // Clips that share storage show the same events, so the tracks of all such clips in the
        // song have to be redrawn too.
        auto addSharers = [&](CStream* clip) {
            const CSet<CStream*>& users = clip->GetImp()->GetUsers();
            for (int u = 0; u < users.GetCount(); ++u)
                if (users.GetAt(u)->GetSeq() == m_song && users.GetAt(u)->GetTrack())
                    replacedTracks.Add(users.GetAt(u)->GetTrack()->GetNumber(), false);
        };
        // Tracks go before clips, because a clip that moves looks up its target track by number in
        // the other song.
        for (int i = 0; i < m_tracks.GetCount(); ++i) {
            CTrack* track = m_tracks.GetKeyAt(i);
            CTrack* copy = m_tracks.GetValueAt(i);
            if (copy) {
                track->SwapProperties(copy);
                changedTracks.Add(track->GetNumber(), false);
                continue;
            }
            bool inSong = track->GetSeq() == m_song;
            CSeq* other = inSong ? m_scratch : m_song;
            // The track stays where it is while the other song has one of the same number.
            if (other->GetTrack(track->GetNumber()))
                continue;
            // Sent before the move, while the track can still be found in the song.
            if (inSong)
                notify(hintTrackLeaving, track->GetNumber());
            else
                replacedTracks.Add(track->GetNumber(), false);
            track->MoveToSong(other);
        }
        for (int i = 0; i < m_streams.GetCount(); ++i) {
            CStream* clip = m_streams.GetKeyAt(i);
            CStream* copy = m_streams.GetValueAt(i);
            if (copy) {
                clip->Swap(copy);
                // Either of the two may be the one in the song after the exchange, so its place is
                // asked for.
                CStream* inSong = clip->GetSeq() == m_song ? clip : copy;
                replacedTracks.Add(inSong->GetTrack()->GetNumber(), false);
                addSharers(inSong);
            } else {
                bool inSong = clip->GetSeq() == m_song;
                CSeq* other = inSong ? m_scratch : m_song;
                int number = clip->GetTrack()->GetNumber();
                CTrack* target = other->GetTrack(number);
                // A clip that travelled with its track finds no target: once inserted track 5 has
                // moved into the song, the scratch song has no track 5, and only the sharers are
                // left to mark.
                if (target) {
                    if (inSong)
                        notify(hintClipLeaving, reinterpret_cast<intptr_t>(clip));
                    replacedTracks.Add(number, false);
                    clip->MoveToTrack(target, true);
                    if (!inSong)
                        addSharers(clip);
                } else {
                    addSharers(clip);
                }
            }
            for (int s = 0; s < m_selections.GetCount(); ++s)
                m_selections.GetKeyAt(s)->OnStreamSwapped(m_selections.GetValueAt(s), clip, copy, first);
        }
        // The hints wait until the clips are in place, and the sets announce a track once per hint
        // however many of its clips changed.
        for (int i = 0; i < changedTracks.GetCount(); ++i)
            notify(hintTracksChanged, changedTracks.GetAt(i));
        for (int i = 0; i < replacedTracks.GetCount(); ++i)
            notify(hintTrackReplaced, replacedTracks.GetAt(i));
    }
    if (m_tempoDuplicated) {
        m_song->GetTempoMap()->Swap(*m_scratch->GetTempoMap());
        // The maps have already changed places, but the comparison works either way round and
        // spares the views a hint when the edit changed nothing.
        if (m_song->GetTempoMap()->Differs(*m_scratch->GetTempoMap()))
            notify(hintTempoMap, -1);
    }
    if (m_meterDuplicated) {
        m_song->GetMeterKeyMap()->Swap(*m_scratch->GetMeterKeyMap());
        if (m_song->GetMeterKeyMap()->Differs(*m_scratch->GetMeterKeyMap()))
            notify(hintMeterKeyMap, -1);
    }
    if (m_markersDuplicated) {
        m_song->GetMarkers()->Swap(*m_scratch->GetMarkers());
        if (m_song->GetMarkers()->Differs(*m_scratch->GetMarkers()))
            notify(hintMarkers, -1);
    }
    for (int i = 0; i < m_selections.GetCount(); ++i) {
        CSelection* selection = m_selections.GetKeyAt(i);
        CSelection* clone = m_selections.GetValueAt(i);
        // The first swap settles both selections; undo and redo trade their ranges, so each state
        // of the song gets its own selection back.
        if (first) {
            selection->SettlePending();
            clone->SettlePending();
        } else {
            selection->SwapRanges(clone);
        }
    }
    // Sent even when m_notify is off, unlike the hints above.
    if (doc && doc->GetSelectionHolder())
        doc->GetSelectionHolder()->NotifyChanged(nullptr);
}
