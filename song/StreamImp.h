// CStream::Imp: the time-sorted event array that linked clips share, grown in steps of 256 events.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"
#include "song/Stream.h"

class CStream::Imp {
public:
    enum { Granule = 256 };
    static constexpr int MaxCount = 0x7FFFFEFF;

    static Imp* Create(CStream* firstUser, int capacityHint);
    Imp* CloneFor(CStream* newUser) const;
    bool AddUser(CStream* clip);
    bool Release(CStream* clip);
    // This storage takes otherClip as user in place of clip.
    bool ReplaceUser(CStream* clip, CStream* otherClip);
    // This storage's user clip and the other storage's user otherClip trade places.
    void SwapUsers(CStream* clip, Imp* other, CStream* otherClip);

    bool SetAt(int index, const CEvent& event);
    bool Insert(int index, const CEvent& event, int count);
    bool Append(const CEvent& event);
    // Inserts sorted events at the given final positions (ascending) in one pass over the buffer.
    bool InsertSorted(CEvent* events, const int* positions, int count);
    bool Delete(int index, int count);
    // Deletes the events at the indexes (strictly ascending) in one pass over the buffer; the
    // deletions are told from the last to the first, so that each told index is still valid.
    bool DeleteList(const int* indexes, int count);
    void DeleteAll();
    int LowerBound(int32_t time) const;
    int UpperBound(int32_t time) const;
    void Sort();
    void ShiftTimes(int32_t from, int32_t delta);
    // After a deletion: brings the first event back to relative time 0, moving every user's
    // start by as much, so that no absolute time moves.
    void RebaseToFirstEvent();
    bool SetCount(int count);
    void HoldCapacity(bool hold);

    const CSet<CStream*>& GetUsers() const { return m_users; }
    const char* GetName() const { return m_name ? m_name : ""; }
    bool SetName(const char* name);
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsHeld() const { return m_hold; }
    int GetAudioCount() const { return m_audioCount; }
    int GetColor() const { return m_color; }
    void SetColor(int color) { m_color = color; }
    CEvent& At(int index) const { return m_buffer[index]; }
    // The largest start offset among the users: stored times must stay within MaxTime of it.
    int32_t GetMaxUserOffset() const;
    void MarkUsersChanged() const;

private:
    Imp() = default;
    ~Imp();
    Imp(const Imp&) = delete;
    Imp& operator=(const Imp&) = delete;

    void RegisterAudio(const CEvent& event);
    void UnregisterAudio(const CEvent& event);
    void TellInserted(int first, int count) const;
    void TellDeleted(int first, int count) const;
    bool AnyEventSinks() const;
    void ExchangeSlots(int a, int b);

    CSet<CStream*> m_users;
    char* m_name = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    bool m_hold = false;
    CEvent* m_buffer = nullptr;
    int m_audioCount = 0;
    int m_color = -1;
};
