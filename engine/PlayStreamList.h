// The clips of the play song that take part in playback, in order of start time, each with its
// play position, and the index of the first clip not yet fully rendered. Filled at every seek;
// the recorder adds its takes while recording.
// Threads: the play thread renders from the list, the user-interface thread fills it at a seek and
// the input thread's recorder adds takes, all under Lock(); the functions that change it take it.
#pragma once

#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CStream;

class CPlayStreamList {
public:
    struct Entry {
        CStream* clip;
        int position;   // index of the first event at or after the stream position
    };

    // Sets the clip's position to its first event at or after pos and lists it: sorted by start
    // time, or at the end when sorted is false (the caller sorts afterwards).
    void SetStreamPosition(CStream* clip, int32_t pos, bool sorted);
    void SetPosition(int index, int32_t pos);
    void RemoveStream(CStream* clip);
    // Shell sort by start time; clips only move when a later one starts strictly earlier.
    void SortStreams();
    // The first clip that starts at or before the tick and ends at or after it, else 0.
    void FindFirstStream(int32_t tick);
    void ClearPlayStreams();

    // A caller that walks the list holds Lock() across the walk.
    int GetCount() const REQUIRES(m_lock) { return static_cast<int>(m_entries.size()); }
    const Entry& At(int index) const REQUIRES(m_lock) { return m_entries[static_cast<size_t>(index)]; }
    int GetFirstUnfinished() const REQUIRES(m_lock) { return m_first; }
    void SetFirstUnfinished(int index) REQUIRES(m_lock) { m_first = index; }
    CCritSec& Lock() RETURN_CAPABILITY(m_lock) { return m_lock; }

    // Set when a take clip gets its first event: the next fill sorts again.
    void SetResync(bool on) { m_resync.store(on); }
    bool TakeResync() { return m_resync.exchange(false); }

private:
    // Guards the entries, their clips' play positions and the first unfinished index. Taken after
    // the renderer's render lock, never before it (the order in MidiRenderer.h).
    CCritSec m_lock;
    std::vector<Entry> m_entries GUARDED_BY(m_lock);
    int m_first GUARDED_BY(m_lock) = 0;
    std::atomic<bool> m_resync{false};
};
