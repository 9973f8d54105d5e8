// A selection: tracks, events in clips and a time range of one song (thru included), with the
// tempo changes, meter/key changes and markers that fall in the range. Commands walk it instead
// of looping over the song. The map walks live here once for every kind of selection.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"
#include "editing/SelectionCallbacks.h"

class CDuperSwapper;
class CSeq;
class ISongDocument;

class CSelection {
public:
    CSelection(CSeq* song, ISongDocument* owner);
    // Tells every sink, once each; sinks may not add or remove sinks meanwhile.
    virtual ~CSelection();
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    CSeq* GetSong() const { return m_song; }
    ISongDocument* GetOwner() const { return m_owner; }
    bool AddSink(ISelectionAdviseSink* sink);
    bool RemoveSink(ISelectionAdviseSink* sink);

    virtual CSelection* Clone(CSeq* song) = 0;
    virtual bool IsEmpty() { return true; }
    virtual int32_t GetFrom() { return 0; }
    virtual int32_t GetThru() { return 0; }
    virtual int64_t GetSampleFrom() { return 0; }
    virtual int64_t GetSampleThru() { return 0; }
    virtual bool CanFilter() { return false; }
    virtual bool CanSelectAllSiblings() { return false; }
    virtual void SelectTrack(int number, bool select) = 0;
    virtual bool IsTrackSelected(int number, bool eventsOnly) = 0;
    virtual void SetSampleRange(int64_t from, int64_t thru) = 0;
    virtual void SetFilterActive(bool active) = 0;
    virtual bool IsFilterActive() = 0;
    virtual void SelectAll() = 0;
    virtual void SelectNone() = 0;
    virtual void SelectByFilter() {}
    virtual void SelectTimeRange(int32_t from, int32_t thru) = 0;
    virtual void SelectAllSiblings() {}
    virtual void ReapplyFilter() {}
    virtual void SelectSampleRange(int64_t from, int64_t thru);
    virtual void RescaleTimes(int /*oldTimebase*/, int /*newTimebase*/) {}
    virtual void SettlePending() {}
    virtual bool HasAnySelection() { return false; }
    virtual bool IsTrackInSelection(int /*number*/) { return false; }
    virtual bool ForEachTrack(IForEachTrack* /*callback*/) { return true; }
    virtual bool CanEditClips() { return false; }
    virtual bool IsStreamSelected(CStream* /*clip*/) { return false; }
    virtual bool ForEachStream(IForEachStream* /*callback*/, bool /*everyLinked*/) { return true; }
    virtual bool CanEditEvents() { return false; }
    // Unit 1 ticks, 2 samples; out pointers may be null.
    virtual bool GetSelectedEventSpan(CStream* /*clip*/, int /*index*/, int /*unit*/, int64_t* /*from*/,
                                      int64_t* /*thru*/)
    {
        return false;
    }
    virtual bool ForEachEvent(IForEachEvent* /*callback*/, bool /*everyLinked*/) { return true; }

    bool HasTempoInRange();
    bool IsTempoInRange(int index);
    bool ForEachTempo(IForEachTempo* callback);
    bool HasMeterInRange();
    bool IsMeterInRange(int index);
    bool ForEachMeter(IForEachMeter* callback);
    bool HasMarkerInRange();
    bool IsMarkerInRange(int index);
    bool ForEachMarker(IForEachMarker* callback);

    virtual bool DuplicateForCommand(CDuperSwapper** swapper, CSelection** working) = 0;
    virtual void OnStreamDuplicated(CStream* /*clip*/, CStream* /*copy*/) {}
    virtual bool OnStreamSwapped(CSelection* clone, CStream* clip, CStream* copy, bool first) = 0;
    virtual void SwapRanges(CSelection* /*other*/) {}

private:
    enum EMap { tempoMap, meterMap, markerList };
    int MapCount(EMap map) const;
    int MapIndexAt(EMap map, int32_t tick) const;
    int32_t MapTime(EMap map, int index) const;
    bool HasInRange(EMap map);
    bool IsInRange(EMap map, int index);
    template <class F>
    bool ForEachInRange(EMap map, F&& call);

    CSeq* m_song;
    ISongDocument* m_owner;
    CSet<ISelectionAdviseSink*> m_sinks;
    bool m_deleting = false;
};
