// The play-stream list (see PlayStreamList.h).
#include "engine/PlayStreamList.h"

#include "song/Stream.h"

#include <algorithm>

// Keeps clip entries in a vector, each method taking the lock for itself. A seek clears the list,
// appends the clips unsorted, sorts once and then looks up the first clip. Sorted insertion
// searches by halves and so needs a list already in order. The entries are plain pointers that the
// list does not own, so a clip has to leave it before being destroyed.
void CPlayStreamList::SetStreamPosition(CStream* clip, int32_t pos, bool sorted)
{
    if (!clip)
        return;
    CCritSecLock lock(m_lock);
    Entry e{clip, clip->FindTime(pos)};
    try {
        if (!sorted) {
            m_entries.push_back(e);
            return;
        }
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), pos,
                                   [](const Entry& a, int32_t t) { return a.clip->GetStartTime() < t; });
        m_entries.insert(it, e);
    } catch (...) {
        // Out of memory: the clip does not play, which is all that is lost.
    }
}

void CPlayStreamList::SetPosition(int index, int32_t pos)
{
    CCritSecLock lock(m_lock);
    if (index >= 0 && index < GetCount())
        m_entries[static_cast<size_t>(index)].position = m_entries[static_cast<size_t>(index)].clip->FindTime(pos);
}

void CPlayStreamList::RemoveStream(CStream* clip)
{
    CCritSecLock lock(m_lock);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].clip == clip) {
            m_entries.erase(m_entries.begin() + static_cast<long>(i));
            // Entries after the removed one move down: with m_first at 3, removing entry 1 makes
            // it 2. The clamp then keeps it on an existing entry, or at 0 when the list is empty.
            if (static_cast<int>(i) < m_first)
                --m_first;
            m_first = std::clamp(m_first, 0, std::max(GetCount() - 1, 0));
            return;
        }
    }
}

void CPlayStreamList::SortStreams()
{
    CCritSecLock lock(m_lock);
    int n = GetCount();
    // Ten entries are sorted with gaps 5, 2 and 1; the last pass is a plain insertion sort.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0; j -= gap) {
                Entry& a = m_entries[static_cast<size_t>(j)];
                Entry& b = m_entries[static_cast<size_t>(j + gap)];
                if (b.clip->GetStartTime() >= a.clip->GetStartTime())
                    break;
                std::swap(a, b);
            }
        }
    }
}

void CPlayStreamList::FindFirstStream(int32_t tick)
{
    CCritSecLock lock(m_lock);
    m_first = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CStream* clip = m_entries[static_cast<size_t>(i)].clip;
        if (clip->GetStartTime() <= tick && clip->GetEndTime() >= tick) {
            m_first = i;
            return;
        }
    }
}

void CPlayStreamList::ClearPlayStreams()
{
    CCritSecLock lock(m_lock);
    m_entries.clear();
    m_first = 0;
}
