// The event list's rows: the clips of the view's tracks as one sequence of shown events in time
// order, numbered 0..N-1. At equal times a lower track comes first, then an earlier clip of the
// track, then the clip's own order; stepping back visits the rows in exactly the reverse order.
// The cursor keeps a current row, so that painting consecutive rows costs one step each. It does
// not watch the song: the view rebuilds it whenever the song may have changed.
#pragma once

#include "QRVUtil/Dict.h"
#include "QRVUtil/Set.h"
#include "song/Event.h"

#include <cstdint>
#include <vector>

class CStream;
class CTrack;

class CEventListCursor {
public:
    // One clip's place. index is on a shown event or equals the clip's event count (at end).
    // With kinds hidden, the clip's shown indexes are listed once per rebuild, so that counting
    // the shown events before a time is a bisection, not a walk.
    struct StreamPos {
        CStream* clip = nullptr;
        int index = 0;
        std::vector<int> shown;  // ascending indexes of shown events; unused while all are shown
        bool filtered = false;
        int rank = 0;  // shown events before index

        bool SeekFirst();
        // Places index on the first shown event at or after time; answers the shown events before.
        int CountBefore(int32_t time);
        bool HasShownBefore() const { return rank > 0; }
        bool AtEnd() const;
        bool StepForward();
        bool StepBack();
        int CountShown() const;
        // The absolute time of the event at index (not at end), and of the shown one before it.
        int32_t HeadTime() const;
        int32_t PreviousTime() const;

    private:
        int IndexOfRank(int r) const;
    };

    explicit CEventListCursor(const CDict<int, CTrack*>* tracks);
    CEventListCursor(const CEventListCursor&) = delete;
    CEventListCursor& operator=(const CEventListCursor&) = delete;

    void Rebuild();
    // Positions on the first shown event at or after time; answers its row (the number of shown
    // events before time).
    int SeekTime(int32_t time);
    int RebuildAndSeek(int32_t time);
    bool Next();
    bool Prev();
    int Seek(int row);
    bool GetCurrent(CStream** clip, int* index) const;
    bool GetAt(int row, CStream** clip, int* index);
    // A copy of the event at the row with its absolute time; false past the end. The caller
    // releases the copy's payload (the copy's destructor does).
    bool GetEventAt(int row, CEvent* out);
    const CEvent* GetEventPtrAt(int row, int32_t* time);
    // The row of an event; the total when it is hidden or gone.
    int FindEvent(CStream* clip, int index);

    bool IsShown(CEvent::Type kind) const { return !m_hidden.Contains(kind); }
    void SetKindShown(CEvent::Type kind, bool show);
    void ToggleKind(CEvent::Type kind) { SetKindShown(kind, !IsShown(kind)); }
    bool IsKindShown(int kind) const { return !m_hidden.Contains(static_cast<CEvent::Type>(kind)); }

    int GetPosition() const { return m_position; }
    int GetTotal() const { return m_total; }
    int GetEntryCount() const { return static_cast<int>(m_positions.size()); }

private:
    // The entry whose head event comes first (ties to the lowest entry), or -1.
    int PickEarliest() const;

    int m_position = 0;
    int m_total = 0;
    std::vector<StreamPos> m_positions;
    int m_current = -1;
    const CDict<int, CTrack*>* m_tracks;
    CSet<CEvent::Type> m_hidden;
};
