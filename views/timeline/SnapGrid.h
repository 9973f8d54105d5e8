// The snap-to-grid settings of one view and their arithmetic: times round to the nearest grid
// step counted from the start of their measure and never past the next measure; audio positions
// move to the nearest zero crossing. A plain value embedded in each time-based view.
#pragma once

#include <cstdint>
#include <memory>

class CAudEvent;
class CTunemillDoc;

class CSnapGrid {
public:
    // The standard grid values; a grid of kMeasureFactor x the song's timebase means one measure.
    static constexpr int kStandardCount = 12;
    static constexpr int kMeasureFactor = 4000;
    static constexpr int kSampleBufferSize = 4097;
    struct SStandard {
        int divisor;
        int stringId;
    };
    static const SStandard& Standard(int index);
    // T x 4 x 1000 / divisor.
    static int StandardGrid(int index, int timebase);
    enum { kStrNone = 16649, kStrEvents = 16879 };

    CSnapGrid() { Init(false, false); }
    ~CSnapGrid();
    CSnapGrid(const CSnapGrid&) = delete;
    CSnapGrid& operator=(const CSnapGrid&) = delete;

    void Init(bool offerNone, bool offerEvents);
    void SetOwner(CTunemillDoc* owner) { m_owner = owner; }
    CTunemillDoc* GetOwner() const { return m_owner; }

    int GetGrid() const { return m_grid; }
    void SetGrid(int grid) { m_grid = grid; }
    int GetGridTimebase() const { return m_gridTimebase; }
    void SetGridTimebase(int timebase) { m_gridTimebase = timebase; }
    bool IsEnabled() const { return m_enabled; }
    void Enable(bool on) { m_enabled = on; }
    bool OffersNone() const { return m_offerNone; }
    bool OffersEvents() const { return m_offerEvents; }
    bool IsZeroCrossing() const { return m_zeroCrossing; }

    // Nearest grid step counted from the start of t's measure; the next measure start caps it.
    int32_t SnapTime(int32_t t) const;
    // Nearest grid step counted from time 0, with the same cap.
    int32_t SnapAbsolute(int32_t t) const;
    // The grid's length at t: 0 when not snapping, at most the length of t's measure.
    int32_t GridLengthAt(int32_t t) const;
    // The song's timebase changed from oldTb to newTb: a grid kept in oldTb follows.
    void Rescale(int oldTb, int newTb);

    // Turns zero-crossing snapping on (keeping a sample buffer from then on) or off; true when on.
    bool EnableZeroCrossing(bool on);
    // The nearest zero crossing within 2048 samples of the position, or the position itself.
    int64_t SnapToZeroCrossing(const CAudEvent* event, int64_t pos) const;

    // Runs the "Snap to Grid" dialog on the grid; list indexes -1 for the whole list; moveMode
    // may be null. True on OK, which stores the grid; Cancel changes nothing.
    bool RunDialog(int firstIndex, int lastIndex, int* moveMode);

private:
    // m: start of the measure holding t; n: start of the next one; g: the grid step there.
    bool MeasureAround(int32_t t, int32_t& m, int32_t& n, int32_t& g) const;

    CTunemillDoc* m_owner = nullptr;
    int32_t m_grid = -1;
    int m_gridTimebase = 120;
    bool m_enabled = true;
    bool m_offerNone = false;
    bool m_zeroCrossing = false;
    bool m_offerEvents = false;
    std::unique_ptr<int32_t[]> m_samples;
};
