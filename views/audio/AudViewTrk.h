// One row of the audio view: a track's audio clips in ascending start order, each with its
// sample span read once when the row is built, so that painting, hit testing and the tools find
// the clip at a position by bisection. Free of Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAudEvent;
class CStream;
class CTrack;

struct SAudViewClip {
    CStream* stream = nullptr;
    int index = 0;
    int64_t start = 0;
    int64_t end = 0;
    CAudEvent* event = nullptr;
};

class CAudViewTrk {
public:
    explicit CAudViewTrk(CTrack* track, int number = -1) : m_track(track), m_number(number) {}

    CTrack* GetTrack() const { return m_track; }
    // The track's number when the row was made (read without touching the track).
    int GetNumber() const { return m_number; }
    const std::vector<SAudViewClip>& GetClips() const { return m_clips; }
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }
    const SAudViewClip& GetClip(int i) const { return m_clips[static_cast<size_t>(i)]; }
    void RemoveAll()
    {
        m_clips.clear();
        m_maxEnd.clear();
    }

    // after: the first clip starting after time (the count when none); otherwise the last clip
    // starting before it (0 when none does). -1 for an empty row either way.
    int FindClip(int64_t time, bool after) const;
    // Behind the clips of equal start, so that they keep their order.
    void Insert(const SAudViewClip& clip);
    // Every audio event of every clip of the track, in start order.
    void Fill();
    // The largest end among clips 0..i: a walk back from i for a clip holding a time stops once
    // this is not beyond the time.
    int64_t MaxEndThrough(int i) const { return m_maxEnd[static_cast<size_t>(i)]; }

private:
    void UpdateMaxEnds(size_t from);

    CTrack* m_track;
    int m_number;
    std::vector<SAudViewClip> m_clips;
    std::vector<int64_t> m_maxEnd;
};
