// The engine's offline effects: each rewrites a range of clips' audio into new store audio of the
// format it came from, leaving the old audio to the clips' clones and undo copies. Float
// processing in blocks; the clips of a track are processed where they overlap the range, each
// clip once however often the track holds it. Clips that are the sides of one stereo file over
// the same frames (an import split into two tracks) go through an effect that treats channels
// apart together: each block of the file is read once for both, and both results are written to
// one stereo file, whose sides they then take as before.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudStoreFile.h"

class CAudEvent;
class CAudMaterial;
class CAudTrack;

class CAudFx {
public:
    virtual ~CAudFx() = default;
    // [from, thru) of the song's sample line over every clip of the track, or [from, thru) of the
    // clip's own samples. flag 1 for the commands of the menus, 0 for drawn volume (no difference
    // to these effects). True on success (also when nothing overlaps); false with the engine's
    // last error set (4 when cancelled), the clips then unchanged.
    bool Apply(CAudTrack* track, int flag, int64_t from, int64_t thru);
    bool Apply(CAudEvent* event, int flag, int64_t from, int64_t thru);

protected:
    // Before a clip's range is processed (Normalize measures it here); false fails the effect.
    virtual bool Begin(const CAudMaterial& /*audio*/, int64_t /*first*/, int64_t /*end*/) { return true; }
    // One block in place: count frames of channels interleaved, at offset at of total in the range.
    virtual void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) = 0;
    // Whether the range is written back to front.
    virtual bool Backwards() const { return false; }
    // Whether the effect would give every sample back as it is (then no audio is written).
    virtual bool ChangesNothing() const { return false; }
    // Whether the effect only listens: its blocks are read and handed to Process, nothing written.
    virtual bool Analyses() const { return false; }
    // Whether each channel comes out of Begin and Process as it would as a clip of its own, so
    // that clips which are channels of one file may be processed as the channels of one block.
    virtual bool TreatsChannelsApart() const { return false; }
    // The song sample (the clip's own for Apply on a clip) of the range's first frame in the clip
    // being processed.
    int64_t m_rangeStart = 0;
    // While the channels Begin and Process see are clips of their own (the sides of one file).
    bool m_sidesApart = false;

private:
    struct SClipRange;
    bool ApplyToClip(CAudEvent* event, int64_t first, int64_t end);
    // The clips of sides (each one channel of the same frames, in the order of its channel) as one.
    bool ApplyToSides(const std::vector<const SClipRange*>& sides, const CAudMaterial& joined);
    // The effect over [first, end) of source into made, a new store file of its format (none for
    // an analysis); false with the error set.
    bool Render(const CAudMaterial& source, int64_t first, int64_t end, AudStoreFilePtr& made);
};

// One segment of a fade: its duration a weight (a list's segments share the range in proportion
// to their durations), its start and end levels, and the level that means unchanged. The level
// goes straight from start to end over the segment. A list ends with a duration of 0.
struct AudFadeParams {
    int32_t duration = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t full = 0;
};
// The stock fades, each a list ending with its 0 record: 0 +3 dB, 1 -3 dB, 2 and 3 straight fades
// in and out, 4 and 5 exponential (in: slow at first, out: fast at first), 6 and 7 inverse
// exponential (in: fast at first, out: slow at first). Null for another kind.
const AudFadeParams* AudGetStockFade(int kind);

class CAudFxFade : public CAudFx {
public:
    CAudFxFade() = default;
    // The segments of the list up to its 0 record; none (null) leaves the audio as it is.
    explicit CAudFxFade(const AudFadeParams* list) { SetParams(list); }
    void SetParams(const AudFadeParams* list);
    const std::vector<AudFadeParams>& GetParams() const { return m_segments; }

protected:
    bool ChangesNothing() const override;
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool TreatsChannelsApart() const override { return true; }

private:
    std::vector<AudFadeParams> m_segments; // with a positive duration and full level each
    int64_t m_weight = 0;                  // their durations' sum
};

// Scales each clip's range so that its highest sample reaches full scale (0 dBFS); a silent range
// stays as it is.
class CAudFxNormalize : public CAudFx {
protected:
    bool Begin(const CAudMaterial& audio, int64_t first, int64_t end) override;
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool TreatsChannelsApart() const override { return true; }

private:
    std::vector<double> m_gains; // per channel: the same for all of one clip's
};

// Each clip's range back to front.
class CAudFxReverse : public CAudFx {
protected:
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool Backwards() const override { return true; }
    bool TreatsChannelsApart() const override { return true; }
};
