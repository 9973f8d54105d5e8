/*
 * Converts an audio view's settings to and from a flat byte record. One encoder writes the current
 * record; two decoders read that one and an older one with other field offsets. Both decoders
 * check the size first, fill a local object through the byte helpers and move it to the caller
 * last, so a rejected record leaves the caller's layout untouched. The snap step is decoded raw
 * with its timebase, and a separate function fits it to a song.
 */
#include "views/audio/AudioViewLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Writes by index and never grows the vector, so the caller must size it beforehand. The lowest
// byte goes first on any host: 0x0145 is stored as 45 01 00 00.
void PutLayoutWord(std::vector<uint8_t>& out, size_t at, uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

uint32_t GetLayoutWord(const uint8_t* in, size_t at)
{
    uint32_t u = 0;
    // The cast precedes the shift because a byte of 0x80 or more, promoted to int, would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return u;
}

int32_t GetLayoutInt(const uint8_t* in, size_t at)
{
    return static_cast<int32_t>(GetLayoutWord(in, at));
}

float GetLayoutFloat(const uint8_t* in, size_t at)
{
    const uint32_t u = GetLayoutWord(in, at);
    float f;
    // Copies the bits; a cast would convert the number instead and break the round trip with
    // PutLayoutFloat.
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void PutLayoutFloat(std::vector<uint8_t>& out, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    PutLayoutWord(out, at, u);
}

// The placement's fields as stored, little-endian.
void GetPlacement(const uint8_t* in, SWindowPlacement& wp)
{
    int32_t v[11];
    for (int i = 0; i < 11; ++i)
        v[i] = GetLayoutInt(in, 4 * i);
    // The stored length in v[0] is dropped: eleven words of 4 bytes make 44, whatever the record
    // says.
    wp.length = 44;
    wp.flags = static_cast<uint32_t>(v[1]);
    wp.showCmd = static_cast<uint32_t>(v[2]);
    wp.minX = v[3], wp.minY = v[4], wp.maxX = v[5], wp.maxY = v[6];
    wp.left = v[7], wp.top = v[8], wp.right = v[9], wp.bottom = v[10];
}

// The N of a record and whether the record's size matches it.
bool TracksFit(const uint8_t* data, size_t size, size_t countAt, int32_t& n)
{
    // Must come before the count is read: both offsets in use, 68 and 76, lie within the fixed
    // part.
    if (!data || size < SAudioViewLayout::kFixedSize)
        return false;
    n = GetLayoutInt(data, countAt);
    // The product is 64-bit, since in 32 bits an n of 1073741824 would wrap to 0 and let a bare
    // 84-byte record pass.
    return n >= 0 && size == SAudioViewLayout::kFixedSize + 4 * static_cast<uint64_t>(n);
}

void GetTracks(const uint8_t* data, int32_t n, std::vector<int32_t>& tracks)
{
    // Relies on TracksFit having matched n to the size, so the loop stays inside the data; 0 gives
    // an empty list.
    tracks.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        tracks[static_cast<size_t>(i)] = GetLayoutInt(data, SAudioViewLayout::kFixedSize + 4 * static_cast<size_t>(i));
}

} // namespace

std::vector<uint8_t> EncodeAudioViewLayout(const SAudioViewLayout& layout)
{
    // Sized in full up front for the indexed writes: three tracks give 84 + 12 = 96 bytes.
    std::vector<uint8_t> out(SAudioViewLayout::kFixedSize + 4 * layout.tracks.size(), 0);
    const SWindowPlacement& wp = layout.placement;
    const int32_t p[11] = {44, static_cast<int32_t>(wp.flags), static_cast<int32_t>(wp.showCmd), wp.minX, wp.minY,
                           wp.maxX, wp.maxY, wp.left, wp.top, wp.right, wp.bottom};
    for (int i = 0; i < 11; ++i)
        PutLayoutWord(out, 4 * i, static_cast<uint32_t>(p[i]));
    PutLayoutWord(out, 44, static_cast<uint32_t>(layout.timeFormat));
    PutLayoutFloat(out, 48, layout.verticalZoom);
    PutLayoutFloat(out, 52, layout.horizontalZoom);
    PutLayoutWord(out, 56, static_cast<uint32_t>(layout.snapStep));
    PutLayoutWord(out, 60, static_cast<uint32_t>(layout.snapTimebase));
    PutLayoutWord(out, 64, static_cast<uint32_t>(layout.flags));
    PutLayoutWord(out, 68, static_cast<uint32_t>(layout.tracks.size()));
    PutLayoutWord(out, 72, static_cast<uint32_t>(layout.tool));
    PutLayoutWord(out, 76, static_cast<uint32_t>(layout.labelUnit));
    PutLayoutWord(out, 80, static_cast<uint32_t>(layout.snapByAnchor));
    for (size_t i = 0; i < layout.tracks.size(); ++i)
        PutLayoutWord(out, SAudioViewLayout::kFixedSize + 4 * i, static_cast<uint32_t>(layout.tracks[i]));
    return out;
}

bool DecodeAudioViewLayout(const uint8_t* data, size_t size, SAudioViewLayout& layout)
{
    int32_t n = 0;
    if (!TracksFit(data, size, 68, n))
        return false;
    SAudioViewLayout l;
    GetPlacement(data, l.placement);
    l.timeFormat = GetLayoutInt(data, 44);
    l.verticalZoom = GetLayoutFloat(data, 48);
    l.horizontalZoom = GetLayoutFloat(data, 52);
    l.snapStep = GetLayoutInt(data, 56);
    l.snapTimebase = GetLayoutInt(data, 60);
    l.flags = GetLayoutInt(data, 64);
    l.tool = GetLayoutInt(data, 72);
    l.labelUnit = GetLayoutInt(data, 76);
    l.snapByAnchor = GetLayoutInt(data, 80);
    GetTracks(data, n, l.tracks);
    layout = std::move(l);
    return true;
}

bool DecodeOldAudioViewLayout(const uint8_t* data, size_t size, SAudioViewLayout& layout)
{
    int32_t n = 0;
    // The count sits at 76 here, not 68. Both records follow the same length rule, so size alone
    // can't tell them apart and the caller must pick the decoder.
    if (!TracksFit(data, size, 76, n))
        return false;
    // A fraction without a denominator gives 0, which no axis takes: the view keeps its zoom.
    auto fraction = [](int32_t num, int32_t den) {
        return den == 0 ? 0.0f : static_cast<float>(num) / static_cast<float>(den);
    };
    SAudioViewLayout l;
    GetPlacement(data, l.placement);
    l.timeFormat = GetLayoutInt(data, 44);
    // Horizontal comes first here, the reverse of the current record.
    l.horizontalZoom = fraction(GetLayoutInt(data, 48), GetLayoutInt(data, 52));
    l.verticalZoom = fraction(GetLayoutInt(data, 56), GetLayoutInt(data, 60));
    l.snapStep = GetLayoutInt(data, 64);
    l.snapTimebase = GetLayoutInt(data, 68);
    l.flags = GetLayoutInt(data, 72);
    l.tool = GetLayoutInt(data, 80);
    // This record has no words for these two fields, so they get the struct's defaults.
    l.labelUnit = 0;
    l.snapByAnchor = 1;
    GetTracks(data, n, l.tracks);
    layout = std::move(l);
    return true;
}

int32_t RescaleSnapStep(const SAudioViewLayout& layout, int songTimebase, int32_t current)
{
    // Tested before the timebase, so -1 is kept even when the record's timebase is 0.
    if (layout.snapStep <= 0)
        return layout.snapStep;
    if (layout.snapTimebase <= 0)
        return current;
    // Win32 MulDiv: rounded half away from zero.
    const int64_t p = static_cast<int64_t>(songTimebase) * layout.snapStep;
    // Half the divisor is added before dividing: step 5 from timebase 64 to 96 gives (480 + 32) /
    // 64 = 8, for an exact 7.5.
    const int64_t q = (p + layout.snapTimebase / 2) / layout.snapTimebase;
    return static_cast<int32_t>(std::min<int64_t>(q, INT32_MAX));
}
