// Doubly linked list of untyped slots, its index cursor and the shared node pool.
#include "QRVUtil/WPtrList.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {
// Lists may change on several threads, so the pool shared by all of them takes its own lock.
// Blocks are kept for the life of the process, chained so that they stay reachable.
struct CNodePool {
    static constexpr int kBlockNodes = 64;
    // While free, a node's memory holds the link to the next free one; once taken, the same bytes
    // hold a CNode. The free list therefore needs no memory of its own.
    union FreeNode {
        FreeNode* next;
        alignas(CWPtrList::CNode) unsigned char bytes[sizeof(CWPtrList::CNode)];
    };
    struct Block {
        Block* next;
        FreeNode nodes[kBlockNodes];
    };

    std::mutex lock;
    FreeNode* free = nullptr;
    Block* blocks = nullptr;

    // Pops the head of the free list, first adding a new block when the list is empty. The result
    // is raw memory, in which the new expression then constructs the node.
    void* Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!free) {
            Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
            if (!b)
                return nullptr;
            b->next = blocks;
            blocks = b;
            // Runs backwards so that node 0 ends up at the head and a fresh block is handed out in
            // address order.
            for (int i = kBlockNodes - 1; i >= 0; --i) {
                b->nodes[i].next = free;
                free = &b->nodes[i];
            }
        }
        FreeNode* n = free;
        free = n->next;
        return n;
    }

    // The node given back last is the next one taken. p must have come from Take and its CNode
    // must already be destroyed, because the link overwrites its bytes.
    void Give(void* p)
    {
        std::lock_guard<std::mutex> guard(lock);
        FreeNode* n = static_cast<FreeNode*>(p);
        n->next = free;
        free = n;
    }
};

CNodePool& Pool()
{
    // Never destroyed: lists in other static objects may free nodes during exit.
    static CNodePool* pool = new CNodePool;
    return *pool;
}

thread_local Slot t_spareSlot = 0;
} // namespace

// Being noexcept, it may return null; the new expression then skips the constructor and yields
// null, which InsertAt tests for.
void* CWPtrList::CNode::operator new(size_t size) noexcept
{
    if (size == sizeof(CNode))
        return Pool().Take();
    // Another size, such as that of a derived type, does not fit the pool's nodes. Operator delete
    // makes the same size test, so memory goes back to where it came from.
    return std::malloc(size);
}

void CWPtrList::CNode::operator delete(void* p, size_t size) noexcept
{
    if (!p)
        return;
    if (size == sizeof(CNode))
        Pool().Give(p);
    else
        std::free(p);
}

// The two end nodes hold no values. They give every real node a neighbour on both sides, so
// linking and unlinking need no special case at the ends.
CWPtrList::CWPtrList()
{
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
}

CWPtrList::~CWPtrList()
{
    RemoveAll();
}

// With the cursor at 4, index 5 costs one step, while index 7 starts again from the head and costs
// 8.
CWPtrList::CNode* CWPtrList::NodeAt(int i) const
{
    if (i < 0 || i >= m_count) {
        m_cursor = nullptr;
        m_cursorIndex = -1;
        return nullptr;
    }
    if (m_cursor) {
        if (i == m_cursorIndex)
            return m_cursor;
        if (i == m_cursorIndex + 1 || i == m_cursorIndex - 1) {
            CNode* n = (i > m_cursorIndex) ? m_cursor->next : m_cursor->prev;
            ++m_walkSteps;
            if (n == &m_head || n == &m_tail) {
                m_cursor = nullptr;
                m_cursorIndex = -1;
                return nullptr;
            }
            m_cursor = n;
            m_cursorIndex = i;
            return n;
        }
    }
    CNode* n = m_head.next;
    ++m_walkSteps;
    for (int k = 0; k < i; ++k) {
        n = n->next;
        ++m_walkSteps;
    }
    m_cursor = n;
    m_cursorIndex = i;
    return n;
}

Slot CWPtrList::GetAt(int i) const
{
    CNode* n = NodeAt(i);
    return n ? n->value : 0;
}

Slot& CWPtrList::ElementAt(int i)
{
    CNode* n = NodeAt(i);
    if (n)
        return n->value;
    t_spareSlot = 0;
    return t_spareSlot;
}

bool CWPtrList::InsertAt(int i, Slot v)
{
    if (i == -1)
        i = m_count;
    if (i < 0 || i > m_count)
        return false;
    // Appending needs no walk. Otherwise NodeAt leaves the cursor on the node that is about to
    // move up by one.
    CNode* before = (i == m_count) ? &m_tail : NodeAt(i);
    if (!before)
        return false;
    CNode* n = new CNode;
    if (!n)
        return false;
    n->value = v;
    n->next = before;
    n->prev = before->prev;
    before->prev->next = n;
    before->prev = n;
    ++m_count;
    // The cursor stays on its node, whose index has grown: inserting before 2 leaves the cursor on
    // the old node 2, now at 3.
    if (m_cursor && m_cursorIndex >= i)
        ++m_cursorIndex;
    return true;
}

bool CWPtrList::Find(Slot v, int& i) const
{
    if (m_count == 0 || i < 0 || i >= m_count)
        return false;
    // Each pass asks for the next index, so after reaching the start the search takes one step per
    // node.
    for (; i < m_count; ++i) {
        CNode* n = NodeAt(i);
        if (n && n->value == v)
            return true;
    }
    i = m_count;
    return false;
}

bool CWPtrList::Remove(Slot v)
{
    int i = 0;
    return Find(v, i) && RemoveAt(i);
}

bool CWPtrList::RemoveAt(int i)
{
    CNode* n = NodeAt(i);
    if (!n)
        return false;
    Unlink(n, i);
    return true;
}

void CWPtrList::Unlink(CNode* node, int index)
{
    // The cursor must leave the node before it is deleted, or the next index access would use
    // freed memory. RemoveAt always comes this way, since NodeAt has just put the cursor on the
    // node.
    if (m_cursor == node) {
        // The cursor moves on to the next node, which now has the same index.
        m_cursor = node->next;
        if (m_cursor == &m_tail) {
            m_cursor = nullptr;
            m_cursorIndex = -1;
        }
    } else if (m_cursor && m_cursorIndex > index) {
        --m_cursorIndex;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --m_count;
    delete node;
}

void CWPtrList::RemoveAll()
{
    // After each removal the cursor is already on the new first node, so emptying the list needs
    // no further walking.
    while (m_count > 0)
        RemoveAt(0);
}
