// Shared event storage: capacity steps, insertion, deletion, searching, sorting and time shifts.
#include "song/StreamImp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "song/Seq.h"
#include "song/SeqAudBridge.h"
#include "song/SeqHeap.h"
#include "song/Track.h"

namespace {

size_t Bytes(int slots)
{
    return static_cast<size_t>(slots) * sizeof(CEvent);
}

// Rounds up to whole granules with at least one slot to spare: 0 to Granule - 1 events need one
// granule, exactly Granule events need two.
int CapacityFor(int count)
{
    return static_cast<int>((static_cast<int64_t>(count) + CStream::Imp::Granule) / CStream::Imp::Granule *
                            CStream::Imp::Granule);
}

// A zeroed slot owns no payload. Slots gained by growth or vacated by deletion are zeroed, so an
// event assigned there meets no stale handle.
void ZeroSlots(CEvent* first, int count)
{
    if (count > 0)
        std::memset(static_cast<void*>(first), 0, Bytes(count));
}

CSeqAudBridge* StreamBridge(const CStream* clip)
{
    CSeq* song = clip->GetSeq();
    return song ? song->GetAudBridge() : nullptr;
}

} // namespace

// A negative hint counts as 0 and one above MaxCount is cut to it. Without a first user the
// storage starts with an empty user set.
CStream::Imp* CStream::Imp::Create(CStream* firstUser, int capacityHint)
{
    Imp* imp = new (std::nothrow) Imp;
    if (!imp)
        return nullptr;
    int capacity = CapacityFor(capacityHint < 0 ? 0 : std::min(capacityHint, MaxCount));
    imp->m_buffer = static_cast<CEvent*>(SeqHeapAlloc(ESeqHeap::Events, Bytes(capacity)));
    if (!imp->m_buffer || (firstUser && !imp->m_users.Add(firstUser))) {
        delete imp;
        return nullptr;
    }
    ZeroSlots(imp->m_buffer, capacity);
    imp->m_capacity = capacity;
    return imp;
}

CStream::Imp::~Imp()
{
    // The slots are raw heap memory for which no destructors run, so the payloads of the counted
    // events are freed here.
    for (int i = 0; i < m_count; ++i)
        m_buffer[i].FreePayload();
    SeqHeapFree(ESeqHeap::Events, m_buffer, Bytes(m_capacity));
    std::free(m_name);
}

// Makes separate storage with the same events, name and color, whose only user is newUser. Storage
// under a capacity hold is not copied, and null is returned as when memory runs out.
CStream::Imp* CStream::Imp::CloneFor(CStream* newUser) const
{
    if (m_hold)
        return nullptr;
    // CapacityFor always adds a spare slot, so asking for m_capacity - 1 gives the same capacity
    // again, where m_capacity would give one granule more.
    Imp* copy = Create(newUser, m_capacity - 1);
    if (!copy)
        return nullptr;
    if (!copy->SetName(m_name)) {
        copy->m_users.RemoveAll();
        delete copy;
        return nullptr;
    }
    copy->m_color = m_color;
    copy->m_count = m_count;
    for (int i = 0; i < m_count; ++i) {
        // Copied by assignment, not as bytes: with the same handle in both storages, each would
        // free the payload.
        copy->m_buffer[i] = m_buffer[i];
        if (m_buffer[i].GetType() == CEvent::Audio) {
            ++copy->m_audioCount;
            if (CSeqAudBridge* bridge = newUser ? StreamBridge(newUser) : nullptr)
                bridge->RegisterAudioEvent(newUser, &copy->m_buffer[i]);
        }
    }
    return copy;
}

bool CStream::Imp::AddUser(CStream* clip)
{
    // The clip may belong to another song with its own bridge, so the audio events already stored
    // are registered under the new user as well.
    if (!m_users.Add(clip))
        return false;
    if (m_audioCount) {
        if (CSeqAudBridge* bridge = StreamBridge(clip))
            for (int i = 0; i < m_count; ++i)
                if (m_buffer[i].GetType() == CEvent::Audio)
                    bridge->RegisterAudioEvent(clip, &m_buffer[i]);
    }
    return true;
}

bool CStream::Imp::Release(CStream* clip)
{
    if (!m_users.Remove(clip))
        return false;
    if (m_users.IsEmpty()) {
        delete this;
        return true;
    }
    if (m_audioCount) {
        if (CSeqAudBridge* bridge = StreamBridge(clip))
            for (int i = 0; i < m_count; ++i)
                if (m_buffer[i].GetType() == CEvent::Audio)
                    bridge->UnregisterAudioEvent(clip, &m_buffer[i]);
    }
    return true;
}

bool CStream::Imp::ReplaceUser(CStream* clip, CStream* otherClip)
{
    if (!m_users.Remove(clip))
        return false;
    return m_users.Add(otherClip);
}

// Changes only the user sets. CStream::Swap handles the audio registrations and the m_imp
// pointers. When both clips share one storage, its set is already right.
void CStream::Imp::SwapUsers(CStream* clip, Imp* other, CStream* otherClip)
{
    if (!other || other == this)
        return;
    ReplaceUser(clip, otherClip);
    other->ReplaceUser(otherClip, clip);
}

bool CStream::Imp::SetName(const char* name)
{
    // The new name is copied before the old one is freed, so a failure keeps the old name and
    // passing the current name in is harmless. Null and empty names are both stored as null.
    char* copy = nullptr;
    if (name && *name) {
        copy = strdup(name);
        if (!copy)
            return false;
    }
    std::free(m_name);
    m_name = copy;
    return true;
}

// The highest start offset among the users, or 0 without users. Stored times must stay at or below
// MaxTime minus this value so that every user's absolute times fit.
int32_t CStream::Imp::GetMaxUserOffset() const
{
    int32_t offset = 0;
    for (int i = 0; i < m_users.GetCount(); ++i)
        offset = std::max(offset, m_users.GetAt(i)->m_startOffset);
    return offset;
}

void CStream::Imp::MarkUsersChanged() const
{
    for (int i = 0; i < m_users.GetCount(); ++i)
        m_users.GetAt(i)->m_changed = true;
}

bool CStream::Imp::AnyEventSinks() const
{
    for (int i = 0; i < m_users.GetCount(); ++i)
        if (!m_users.GetAt(i)->m_eventSinks.IsEmpty())
            return true;
    return false;
}

void CStream::Imp::RegisterAudio(const CEvent& event)
{
    ++m_audioCount;
    // Each user registers the event for itself, since linked clips place it at different offsets
    // and may belong to songs with different bridges.
    for (int i = 0; i < m_users.GetCount(); ++i) {
        CStream* user = m_users.GetAt(i);
        if (CSeqAudBridge* bridge = StreamBridge(user))
            bridge->RegisterAudioEvent(user, &event);
    }
}

void CStream::Imp::UnregisterAudio(const CEvent& event)
{
    --m_audioCount;
    for (int i = 0; i < m_users.GetCount(); ++i) {
        CStream* user = m_users.GetAt(i);
        if (CSeqAudBridge* bridge = StreamBridge(user))
            bridge->UnregisterAudioEvent(user, &event);
    }
}

void CStream::Imp::TellInserted(int first, int count) const
{
    for (int i = 0; i < m_users.GetCount(); ++i) {
        CStream* user = m_users.GetAt(i);
        // The track's count is invalidated before observers are called, so a sink that asks for it
        // does not get the old one.
        user->InvalidateTrackCount();
        user->FireEventsInserted(first, count);
    }
}

void CStream::Imp::TellDeleted(int first, int count) const
{
    for (int i = 0; i < m_users.GetCount(); ++i) {
        CStream* user = m_users.GetAt(i);
        user->InvalidateTrackCount();
        user->FireEventsDeleted(first, count);
    }
}

// Sets the event count and fits the capacity to it; the caller fills or clears the slots. The
// buffer may move, so pointers into it taken earlier are no longer good.
bool CStream::Imp::SetCount(int count)
{
    if (count < 0 || count > MaxCount)
        return false;
    int wanted = CapacityFor(count);
    // A hold prevents only shrinking; growth still goes through.
    if (wanted != m_capacity && !(wanted < m_capacity && m_hold)) {
        void* grown = SeqHeapRealloc(ESeqHeap::Events, m_buffer, Bytes(m_capacity), Bytes(wanted));
        if (!grown)
            return false;
        m_buffer = static_cast<CEvent*>(grown);
        if (wanted > m_capacity)
            ZeroSlots(m_buffer + m_capacity, wanted - m_capacity);
        m_capacity = wanted;
    }
    m_count = count;
    return true;
}

void CStream::Imp::HoldCapacity(bool hold)
{
    m_hold = hold;
    // Letting go gives back the capacity that deletions left unused during the hold.
    if (!hold)
        SetCount(m_count);
}

bool CStream::Imp::SetAt(int index, const CEvent& event)
{
    if (index < 0 || index >= m_count)
        return false;
    // The old event leaves the bridge before its slot is overwritten. Indexes do not change, so
    // users are only marked and no observer is told.
    if (m_buffer[index].GetType() == CEvent::Audio)
        UnregisterAudio(m_buffer[index]);
    m_buffer[index] = event;
    if (m_buffer[index].GetType() == CEvent::Audio)
        RegisterAudio(m_buffer[index]);
    MarkUsersChanged();
    return true;
}

bool CStream::Imp::Insert(int index, const CEvent& event, int count)
{
    // The room left is compared instead of the sum, which could overflow.
    if (index < 0 || index > m_count || count < 0 || count > MaxCount - m_count)
        return false;
    if (count == 0)
        return true;
    int oldCount = m_count;
    if (!SetCount(oldCount + count))
        return false;
    std::memmove(static_cast<void*>(m_buffer + index + count), m_buffer + index, Bytes(oldCount - index));
    // After the move these slots still hold the bytes of events that now live further up.
    // Assigning over them would treat those handles as the slots' own.
    ZeroSlots(m_buffer + index, count);
    for (int i = index; i < index + count; ++i) {
        m_buffer[i] = event;
        if (m_buffer[i].GetType() == CEvent::Audio)
            RegisterAudio(m_buffer[i]);
    }
    TellInserted(index, count);
    return true;
}

bool CStream::Imp::Append(const CEvent& event)
{
    if (!SetCount(m_count + 1))
        return false;
    // Taken only after SetCount, which may have moved the buffer.
    CEvent& slot = m_buffer[m_count - 1];
    slot = event;
    if (slot.GetType() == CEvent::Audio)
        RegisterAudio(slot);
    TellInserted(m_count - 1, 1);
    return true;
}

// Inserts count events at their final positions and takes over their payloads, leaving the
// caller's array zeroed. On failure the caller's events are untouched.
bool CStream::Imp::InsertSorted(CEvent* events, const int* positions, int count)
{
    if (count <= 0)
        return true;
    if (count > MaxCount - m_count)
        return false;
    for (int k = 0; k < count; ++k) // strictly ascending final positions within the grown array
        if (positions[k] < (k ? positions[k - 1] + 1 : 0) || positions[k] > m_count + k)
            return false;
    int oldCount = m_count;
    if (!SetCount(oldCount + count))
        return false;
    // Merge from the back so that every event moves once.
    int src = oldCount - 1;
    // The old events between this position and the next go up first, then the new event is placed.
    // With old a, b, c and positions 1 and 3 for X and Y: c moves to 4, Y goes to 3, b moves to 2
    // and X goes to 1, giving a X b Y c.
    for (int k = count - 1; k >= 0; --k) {
        int target = positions[k];
        int dst = target + 1;
        int gapEnd = (k + 1 < count ? positions[k + 1] : oldCount + count);
        int move = gapEnd - dst;
        if (move > 0) {
            std::memmove(static_cast<void*>(m_buffer + dst), m_buffer + src - move + 1, Bytes(move));
            src -= move;
        }
        std::memcpy(static_cast<void*>(m_buffer + target), &events[k], sizeof(CEvent));
        std::memset(static_cast<void*>(&events[k]), 0, sizeof(CEvent)); // ownership moved into the slot
        if (m_buffer[target].GetType() == CEvent::Audio)
            RegisterAudio(m_buffer[target]);
    }
    // Report runs of adjacent positions in ascending order, as if inserted one run at a time.
    for (int k = 0; k < count;) {
        int run = 1;
        while (k + run < count && positions[k + run] == positions[k] + run)
            ++run;
        // Ascending order makes final positions valid as insertion indexes: positions 1, 2 and 5
        // are told as two events at 1, then one at 5.
        TellInserted(positions[k], run);
        k += run;
    }
    return true;
}

bool CStream::Imp::Delete(int index, int count)
{
    if (index < 0 || count < 0 || index > m_count || count > m_count - index)
        return false;
    if (count == 0)
        return true;
    for (int i = index; i < index + count; ++i) {
        if (m_buffer[i].GetType() == CEvent::Audio)
            UnregisterAudio(m_buffer[i]);
        m_buffer[i].FreePayload();
    }
    std::memmove(static_cast<void*>(m_buffer + index), m_buffer + index + count, Bytes(m_count - index - count));
    // The vacated tail holds stale copies of moved handles: clear it so no payload is freed twice.
    ZeroSlots(m_buffer + m_count - count, count);
    SetCount(m_count - count); // shrinking never fails in a way that loses events
    TellDeleted(index, count);
    return true;
}

// The indexes must be strictly ascending and in range. They are all checked before anything is
// touched, so a bad list changes nothing.
bool CStream::Imp::DeleteList(const int* indexes, int count)
{
    if (count <= 0)
        return true;
    for (int k = 0; k < count; ++k)
        if (indexes[k] < (k ? indexes[k - 1] + 1 : 0) || indexes[k] >= m_count)
            return false;
    for (int k = 0; k < count; ++k) {
        CEvent& e = m_buffer[indexes[k]];
        if (e.GetType() == CEvent::Audio)
            UnregisterAudio(e);
        e.FreePayload();
    }
    // Each kept run moves once, down over the gaps left so far.
    int dst = indexes[0];
    // With 7 events and indexes 1, 2 and 5, events 3 and 4 move to 1 and 2, then event 6 moves to
    // 3, which leaves the last three slots to clear.
    for (int k = 0; k < count; ++k) {
        int runStart = indexes[k] + 1;
        int runEnd = k + 1 < count ? indexes[k + 1] : m_count;
        int run = runEnd - runStart;
        if (run > 0) {
            std::memmove(static_cast<void*>(m_buffer + dst), m_buffer + runStart, Bytes(run));
            dst += run;
        }
    }
    ZeroSlots(m_buffer + m_count - count, count);
    SetCount(m_count - count);
    // Runs are told from the highest down, so no report shifts the indexes of a later one: for 1,
    // 2 and 5, first one event at 5, then two at 1.
    for (int k = count - 1; k >= 0;) {
        int run = 1;
        while (k - run >= 0 && indexes[k - run] == indexes[k] - run)
            ++run;
        TellDeleted(indexes[k] - run + 1, run);
        k -= run;
    }
    return true;
}

void CStream::Imp::DeleteAll()
{
    if (m_count > 0)
        Delete(0, m_count);
}

// Index of the first event at or after a relative time, or m_count if there is none. Like
// UpperBound, it needs ascending times.
int CStream::Imp::LowerBound(int32_t time) const
{
    const CEvent* begin = m_buffer;
    const CEvent* it = std::lower_bound(begin, begin + m_count, time,
                                        [](const CEvent& e, int32_t t) { return e.GetTime() < t; });
    return static_cast<int>(it - begin);
}

int CStream::Imp::UpperBound(int32_t time) const
{
    const CEvent* begin = m_buffer;
    const CEvent* it = std::upper_bound(begin, begin + m_count, time,
                                        [](int32_t t, const CEvent& e) { return t < e.GetTime(); });
    return static_cast<int>(it - begin);
}

// Exchanges the raw 8 bytes of two slots, so payload handles change places without being copied or
// freed. This holds only while CEvent is exactly 8 bytes, as the word copies in Sort also require.
void CStream::Imp::ExchangeSlots(int a, int b)
{
    uint64_t tmp;
    std::memcpy(&tmp, &m_buffer[a], sizeof tmp);
    std::memcpy(static_cast<void*>(&m_buffer[a]), &m_buffer[b], sizeof tmp);
    std::memcpy(static_cast<void*>(&m_buffer[b]), &tmp, sizeof tmp);
    for (int u = 0; u < m_users.GetCount(); ++u)
        m_users.GetAt(u)->FireEventsSwapped(a, b);
}

void CStream::Imp::Sort()
{
    int n = m_count;
    int firstUnsorted = 1;
    while (firstUnsorted < n && m_buffer[firstUnsorted - 1].GetTime() <= m_buffer[firstUnsorted].GetTime())
        ++firstUnsorted;
    if (firstUnsorted >= n) {
        // Marked even when already in order, because ShiftTimes leaves the marking to Sort after
        // changing times.
        MarkUsersChanged();
        return;
    }
    // A stable order by time (events of equal time keep their order) found on packed keys, so that
    // sorting costs n log n and at most n - 1 reported exchanges.
    std::unique_ptr<uint64_t[]> keys(new (std::nothrow) uint64_t[static_cast<size_t>(n)]);
    if (!keys) {
        // Without scratch memory: Shell sort in place, gaps halving from n / 2.
        for (int gap = n / 2; gap > 0; gap /= 2)
            for (int i = gap; i < n; ++i)
                for (int b = i - gap; b >= 0 && m_buffer[b + gap].GetTime() < m_buffer[b].GetTime(); b -= gap)
                    ExchangeSlots(b, b + gap);
        MarkUsersChanged();
        return;
    }
    // The time sits above the old index, so equal times compare by index and std::sort keeps their
    // order. Stored times are never negative, so the widening cast is exact.
    for (int i = 0; i < n; ++i)
        keys[i] = static_cast<uint64_t>(m_buffer[i].GetTime()) << 32 | static_cast<uint32_t>(i);
    std::sort(keys.get(), keys.get() + n);

    if (!AnyEventSinks()) {
        // Nobody follows indexes: gather the words in their new order.
        std::unique_ptr<uint64_t[]> words(new (std::nothrow) uint64_t[static_cast<size_t>(n)]);
        if (words) {
            for (int i = 0; i < n; ++i)
                std::memcpy(&words[i], &m_buffer[static_cast<uint32_t>(keys[i])], sizeof(CEvent));
            std::memcpy(static_cast<void*>(m_buffer), words.get(), Bytes(n));
            MarkUsersChanged();
            return;
        }
    }
    // Apply the order by exchanges along its cycles, reporting each. keys[i] now holds in its low
    // half the old index of the event that belongs at i; a done slot points at itself.
    auto from = [&](int i) { return static_cast<int>(static_cast<uint32_t>(keys[i])); };
    auto setDone = [&](int i) { keys[i] = static_cast<uint32_t>(i); };
    // For times 30, 10, 20 the low halves are 1, 2, 0. Exchanging slots 0 and 1 gives 10, 30, 20,
    // and exchanging 1 and 2 gives 10, 20, 30. Slot 2 then names 0, where the cycle began, and the
    // walk ends. Finished slots point at themselves and are skipped.
    for (int i = 0; i < n; ++i) {
        int j = i;
        while (from(j) != i && from(j) != j) {
            int k = from(j);
            ExchangeSlots(j, k);
            setDone(j);
            j = k;
        }
        setDone(j);
    }
    MarkUsersChanged();
}

// Brings the first stored time back to 0 without moving anything in the song. Stored times 240 and
// 480 in a clip at 1000 become 0 and 240 in a clip at 1240, and every linked clip's offset rises
// by the same 240.
void CStream::Imp::RebaseToFirstEvent()
{
    if (m_count == 0)
        return;
    int32_t c = m_buffer[0].GetTime();
    if (c <= 0)
        return;
    for (int i = 0; i < m_users.GetCount(); ++i)
        m_users.GetAt(i)->m_startOffset += c;
    ShiftTimes(0, -c);
}

// Shifts events from a relative time on, clamping each to the range that suits all users. Clamped
// events may end up at the same time.
void CStream::Imp::ShiftTimes(int32_t from, int32_t delta)
{
    int first = LowerBound(from);
    int64_t limit = static_cast<int64_t>(CEvent::MaxTime) - GetMaxUserOffset();
    for (int i = first; i < m_count; ++i) {
        int64_t t = static_cast<int64_t>(m_buffer[i].GetTime()) + delta;
        m_buffer[i].SetTime(std::clamp<int64_t>(t, 0, limit));
    }
    // Events moved back can pass those that stayed: times 0, 100, 200 shifted from 150 by -150
    // become 0, 100, 50. When all events move, or they move later, the order holds.
    if (delta < 0 && first > 0)
        Sort();
    else
        MarkUsersChanged();
    if (m_audioCount) {
        // Users in one song share a bridge, so the bridges are gathered in a set before any is
        // told to place its audio again.
        CSet<CSeqAudBridge*> bridges;
        for (int i = 0; i < m_users.GetCount(); ++i)
            if (CSeqAudBridge* bridge = StreamBridge(m_users.GetAt(i)))
                bridges.Add(bridge);
        for (int i = 0; i < bridges.GetCount(); ++i)
            bridges.GetAt(i)->ReplaceAudioTracks();
    }
}
