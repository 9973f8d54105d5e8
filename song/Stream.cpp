// Clips: lifetime, linking and copy-on-write, observers, reading and editing at absolute times.
#include "song/Stream.h"

#include <algorithm>
#include <memory>
#include <new>

#include "audio/AudEvent.h"
#include "song/Seq.h"
#include "song/SeqAudBridge.h"
#include "song/StreamImp.h"
#include "song/Track.h"

namespace {

// Null when the clip has no track, the track has no song or the song has no bridge; callers then
// leave the audio engine alone.
CSeqAudBridge* BridgeOf(const CStream* clip)
{
    CSeq* song = clip->GetSeq();
    return song ? song->GetAudBridge() : nullptr;
}

} // namespace

// --- lifetime ----------------------------------------------------------------------------

CStream* CStream::Create(CTrack* track, int capacityHint, bool listed)
{
    if (!track)
        return nullptr;
    CStream* clip = new (std::nothrow) CStream(track);
    if (!clip)
        return nullptr;
    // The clip becomes the first user of its storage. The destructor of CStream frees no storage,
    // so a failure after this point has to release it by hand; releasing the only user deletes the
    // storage.
    clip->m_imp = Imp::Create(clip, capacityHint);
    if (!clip->m_imp) {
        delete clip;
        return nullptr;
    }
    if (listed && !clip->SetListed(true)) {
        clip->m_imp->Release(clip);
        delete clip;
        return nullptr;
    }
    return clip;
}

// Makes a clip on the destination track that shares the source's storage (CloneLinked), has empty
// storage (CloneEmpty) or, for any other mode, gets a copy of its own. The new clip is always
// listed; observers and the take number are not taken over. On failure the clip leaves the track
// again and null is returned.
CStream* CStream::Clone(CStream* source, CTrack* destination, int mode)
{
    if (!source || !destination)
        return nullptr;
    CStream* clip = new (std::nothrow) CStream(destination);
    if (!clip)
        return nullptr;
    clip->m_startOffset = source->m_startOffset;
    clip->m_end = source->m_end;
    clip->m_changed = source->m_changed;
    // The clip joins the track before it has storage, so code that walks the track in the meantime
    // meets a clip whose m_imp is still null.
    if (!destination->GetStreams().Add(clip)) {
        delete clip;
        return nullptr;
    }
    clip->m_listed = true;
    bool ok;
    if (mode == CloneEmpty) {
        clip->m_imp = Imp::Create(clip, 0);
        ok = clip->m_imp != nullptr;
    } else if (mode == CloneLinked) {
        // No event is copied: both clips point at one storage, and each places the same relative
        // times by its own start offset.
        clip->m_imp = source->m_imp;
        ok = clip->m_imp->AddUser(clip);
        if (!ok)
            clip->m_imp = nullptr;
    } else {
        clip->m_imp = source->m_imp->CloneFor(clip);
        ok = clip->m_imp != nullptr;
    }
    if (!ok) {
        destination->GetStreams().Remove(clip);
        delete clip;
        return nullptr;
    }
    if (mode != CloneEmpty && source->GetEventCount() > 0)
        destination->InvalidateEventCount();
    return clip;
}

// The order matters: observers hear of it while the clip is still whole, then the clip leaves its
// track, then its storage, and only then is it freed. Null is accepted.
void CStream::Destroy(CStream* clip)
{
    if (!clip)
        return;
    // While the flag is set Advise and Unadvise refuse, so the set cannot change under the loop. A
    // sink therefore cannot remove itself from inside OnStreamDeleted.
    clip->m_tellingSinks = true;
    for (int i = 0; i < clip->m_sinks.GetCount(); ++i)
        clip->m_sinks.GetAt(i)->OnStreamDeleted(clip);
    clip->m_tellingSinks = false;
    if (clip->m_listed && clip->m_track) {
        // Asked before the storage is released, because the count is read from it.
        if (clip->GetEventCount() > 0)
            clip->m_track->InvalidateEventCount();
        clip->m_track->GetStreams().Remove(clip);
    }
    if (clip->m_imp)
        clip->m_imp->Release(clip);
    delete clip;
}

// Puts a clip into its track's array but cannot take one out: SetListed(false) only reports
// whether the clip is already unlisted. SetListed(true) on a listed clip succeeds without adding
// it twice.
bool CStream::SetListed(bool listed)
{
    if (!listed || m_listed)
        return listed == m_listed;
    if (!m_track->GetStreams().Add(this))
        return false;
    m_listed = true;
    if (GetEventCount() > 0)
        m_track->InvalidateEventCount();
    return true;
}

void CStream::InvalidateTrackCount()
{
    if (m_track)
        m_track->InvalidateEventCount();
}

// The bridge is found through m_track, so audio events are unregistered while it still names the
// old track and registered once it names the new one. Without moveInArrays the arrays of both
// tracks are left as they are.
void CStream::MoveToTrack(CTrack* newTrack, bool moveInArrays)
{
    if (!newTrack || newTrack == m_track)
        return;
    CSeqAudBridge* oldBridge = BridgeOf(this);
    if (m_imp->GetAudioCount() && oldBridge)
        for (int i = 0; i < m_imp->GetCount(); ++i)
            if (m_imp->At(i).GetType() == CEvent::Audio)
                oldBridge->UnregisterAudioEvent(this, &m_imp->At(i));
    CTrack* oldTrack = m_track;
    if (moveInArrays && m_listed) {
        oldTrack->GetStreams().Remove(this);
        if (!newTrack->GetStreams().Add(this))
            m_listed = false; // out of memory: the clip lives on unlisted rather than lost twice
    }
    m_track = newTrack;
    CSeqAudBridge* newBridge = BridgeOf(this);
    if (m_imp->GetAudioCount() && newBridge)
        for (int i = 0; i < m_imp->GetCount(); ++i)
            if (m_imp->At(i).GetType() == CEvent::Audio)
                newBridge->RegisterAudioEvent(this, &m_imp->At(i));
    oldTrack->InvalidateEventCount();
    newTrack->InvalidateEventCount();
}

// Exchanges what two clips contain (start offset, cached end and storage), while each keeps its
// track, its observers and its take number. Pointers to either clip therefore stay good but lead
// to the other's events.
void CStream::Swap(CStream* other)
{
    if (!other || other == this)
        return;
    // Registers or unregisters the audio events of imp under the name of clip. The two are passed
    // separately because registering pairs each clip with the storage it is about to receive, not
    // with the one it still points at.
    auto eachAudio = [](CStream* clip, Imp* imp, bool reg) {
        CSeqAudBridge* bridge = BridgeOf(clip);
        if (!bridge || !imp->GetAudioCount())
            return;
        for (int i = 0; i < imp->GetCount(); ++i)
            if (imp->At(i).GetType() == CEvent::Audio) {
                if (reg)
                    bridge->RegisterAudioEvent(clip, &imp->At(i));
                else
                    bridge->UnregisterAudioEvent(clip, &imp->At(i));
            }
    };
    eachAudio(this, m_imp, false);
    eachAudio(other, other->m_imp, false);
    // Offsets change hands between the two rounds, so events are unregistered under the old offset
    // and registered under the coming one. A clip at 0 that swaps with one at 960 registers its
    // new events at 960.
    std::swap(m_startOffset, other->m_startOffset);
    eachAudio(other, m_imp, true);
    eachAudio(this, other->m_imp, true);
    // Must come before the m_imp pointers are swapped: each storage is still reached through the
    // clip it lists as its user.
    m_imp->SwapUsers(this, other->m_imp, other);
    // The cached end and its flag were worked out from the storage and offset, so they travel with
    // them.
    std::swap(m_end, other->m_end);
    std::swap(m_changed, other->m_changed);
    std::swap(m_imp, other->m_imp);
    // The listed flags stay: a clip is listed exactly when its track's array holds it, and each
    // clip keeps its place in its own track.
    m_track->InvalidateEventCount();
    other->m_track->InvalidateEventCount();
}

// --- linking -----------------------------------------------------------------------------

int CStream::CountLinkedClips() const
{
    // Clips of other songs, such as scratch songs, may share the storage too but do not count as
    // links.
    const CSet<CStream*>& users = m_imp->GetUsers();
    CSeq* song = GetSeq();
    int n = 0;
    for (int i = 0; i < users.GetCount(); ++i) {
        CStream* user = users.GetAt(i);
        if (user != this && user->GetSeq() == song)
            ++n;
    }
    return n;
}

// Gives this clip storage of its own, parting it even from linked clips of its own song, which
// SeparateFromOtherSongs keeps together. The copy is made before the old storage is released, so
// on failure the clip stays linked and unchanged.
bool CStream::Unlink()
{
    if (m_imp->GetUsers().GetCount() <= 1)
        return true;
    Imp* copy = m_imp->CloneFor(this);
    if (!copy)
        return false;
    m_imp->Release(this);
    m_imp = copy;
    m_changed = true;
    return true;
}

// The clips of other songs leave and this one stays, so its event indexes and its links within the
// song survive. If A and B of this song share storage with X and Y of another, X and Y move to one
// copy and remain linked to each other, while A and B keep the original.
bool CStream::SeparateFromOtherSongs()
{
    Imp* shared = m_imp;
    if (shared->GetUsers().GetCount() <= 1)
        return true;
    CSeq* song = GetSeq();
    // Collect first: leaving the storage changes its user set.
    int n = shared->GetUsers().GetCount();
    std::unique_ptr<CStream*[]> others(new (std::nothrow) CStream*[static_cast<size_t>(n)]);
    if (!others)
        return false;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        CStream* user = shared->GetUsers().GetAt(i);
        if (user->GetSeq() != song)
            others[count++] = user;
    }
    Imp* copy = nullptr;
    for (int i = 0; i < count; ++i) {
        CStream* user = others[i];
        if (!copy) {
            // The first clip to leave makes the copy and the rest join it. After a failure partway
            // some clips have moved and some have not, but each still has storage with the same
            // events, and the edit that asked is given up.
            copy = shared->CloneFor(user);
            if (!copy)
                return false;
        } else if (!copy->AddUser(user)) {
            return false;
        }
        // The shared storage cannot be deleted here, since this clip remains its user.
        shared->Release(user);
        user->m_imp = copy;
    }
    return true;
}

// Works storage by storage. With A, B, C and D linked and A and B selected, A gets a copy and B
// joins it, while C and D keep the original. When the loop reaches B, its storage is the copy,
// whose users are all selected, so nothing more happens. False means that some selected clips may
// still be linked to others.
bool UnlinkSelectedClips(const CSet<CStream*>& clips)
{
    bool ok = true;
    CSet<CStream::Imp*> handled;
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream::Imp* shared = clips.GetAt(c)->GetImp();
        // Also keeps a storage whose split failed from being split again for the next selected
        // clip, which would scatter the selection over several copies.
        if (handled.Contains(shared))
            continue;
        handled.Add(shared);
        const CSet<CStream*>& users = shared->GetUsers();
        int selected = 0;
        for (int i = 0; i < users.GetCount(); ++i)
            if (clips.Contains(users.GetAt(i)))
                ++selected;
        if (selected == users.GetCount())
            continue;
        // Release changes the user set, so the clips to move are listed before the first one
        // leaves.
        std::unique_ptr<CStream*[]> chosen(new (std::nothrow) CStream*[static_cast<size_t>(selected)]);
        if (!chosen)
            return false;
        int n = 0;
        for (int i = 0; i < users.GetCount(); ++i)
            if (clips.Contains(users.GetAt(i)))
                chosen[n++] = users.GetAt(i);
        CStream::Imp* copy = nullptr;
        for (int i = 0; i < n; ++i) {
            CStream* clip = chosen[i];
            if (!copy) {
                copy = shared->CloneFor(clip);
                if (!copy) {
                    ok = false;
                    break;
                }
            } else if (!copy->AddUser(clip)) {
                ok = false;
                break;
            }
            shared->Release(clip);
            clip->m_imp = copy;
            clip->m_changed = true;
        }
    }
    return ok;
}

// --- observers ---------------------------------------------------------------------------

bool CStream::Advise(IStreamAdviseSink* sink)
{
    return sink && !m_tellingSinks && m_sinks.Add(sink, 0);
}

bool CStream::Unadvise(IStreamAdviseSink* sink)
{
    return !m_tellingSinks && m_sinks.Remove(sink);
}

bool CStream::AdviseEvents(IStreamEventsAdviseSink* sink)
{
    return sink && !m_tellingEventSinks && m_eventSinks.Add(sink, 0);
}

bool CStream::UnadviseEvents(IStreamEventsAdviseSink* sink)
{
    return !m_tellingEventSinks && m_eventSinks.Remove(sink);
}

void CStream::FireEventsInserted(int first, int count)
{
    // Set before the early return, because the cached end is stale whether or not anyone observes
    // the clip.
    m_changed = true;
    if (m_eventSinks.IsEmpty())
        return;
    m_tellingEventSinks = true;
    for (int i = 0; i < m_eventSinks.GetCount(); ++i)
        m_eventSinks.GetAt(i)->OnEventsInserted(this, first, count);
    m_tellingEventSinks = false;
}

void CStream::FireEventsDeleted(int first, int count)
{
    m_changed = true;
    if (m_eventSinks.IsEmpty())
        return;
    m_tellingEventSinks = true;
    for (int i = 0; i < m_eventSinks.GetCount(); ++i)
        m_eventSinks.GetAt(i)->OnEventsDeleted(this, first, count);
    m_tellingEventSinks = false;
}

void CStream::FireEventsSwapped(int a, int b)
{
    // Leaves m_changed alone, unlike the other two: an exchange gives no event a new time, and
    // Sort marks all users once when it is done.
    if (m_eventSinks.IsEmpty())
        return;
    m_tellingEventSinks = true;
    for (int i = 0; i < m_eventSinks.GetCount(); ++i)
        m_eventSinks.GetAt(i)->OnEventsSwapped(this, a, b);
    m_tellingEventSinks = false;
}

// --- reading -----------------------------------------------------------------------------

int CStream::GetEventCount() const
{
    // A clip being copied has no storage until the copy is made, and its audio events are
    // registered with the engine while it is being made.
    return m_imp ? m_imp->GetCount() : 0;
}

CSeq* CStream::GetSeq() const
{
    return m_track ? m_track->GetSeq() : nullptr;
}

bool CStream::GetEvent(CEvent& out, int index) const
{
    if (index < 0 || index >= m_imp->GetCount())
        return false;
    // Stored times are relative to the start offset, and only the copy is made absolute: a stored
    // 240 in a clip at 960 comes out as 1200.
    out = m_imp->At(index);
    out.SetTime(static_cast<int64_t>(out.GetTime()) + m_startOffset);
    return true;
}

// The pointer leads into the storage, so the event's own time is still relative and the pointer is
// good only until the storage next changes. For an index out of range absoluteTime is not written.
const CEvent* CStream::GetEventPtr(int index, int32_t* absoluteTime) const
{
    if (index < 0 || index >= m_imp->GetCount())
        return nullptr;
    const CEvent* event = &m_imp->At(index);
    if (absoluteTime)
        *absoluteTime = event->GetTime() + m_startOffset;
    return event;
}

const CEvent* CStream::GetEventSamples(int index, int64_t* startSample, int64_t* endSample) const
{
    int32_t time = 0;
    const CEvent* event = GetEventPtr(index, &time);
    if (!event)
        return nullptr;
    const CSeq* song = GetSeq();
    int64_t start = song ? song->TicksToSamples(time) : 0;
    int64_t end;
    if (const CAudEvent* audio = event->GetAudEvent()) {
        // The event's time marks a point inside the sound, hot spot plus anchor point samples
        // after its beginning. For an event at sample 10000 with hot spot 300, anchor point 200
        // and duration 5000, the sound runs from 9500 to 14500.
        start -= audio->GetHotSpot() + audio->GetAnchorPoint();
        end = start + audio->GetDuration();
    } else {
        int32_t duration = (event->GetType() == CEvent::Note || event->GetType() == CEvent::Hairpin)
                               ? event->GetDuration() : 0;
        // The end is converted as a song position of its own; adding a converted length to the
        // start would miss a tempo change within the note. Kinds without a duration end where they
        // start.
        end = song ? song->TicksToSamples(static_cast<int64_t>(time) + duration) : 0;
    }
    if (startSample)
        *startSample = start;
    if (endSample)
        *endSample = end;
    return event;
}

// Index of the first event at or after the time, or the event count when there is none. The 64-bit
// difference and the two limits keep the cast to 32 bits exact; a time before the clip gives 0.
int CStream::FindTime(int32_t time) const
{
    int64_t rel = static_cast<int64_t>(time) - m_startOffset;
    if (rel > CEvent::MaxTime)
        return m_imp->GetCount();
    return m_imp->LowerBound(static_cast<int32_t>(std::max<int64_t>(rel, 0)));
}

int CStream::FindTimeAfter(int32_t time) const
{
    int64_t rel = static_cast<int64_t>(time) - m_startOffset;
    // Clamping to 0 as FindTime does would be wrong here. In a clip at 480 whose first event is
    // stored at 0, time 100 must give index 0, but UpperBound(0) would step past that event.
    if (rel < 0)
        return 0;
    if (rel > CEvent::MaxTime)
        return m_imp->GetCount();
    return m_imp->UpperBound(static_cast<int32_t>(rel));
}

const CEvent* CStream::FindFirstNote() const
{
    for (int i = 0; i < m_imp->GetCount(); ++i)
        if (m_imp->At(i).GetType() == CEvent::Note)
            return &m_imp->At(i);
    return nullptr;
}

// Looks at notes that start in from <= time < to; one that began earlier and still sounds is not
// counted. The outputs may be null and are written only when a note was found. The early exit and
// the break rely on ascending times.
bool CStream::GetKeyRangeIn(int32_t from, int32_t to, int* lowest, int* highest, int* sum, int* count) const
{
    int n = m_imp->GetCount();
    if (n == 0 || m_imp->At(n - 1).GetTime() + m_startOffset < from || m_imp->At(0).GetTime() + m_startOffset >= to)
        return false;
    // Both start outside the range of keys so that the first note replaces them: key 60 makes lo
    // and hi 60.
    int lo = 128, hi = -1, total = 0, notes = 0;
    for (int i = FindTime(from); i < n; ++i) {
        const CEvent& e = m_imp->At(i);
        if (e.GetTime() + m_startOffset >= to)
            break;
        if (e.GetType() != CEvent::Note)
            continue;
        int key = e.GetKey();
        lo = std::min(lo, key);
        hi = std::max(hi, key);
        total += key;
        ++notes;
    }
    if (!notes)
        return false;
    if (lowest)
        *lowest = lo;
    if (highest)
        *highest = hi;
    if (sum)
        *sum = total;
    if (count)
        *count = notes;
    return true;
}

bool CStream::GetKeyRange(int* lowest, int* highest, int* sum, int* count) const
{
    return GetKeyRangeIn(INT32_MIN, INT32_MAX, lowest, highest, sum, count);
}

// Only the first event is looked at. If it is audio, its sound begins before the event's own time,
// so the start is worked out in samples and turned back into ticks. An empty clip answers its
// start offset.
int32_t CStream::GetStartTime() const
{
    if (m_imp->GetCount() == 0)
        return m_startOffset;
    const CEvent& first = m_imp->At(0);
    int32_t t0 = first.GetTime() + m_startOffset;
    if (const CAudEvent* audio = first.GetAudEvent()) {
        if (const CSeq* song = GetSeq())
            return song->SamplesToTicks(song->TicksToSamples(t0) - audio->GetHotSpot() - audio->GetAnchorPoint());
    }
    return t0;
}

// Computed again only after m_changed was set. Every event is visited because the last one need
// not end last: a note at 0 lasting 1920 outlasts one at 960 lasting 240, so the end is 1920 and
// not 1200.
int32_t CStream::GetEndTime()
{
    if (!m_changed)
        return m_end;
    int64_t end = GetStartTime();
    const CSeq* song = GetSeq();
    for (int i = 0; i < m_imp->GetCount(); ++i) {
        const CEvent& e = m_imp->At(i);
        int64_t t = static_cast<int64_t>(e.GetTime()) + m_startOffset;
        switch (e.GetType()) {
        case CEvent::Note:
        case CEvent::Hairpin:
            t += e.GetDuration();
            break;
        case CEvent::Audio:
            if (song) {
                int64_t endSample = 0;
                GetEventSamples(i, nullptr, &endSample);
                t = song->SamplesToTicks(endSample);
            }
            break;
        default:
            break;
        }
        end = std::max(end, t);
    }
    m_end = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
    m_changed = false;
    return m_end;
}

int32_t CStream::GetLastEventTime() const
{
    int n = m_imp->GetCount();
    return n ? m_imp->At(n - 1).GetTime() + m_startOffset : GetStartTime();
}

const char* CStream::GetName() const
{
    return m_imp->GetName();
}

int CStream::GetColor() const
{
    return m_imp->GetColor();
}

int CStream::GetAudioEventCount() const
{
    return m_imp->GetAudioCount();
}

// --- editing -----------------------------------------------------------------------------

int32_t CStream::PlaceTime(int32_t absoluteTime)
{
    // The result is relative to the start offset. In an unlinked clip at 480, an event for 240
    // gives r = -240: the offset drops to 240, stored times rise by 240 and 0 is returned. With a
    // linked clip at 100, r is held at -100, the offsets become 380 and 0, and the event lands at
    // 380.
    int64_t r = static_cast<int64_t>(absoluteTime) - m_startOffset;
    if (r < 0) {
        // No user of the storage may start before tick 0: the event lands no earlier than that allows.
        const CSet<CStream*>& users = m_imp->GetUsers();
        for (int i = 0; i < users.GetCount(); ++i)
            r = std::max<int64_t>(r, -static_cast<int64_t>(users.GetAt(i)->m_startOffset));
        if (r < 0) {
            // Offsets fall by as much as stored times rise, so existing events stay at their
            // absolute times in every linked clip. The offsets go first because ShiftTimes takes
            // its upper limit from them, and the old ones could clamp the last events.
            for (int i = 0; i < users.GetCount(); ++i)
                users.GetAt(i)->m_startOffset += static_cast<int32_t>(r);
            m_imp->ShiftTimes(0, static_cast<int32_t>(-r));
            return 0;
        }
    }
    // The same stored time must stay within MaxTime even for the user that starts latest.
    int64_t limit = static_cast<int64_t>(CEvent::MaxTime) - m_imp->GetMaxUserOffset();
    return static_cast<int32_t>(std::min(r, limit));
}

bool CStream::SetEvent(int index, const CEvent& event)
{
    if (index < 0 || index >= m_imp->GetCount() || !SeparateFromOtherSongs())
        return false;
    CEvent placed(event);
    // The event keeps its index whatever its new time, so a time out of order calls for Sort
    // before searches by time can be relied on.
    placed.SetTime(PlaceTime(event.GetTime()));
    return m_imp->SetAt(index, placed);
}

bool CStream::InsertEvents(int index, const CEvent& event, int count)
{
    if (index < 0 || index > m_imp->GetCount() || count < 0 || !SeparateFromOtherSongs())
        return false;
    if (count == 0)
        return true;
    // An empty clip starts at its first event, which is then stored at relative time 0.
    if (m_imp->GetCount() == 0)
        m_startOffset = event.GetTime();
    CEvent placed(event);
    // PlaceTime may shift the stored times, but it shifts them all alike, so index still names the
    // same place.
    placed.SetTime(PlaceTime(event.GetTime()));
    return m_imp->Insert(index, placed, count);
}

bool CStream::AppendEvent(const CEvent& event)
{
    // As every other change: storage shared with another song's clip (an edit's copy and the
    // song it came from) is left to that clip.
    if (!SeparateFromOtherSongs())
        return false;
    if (m_imp->GetCount() == 0)
        m_startOffset = event.GetTime();
    CEvent placed(event);
    placed.SetTime(PlaceTime(event.GetTime()));
    return m_imp->Append(placed);
}

bool CStream::DeleteEvents(int index, int count)
{
    if (!SeparateFromOtherSongs() || !m_imp->Delete(index, count))
        return false;
    // If the first event went, the start moves up to the new first one while absolute times stay
    // the same.
    m_imp->RebaseToFirstEvent();
    return true;
}

bool CStream::DeleteEventList(const int* indexes, int count)
{
    if (!SeparateFromOtherSongs() || !m_imp->DeleteList(indexes, count))
        return false;
    m_imp->RebaseToFirstEvent();
    return true;
}

bool CStream::DeleteAll()
{
    if (!SeparateFromOtherSongs())
        return false;
    m_imp->DeleteAll();
    return true;
}

bool CStream::MergeEvents(CStream* source, int count, int32_t timeOffset)
{
    if (!source)
        return false;
    // A linked source would receive the merged events as well, so this clip first gets its own
    // storage. Merging a clip into itself needs no such step.
    if (source->m_imp == m_imp && source != this && !Unlink())
        return false;
    if (!SeparateFromOtherSongs())
        return false;
    count = std::min(count, source->GetEventCount());
    if (count <= 0)
        return true;
    // Copy first: the source may be this very clip.
    std::unique_ptr<CEvent[]> events(new (std::nothrow) CEvent[static_cast<size_t>(count)]);
    std::unique_ptr<int[]> positions(new (std::nothrow) int[static_cast<size_t>(count)]);
    if (!events || !positions)
        return false;
    for (int j = 0; j < count; ++j) {
        source->GetEvent(events[j], j);
        events[j].SetTime(static_cast<int64_t>(events[j].GetTime()) + timeOffset);
    }
    // The merge below needs ascending times; a source left unsorted by its editor is put in order.
    auto byTime = [](const CEvent& a, const CEvent& b) { return a.GetTime() < b.GetTime(); };
    if (!std::is_sorted(events.get(), events.get() + count, byTime))
        std::stable_sort(events.get(), events.get() + count, byTime);
    // Each event lands after the events of equal time, as if inserted one by one in order.
    if (m_imp->GetCount() == 0)
        m_startOffset = events[0].GetTime();
    // Called for its effect on the start offset, which has to reach back to the earliest new
    // event; the loop below works out the stored times itself.
    PlaceTime(events[0].GetTime());
    // Read after PlaceTime, which may have lowered the offsets.
    int64_t limit = static_cast<int64_t>(CEvent::MaxTime) - m_imp->GetMaxUserOffset();
    for (int j = 0; j < count; ++j) {
        // The lower bound catches events that still lie before the start because a linked clip
        // near tick 0 kept it from moving far enough.
        int64_t rel = std::clamp<int64_t>(static_cast<int64_t>(events[j].GetTime()) - m_startOffset, 0, limit);
        events[j].SetTime(rel);
        // UpperBound counts old events only, so j is added for the new ones already placed.
        // Merging times 0 and 480 into stored times 0 and 480 gives positions 1 + 0 = 1 and 2 + 1
        // = 3.
        positions[j] = m_imp->UpperBound(static_cast<int32_t>(rel)) + j;
    }
    return m_imp->InsertSorted(events.get(), positions.get(), count);
}

void CStream::Sort()
{
    if (SeparateFromOtherSongs())
        m_imp->Sort();
}

bool CStream::ShiftFrom(int32_t time, int32_t delta)
{
    bool ok = true;
    // A time inside the clip shifts the stored events from there on, which linked clips see too. A
    // time at or before the start moves the whole clip by its own offset and leaves the storage
    // alone.
    if (time > GetStartTime()) {
        if (!SeparateFromOtherSongs())
            return false;
        int64_t from = static_cast<int64_t>(time) - m_startOffset;
        // One past MaxTime is enough to select no event, and it keeps the cast within range.
        m_imp->ShiftTimes(static_cast<int32_t>(std::min<int64_t>(from, CEvent::MaxTime + 1LL)), delta);
    } else {
        ok = SetStartTime(static_cast<int64_t>(GetStartTime()) + delta);
    }
    m_changed = true;
    return ok;
}

// Changes only this clip's offset, never the shared storage, so no separation is needed. False
// means the move was made but clamped.
bool CStream::SetStartTime(int64_t time)
{
    int32_t current = GetStartTime();
    if (time == current)
        return true;
    int n = m_imp->GetCount();
    int64_t lastRel = n ? m_imp->At(n - 1).GetTime() : 0;
    // The offset moves by the difference rather than being set to time, because a clip that begins
    // with audio starts earlier than its offset.
    int64_t wanted = static_cast<int64_t>(m_startOffset) + (time - current);
    // A start before tick 0 or one that would push the last event past the 24-bit range is clamped.
    int64_t offset = std::clamp<int64_t>(wanted, 0, CEvent::MaxTime - lastRel);
    m_startOffset = static_cast<int32_t>(offset);
    m_changed = true;
    if (m_imp->GetAudioCount())
        if (CSeqAudBridge* bridge = BridgeOf(this))
            bridge->ReplaceAudioTracks();
    return offset == wanted;
}

// Without audio events this is SetStartTime at the nearest tick the song gives. With them, the
// offset moves by ticks and the bridge receives the rest.
bool CStream::SetStartSample(int64_t sample)
{
    CSeq* song = GetSeq();
    if (!song)
        return false;
    int32_t time = song->SamplesToTicks(sample);
    if (!m_imp->GetAudioCount())
        return SetStartTime(time);
    if (!SeparateFromOtherSongs())
        return false;
    int32_t oldOffset = m_startOffset;
    int n = m_imp->GetCount();
    int64_t lastRel = n ? m_imp->At(n - 1).GetTime() : 0;
    int64_t wanted = static_cast<int64_t>(m_startOffset) + (time - GetStartTime());
    int64_t offset = std::clamp<int64_t>(wanted, 0, CEvent::MaxTime - lastRel);
    m_startOffset = static_cast<int32_t>(offset);
    int64_t firstSample = 0;
    GetEventSamples(0, &firstSample, nullptr);
    // Ticks cannot express every sample: if the new offset puts the first event at sample 1000 and
    // 1003 was asked for, the bridge is given the remaining 3.
    if (CSeqAudBridge* bridge = BridgeOf(this))
        bridge->MoveAudioEvents(this, oldOffset, sample - firstSample);
    m_changed = true;
    return offset == wanted;
}

void CStream::HoldCapacity(bool hold)
{
    // The hold applies to the storage and so to every linked clip. Held storage refuses to be
    // copied, so Unlink and edits that must separate songs fail until it is let go.
    m_imp->HoldCapacity(hold);
}

bool CStream::SetName(const char* name)
{
    // Name and color belong to the storage, so linked clips in the same song change together.
    return SeparateFromOtherSongs() && m_imp->SetName(name);
}

void CStream::SetColor(int color)
{
    if (SeparateFromOtherSongs())
        m_imp->SetColor(color);
}
