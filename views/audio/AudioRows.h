// The rows of the audio view without a window: the picked tracks (track number -> track), one
// CAudViewTrk per picked track in number order (none beyond track 255), the sorted set of every
// clip boundary, the audio extent, and what every tool asks of them: the row of a track, snapping
// to clip edges and to the grid, and the clip under a point with its pixel rectangle. Free of Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "views/audio/AudViewTrk.h"

class CAudioAxis;
class CSeq;
class CSnapGrid;
class CTrack;

// A pixel rectangle of the pane, right and bottom exclusive.
struct SAudRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool StrictlyContains(int x, int y) const { return x > left && x < right - 1 && y > top && y < bottom - 1; }
};

// The last hit test.
struct SAudioHit {
    bool atTime = false;       // a clip lies at the time
    bool inside = false;       // the point is inside the clip's rectangle
    bool onName = false;       // on the clip's name
    bool rightOfName = false;  // on the name line, right of the name
    int row = -1;
    SAudViewClip clip;
    SAudRect rect;
    // The envelope under the point (inside a clip): 0 none, 1 a node, 2 a segment; its identifier
    // and the node (a segment's left node).
    int envelope = 0;
    uint32_t envelopeId = 0;
    int node = -1;
};

class CAudioRows {
public:
    static constexpr int kMaxTrack = 255;
    static constexpr int64_t kRowUnits = 32768;

    CAudioRows();
    ~CAudioRows();
    CAudioRows(const CAudioRows&) = delete;
    CAudioRows& operator=(const CAudioRows&) = delete;

    // The picked tracks.
    std::map<int, CTrack*>& Picked() { return m_picked; }
    const std::map<int, CTrack*>& Picked() const { return m_picked; }

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CAudViewTrk& GetRow(int row) const { return *m_rows[static_cast<size_t>(row)]; }
    int RowOfTrack(int number) const;
    // Every row made again from the picked tracks.
    void BuildRows();
    // One track's row filled again; false when the track has no row.
    bool RebuildRow(int number);
    // Whether every row's clips still hold the audio events the rows were made from. A command
    // that copies a clip moves the song's clip to fresh storage with events of its own while it
    // runs (its progress box paints), so the rows' events may already be gone.
    bool EventsCurrent() const;

    // The boundary set and the audio extent: the largest end over the rows (a track's end in
    // ticks counts too) plus margin samples.
    void ComputeClipBoundaries(const CSeq* song, int64_t margin);
    const std::vector<int64_t>& GetBoundaries() const { return m_boundaries; }
    int64_t GetAudioExtent() const { return m_extent; }
    // The nearest boundary (the lower on a tie); the position itself without boundaries.
    int64_t SnapToBoundary(int64_t position) const;

    // Snapping as the tools ask for it; kind 1 rounds a range's start down, 2 its end up.
    int32_t SnapTicks(const CSeq* song, const CSnapGrid& grid, int64_t position, int kind) const;
    int64_t SnapSamples(const CSeq* song, const CSnapGrid& grid, int64_t position, int kind) const;
    void SnapRange(const CSeq* song, const CSnapGrid& grid, int64_t& from, int64_t& to) const;

    // The clip's rectangle in pane pixels: clipped to the pane grown by its size on every side,
    // and full (unlimited vertical edges).
    static void ClipRect(const CAudioAxis& h, const CAudioAxis& v, int row, int64_t start, int64_t end,
                         SAudRect& clipped, SAudRect& full);
    // The clip under a pane point: the latest-starting clip holding the time in the point's row.
    // nameWidth measures a clip name in the interface font; nameHeight is the name line's height.
    bool HitTestClip(const CAudioAxis& h, const CAudioAxis& v, int x, int y,
                     const std::function<int(const std::string&)>& nameWidth, int nameHeight, SAudioHit& hit) const;

private:
    std::map<int, CTrack*> m_picked;
    std::vector<std::unique_ptr<CAudViewTrk>> m_rows;
    std::vector<int64_t> m_boundaries;
    int64_t m_extent = 0;
};

// The length in ticks of the measure holding the tick.
int32_t MeasureTicksAt(const CSeq* song, int32_t tick);
