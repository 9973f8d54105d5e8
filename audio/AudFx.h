// The engine's offline effects: each rewrites a range of clips' audio into new store audio of the
// format it came from, leaving the old audio to the clips' clones and undo copies. Float
// processing in blocks; the clips of a track are processed where they overlap the range, each
// clip once however often the track holds it.
#pragma once

#include <cstdint>
#include <vector>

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

private:
    bool ApplyToClip(CAudEvent* event, int64_t first, int64_t end);
};

// A gain that goes from start to end over the range, by a curve (0 straight, 2 fast, -2 slow,
// as the envelopes' curves).
struct AudFadeParams {
    double startGain = 1.0;
    double endGain = 1.0;
    int curve = 0;
};
// The stock fades: 0 +3 dB, 1 -3 dB, 2 and 3 fade in and out straight, 4 and 5 fast, 6 and 7 slow.
bool AudGetStockFade(int kind, AudFadeParams& out);

class CAudFxFade : public CAudFx {
public:
    CAudFxFade() = default;
    explicit CAudFxFade(const AudFadeParams& params) : m_params(params) {}
    const AudFadeParams& GetParams() const { return m_params; }
    void SetParams(const AudFadeParams& params) { m_params = params; }

protected:
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;

private:
    AudFadeParams m_params;
};

// Scales each clip's range so that its highest sample reaches full scale (0 dBFS); a silent range
// stays as it is.
class CAudFxNormalize : public CAudFx {
protected:
    bool Begin(const CAudMaterial& audio, int64_t first, int64_t end) override;
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;

private:
    double m_gain = 1.0;
};

// Each clip's range back to front.
class CAudFxReverse : public CAudFx {
protected:
    void Process(double* frames, int64_t count, int channels, int64_t at, int64_t total) override;
    bool Backwards() const override { return true; }
};
