// The selection of the system: selected tracks, selected events per clip and the time range in
// ticks (thru included) with its twin in samples (thru excluded).
#pragma once

#include "QRVUtil/Dict.h"
#include "QRVUtil/Set.h"
#include "editing/Selection.h"
#include "song/Stream.h"

class CEvent;
class CEvtSel;
class CRangeSet;

class CTrkEvtSelection : public CSelection, public IStreamAdviseSink {
public:
    // Nothing selected; the range sits at the song's Now.
    CTrkEvtSelection(CSeq* song, ISongDocument* owner);
    ~CTrkEvtSelection() override;

    // The event filter in force, one flag for all selections, and its test of one event. The
    // filter's criteria install the test (the song gives the meter for beat and tick ranges);
    // without one every event passes.
    static void SetFilterTest(bool (*test)(const CEvent& event, int32_t time, const CSeq* song));
    bool PassesFilter(CStream* clip, int index) const;

    CSelection* Clone(CSeq* song) override;
    bool IsEmpty() override;
    int32_t GetFrom() override { return m_from; }
    int32_t GetThru() override { return m_thru; }
    int64_t GetSampleFrom() override { return m_sampleFrom; }
    int64_t GetSampleThru() override { return m_sampleThru; }
    bool CanFilter() override { return true; }
    bool CanSelectAllSiblings() override;
    void SelectTrack(int number, bool select) override;
    bool IsTrackSelected(int number, bool eventsOnly) override;
    void SetSampleRange(int64_t from, int64_t thru) override;
    void SetFilterActive(bool active) override;
    bool IsFilterActive() override;
    void SelectAll() override;
    void SelectNone() override;
    void SelectTimeRange(int32_t from, int32_t thru) override;
    void SelectSampleRange(int64_t from, int64_t thru) override;
    void SelectAllSiblings() override;
    void ReapplyFilter() override;
    // In a view other than the track view: every event of the tracks that view shows.
    void SelectAllInActiveView();
    void RescaleTimes(int oldTimebase, int newTimebase) override;
    void SettlePending() override;
    bool HasAnySelection() override;
    bool IsTrackInSelection(int number) override;
    bool ForEachTrack(IForEachTrack* callback) override;
    bool CanEditClips() override { return !IsEmpty(); }
    bool IsStreamSelected(CStream* clip) override;
    bool ForEachStream(IForEachStream* callback, bool everyLinked) override;
    bool CanEditEvents() override { return !IsEmpty(); }
    bool GetSelectedEventSpan(CStream* clip, int index, int unit, int64_t* from, int64_t* thru) override;
    bool ForEachEvent(IForEachEvent* callback, bool everyLinked) override;
    bool DuplicateForCommand(CDuperSwapper** swapper, CSelection** working) override;
    void OnStreamDuplicated(CStream* clip, CStream* copy) override;
    bool OnStreamSwapped(CSelection* clone, CStream* clip, CStream* copy, bool first) override;
    void SwapRanges(CSelection* other) override;

    // Clip entries.
    CEvtSel* GetStreamSel(CStream* clip) const;
    CEvtSel* GetOrAddStreamSel(CStream* clip);
    CEvtSel* AddStreamSel(CStream* clip, const CRangeSet* set);
    void RemoveStreamSel(CStream* clip);
    void AddAllClips();
    int GetStreamCount() const { return m_clips.GetCount(); }
    CStream* GetStreamAt(int i) const { return m_clips.GetKeyAt(i); }
    CEvtSel* GetStreamSelAt(int i) const { return m_clips.GetValueAt(i); }
    void OnStreamDeleted(CStream* clip) override;

    // Whether the event at the index of the clip is selected.
    bool IsEventSelected(CStream* clip, int index) const;
    // Selecting; the caller tells the holder afterwards.
    bool SelectEvent(CStream* clip, int index);
    bool DeselectEvent(CStream* clip, int index);
    void SelectStream(CStream* clip);
    void DeselectStream(CStream* clip);
    bool TouchStream(CStream* /*clip*/) { return true; }
    void DropTrack(int number);
    void ShiftTrackNumbers(int first, int delta);
    void RemapTrackNumbers(const int16_t* table);

    bool CanUnlink();
    bool IsWholeStreamSelected(CStream* clip, bool checkSamples);
    bool IsStreamTimeRange(CStream* clip);
    const CSet<int>& GetTracks() const { return m_tracks; }
    bool IsPending() const { return m_pending; }

private:
    void SamplesFromTicks();
    void TicksFromSamples();
    void WidenToClip(CStream* clip, bool replace);
    void NarrowToSelected();
    bool WidenToSelected(CEvtSel* entry);
    bool AnyEventSelected() const;
    void GatherInvolvedTracks(CSet<int>& numbers);
    bool ClipOverlapsRange(CStream* clip);

    CSet<int> m_tracks;
    CDict<CStream*, CEvtSel*> m_clips;
    int32_t m_from = 0;
    int32_t m_thru = 0;
    int64_t m_sampleFrom = 0;
    int64_t m_sampleThru = 0;
    bool m_pending = false;
};
