// The selected events of one clip as ranges of event indexes, kept on the same events while the
// clip's events are inserted, deleted or exchanged.
#pragma once

#include <cstdint>

#include "QRVUtil/RangeSet.h"
#include "song/Stream.h"

class CEvtSel : public IStreamEventsAdviseSink {
public:
    // Listens to the clip's events.
    explicit CEvtSel(CStream* clip);
    ~CEvtSel() override;
    CEvtSel(const CEvtSel&) = delete;
    CEvtSel& operator=(const CEvtSel&) = delete;

    CStream* GetStream() const { return m_clip; }
    CRangeSet& GetSet() { return m_selected; }
    const CRangeSet& GetSet() const { return m_selected; }
    bool IsEmpty() const { return m_selected.GetCount() == 0; }
    bool IsSelected(int index) const { return m_selected.Contains(index); }
    int CountSelected() const;
    bool IsAllSelected() const;
    // First and last selected index; false when none.
    bool GetFirstLast(int& first, int& last) const;
    bool CopySet(const CRangeSet& from) { return m_selected.Copy(from); }
    void Clear() { m_selected.SetCount(0); }

    void OnEventsInserted(CStream* clip, int index, int count) override;
    void OnEventsDeleted(CStream* clip, int index, int count) override;
    void OnEventsSwapped(CStream* clip, int a, int b) override;

    CEvtSel* Clone() const;
    void SelectRange(int32_t from, int32_t thru, int64_t sampleFrom, int64_t sampleThru);
    void SelectTimeRange(int32_t from, int32_t thru);
    void SelectSampleRange(int64_t sampleFrom, int64_t sampleThru);
    void OnStreamReplaced(CStream* clip, CStream* newClip);
    void SwapSelections(CEvtSel* other, CStream* clip);
    bool IsTimeRange(int32_t from, int32_t thru) const;
    // Unit 1: time and time plus duration in ticks; unit 2: start and end in samples.
    bool GetSelectedEventRange(CStream* clip, int index, int unit, int64_t* start, int64_t* end) const;

private:
    CStream* m_clip;
    CRangeSet m_selected;
};
