// Typed doubly linked list with an index cursor over CWPtrList.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/Slot.h"
#include "QRVUtil/WPtrList.h"

// Index access is constant time for the same, next or previous index; it moves the cursor, so
// even reading changes the list. Never owns what its pointer elements point to.
template <class T>
class CWList : public CCollection {
    static_assert(kFitsSlot<T>, "CWList elements must be at most pointer-sized");

public:
    CWList() = default;
    ~CWList() override = default;

    int GetCount() const { return m_list.GetCount(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    // A value of 0 (null) when i is out of range.
    T GetAt(int i) const { return FromSlot<T>(m_list.GetAt(i)); }
    // Out of range, a harmless spare slot reading 0.
    CSlotRef<T> ElementAt(int i) { return CSlotRef<T>(m_list.ElementAt(i)); }

    bool InsertAt(int i, T v) { return m_list.InsertAt(i, ToSlot(v)); }
    bool Add(T v) { return m_list.InsertAt(-1, ToSlot(v)); }
    bool Find(T v, int& i) const { return m_list.Find(ToSlot(v), i); }
    bool Remove(T v) { return m_list.Remove(ToSlot(v)); }
    bool RemoveAt(int i) { return m_list.RemoveAt(i); }
    void RemoveAll() { m_list.RemoveAll(); }

    CWPtrList& Worker() { return m_list; }

private:
    CWPtrList m_list;
};
