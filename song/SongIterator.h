// CSongIterator: the events of every clip of a set of tracks as one time-ordered sequence,
// addressed by a running index, without copying events.
#pragma once

#include <cstdint>
#include <memory>

#include "QRVUtil/Dict.h"

class CEvent;
class CStream;
class CTrack;

class CSongIterator {
public:
    explicit CSongIterator(const CDict<int, CTrack*>& tracks) : m_tracks(tracks) {}
    CSongIterator(const CSongIterator&) = delete;
    CSongIterator& operator=(const CSongIterator&) = delete;

    // Rebuilds the clip cursors and positions at the first event at or after the time.
    int SeekTime(int32_t time);
    // The same without rebuilding, after events changed but not the set of clips.
    int Reseek(int32_t time);
    int IndexAfterTime(int32_t time);
    bool GetAt(int index, CStream** clip, int* indexInClip);
    bool GetEventAt(CEvent& out, int index);
    const CEvent* PeekEventAt(int index, int32_t* absoluteTime);
    int GetCount() const { return m_total; }
    int GetPosition() const { return m_position; }

private:
    struct Cursor {
        CStream* clip;
        int next;
    };
    static constexpr int32_t AtEnd = INT32_MAX;

    void Rebuild();
    void Position(int32_t time);
    void SelectNext();
    bool StepForward();
    bool StepBack();
    int32_t NextTimeOf(int entry) const;

    const CDict<int, CTrack*>& m_tracks;
    int m_position = 0;
    int m_total = 0;
    std::unique_ptr<Cursor[]> m_cursors;
    std::unique_ptr<int32_t[]> m_nextTimes; // absolute time of each cursor's next event, AtEnd when none
    int m_clipCount = 0;
    int m_selected = -1;
};
