/*
 * Chooses the line distances of the ruler, in samples, and writes a sample as timecode. The time
 * functions take the sample rate and frame rate from two helpers that return at least 1, as both
 * are used as divisors. Steps are kept at 1 or more too, since the ruler divides by them and walks
 * along them.
 */
#include "views/audio/AudioRulerSteps.h"

#include "song/Seq.h"
#include "song/TempoMap.h"

#include <algorithm>
#include <cstdio>

namespace {

int SongFps(const CSeq& song)
{
    const CTempoMap* map = song.GetTempoMap();
    return map ? std::max(1, map->GetNominalFps()) : 30;
}

int SongRate(const CSeq& song)
{
    return std::max(1, song.GetSampleRate());
}

} // namespace

SAudioRulerSteps GetSampleRulerSteps(double zoom)
{
    SAudioRulerSteps s;
    // At zoom 4 the major step starts at 100 and grows once to 1000, with minor 100.
    s.major = zoom > 0.125 ? 100 : 10;
    for (double z = zoom; z > 1.0; z *= 0.1)
        s.major *= 10;
    s.minor = std::max<int64_t>(s.major / 10, 1);
    return s;
}

SAudioRulerSteps GetTimeRulerSteps(const CSeq& song, double zoom, int labelWidth)
{
    const int64_t rate = SongRate(song);
    const int64_t fps = SongFps(song);
    // For 44100 Hz, 30 fps, zoom 100 and a label 60 wide, the span is 42000 samples or 28 frames,
    // so d is one frame, 1470; the span exceeds 20 but not 30 of them, giving major 29400 and
    // minor 5880.
    const int64_t span = static_cast<int64_t>(7.0 * labelWidth * zoom);
    const int64_t frames = span * fps / rate;
    int64_t d;
    if (frames >= fps * 3600)
        d = rate * 3600;
    else if (frames >= fps * 60)
        d = rate * 60;
    else if (frames >= fps)
        d = rate;
    else
        d = rate / fps;
    SAudioRulerSteps s;
    if (span > 30 * d)
        s = {30 * d, 5 * d};
    else if (span > 20 * d)
        s = {20 * d, 4 * d};
    else if (span > 10 * d)
        s = {10 * d, 2 * d};
    else if (span > 5 * d)
        s = {5 * d, d};
    else if (span > 2 * d)
        s = {2 * d, d / 2};
    else
        s = {d, d / 4};
    s.major = std::max<int64_t>(s.major, 1);
    s.minor = std::max<int64_t>(s.minor, 1);
    return s;
}

std::string FormatSampleSmpte(const CSeq& song, int64_t sample)
{
    const int64_t rate = SongRate(song);
    const int64_t fps = SongFps(song);
    const CTempoMap* map = song.GetTempoMap();
    // Half a frame is added before truncating: at 44100 Hz and 30 fps, sample 800 becomes frame 1
    // instead of 0.
    int64_t frames = (sample + rate / fps / 2) * fps / rate;
    if (map)
        frames += map->GetSmpteOffset();
    int h = 0, m = 0, s = 0, f = 0;
    const int clamped = static_cast<int>(std::clamp<int64_t>(frames, 0, INT32_MAX));
    if (map)
        map->FramesToHMSF(clamped, h, m, s, f);
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", static_cast<unsigned>(h), static_cast<unsigned>(m),
                  static_cast<unsigned>(s), static_cast<unsigned>(f));
    return text;
}
