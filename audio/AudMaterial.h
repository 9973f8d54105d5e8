// The audio of a clip: a list of segments, each a run of frames of one store file (or silence).
// A list never changes once made; an edit makes a new list that shares the old one's files, so a
// clone or an undo copy costs a pointer, whatever the clip's length.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudStoreFile.h"

struct SAudSegment {
    AudStoreFilePtr file; // null: silence
    int channel = -1;     // one channel of the file, or -1 for all of them
    int64_t start = 0;    // first frame in the file
    int64_t count = 0;
};

class CAudMaterial;
using AudMaterialPtr = std::shared_ptr<const CAudMaterial>;

class CAudMaterial {
public:
    // channels: what the clip has (1 for one channel taken from a file); rate in frames per second.
    CAudMaterial(int channels, int rate, std::vector<SAudSegment> segments);

    int GetChannels() const { return m_channels; }
    int GetRate() const { return m_rate; }
    int64_t GetFrames() const { return m_frames; }
    const std::vector<SAudSegment>& GetSegments() const { return m_segments; }
    // The widest sample format of its files (silence alone: 0), the form an export writes.
    int GetFormat() const;

    // Frames [first, first + count), interleaved; a missing file reads as silence and gives false.
    bool Read(int64_t first, int64_t count, double* out) const;

    // The one-channel materials as the channels of one, when side k takes channel k of the same
    // frames of the same files throughout (the sides of a stereo file imported split, and what
    // edits of both at once made of them): read whole, each block of the files is read once for
    // every side. Null when they are no such sides.
    static AudMaterialPtr JoinSides(const std::vector<const CAudMaterial*>& sides);

    // New lists for the edits; null when the range is outside the material.
    AudMaterialPtr Cut(int64_t first, int64_t end) const;           // without [first, end)
    AudMaterialPtr Slice(int64_t first, int64_t end) const;         // only [first, end)
    AudMaterialPtr Insert(int64_t at, const CAudMaterial& other) const;
    AudMaterialPtr InsertSilence(int64_t at, int64_t count) const;

private:
    static void Append(std::vector<SAudSegment>& list, const SAudSegment& segment);
    void CopyRange(int64_t first, int64_t end, std::vector<SAudSegment>& out) const;

    int m_channels;
    int m_rate;
    int64_t m_frames = 0;
    std::vector<SAudSegment> m_segments;
    std::vector<int64_t> m_starts; // each segment's first frame in the clip
};
