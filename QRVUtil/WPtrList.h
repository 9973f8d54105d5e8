// Doubly linked list of untyped pointer-sized slots with an index cursor; the worker under CWList.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/Slot.h"

#include <cstddef>

// Index access goes through a cursor that remembers the node last reached, so a loop over the
// indexes costs one step per element. Reading by index moves the cursor: even readers change the
// list, and a list shared between threads needs its owner's lock.
class CWPtrList : public CCollection {
public:
    struct CNode {
        CNode* next = nullptr;
        CNode* prev = nullptr;
        Slot value = 0;

        // Nodes come from a process-wide pool of 64-node blocks; null when no block can be had.
        static void* operator new(size_t size) noexcept;
        static void operator delete(void* p, size_t size) noexcept;
    };

    CWPtrList();
    ~CWPtrList() override;
    CWPtrList(const CWPtrList&) = delete;
    CWPtrList& operator=(const CWPtrList&) = delete;

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_head.next == &m_tail; }

    // The node at i through the cursor; null (and the cursor cleared) when i is out of range.
    CNode* NodeAt(int i) const;
    // The value at i; 0 when i is out of range.
    Slot GetAt(int i) const;
    // The value slot at i; out of range, a per-thread spare slot reset to 0, so that a write
    // through it harms nothing and a read gives 0.
    Slot& ElementAt(int i);
    // i equal to the count, or -1, appends; otherwise inserts before index i.
    bool InsertAt(int i, Slot v);
    bool Add(Slot v) { return InsertAt(-1, v); }
    // From index i onward: true with i at the match; when not found false with i = count.
    bool Find(Slot v, int& i) const;
    bool Remove(Slot v);
    bool RemoveAt(int i);
    void RemoveAll();

    // The cursor, for tests of the stepping rules: its index (-1 when none) and the steps that
    // index access has walked since construction.
    int GetCursorIndex() const { return m_cursorIndex; }
    long GetWalkSteps() const { return m_walkSteps; }

private:
    void Unlink(CNode* node, int index);

    // The cursor is mutable so that const readers can walk; see the class comment.
    mutable CNode m_head;
    mutable CNode m_tail;
    int m_count = 0;
    mutable CNode* m_cursor = nullptr;
    mutable int m_cursorIndex = -1;
    mutable long m_walkSteps = 0;
};
