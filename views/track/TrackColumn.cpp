/*
 * Holds the grid's column table and converts it to and from the bytes kept in the settings. Widths
 * are the source of the geometry: left edges are summed from them after the defaults are built and
 * again after a load. Loading checks the size and widths before the caller's table changes, so a
 * failed load leaves the current layout in use.
 */
#include "views/track/TrackColumn.h"

#include "settings/RegKey.h"

namespace {

constexpr int kMaxColumnWidth = 255;

// Writes the bytes one by one, lowest first, so the stored form does not depend on the machine's
// byte order.
void PutColumn32(uint8_t* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
    p[2] = (u >> 16) & 0xFF;
    p[3] = (u >> 24) & 0xFF;
}

int32_t GetColumn32(const uint8_t* p)
{
    // The top byte is made unsigned before the shift; as a plain int, a value of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

} // namespace

TrackColumns DefaultTrackColumns()
{
    // The source column shows its icon and then "MIDI Omni" or an input's name with its number
    // whole.
    static constexpr int32_t kDefaults[kTrackColumnCount][3] = {
        {ColNumber, 16684, 3},   {ColName, 16685, 12},   {ColMute, 16686, 2},     {ColSolo, 16686, 2},
        {ColRecord, 16686, 2},   {ColSource, 16794, 13}, {ColKeyPlus, 16688, 4},  {ColVelPlus, 16689, 4},
        {ColTimePlus, 16690, 10}, {ColPort, 16691, 6},   {ColChannel, 16692, 4},  {ColBank, 16693, 5},
        {ColPatch, 16694, 12},   {ColVolume, 16695, 4},  {ColPan, 16696, 4},      {ColSize, 16697, 6},
    };
    TrackColumns columns;
    for (int i = 0; i < kTrackColumnCount; ++i)
        columns[i] = TrackColumn{kDefaults[i][0], kDefaults[i][1], kDefaults[i][2], 0};
    RecomputeColumnLefts(columns);
    return columns;
}

void RecomputeColumnLefts(TrackColumns& columns)
{
    // The extra 1 is the separator. With the default widths 3, 12 and 2, the first columns start
    // at 0, 4 and 17. Call this after any change of width or order.
    for (int i = 0; i + 1 < kTrackColumnCount; ++i)
        columns[i + 1].Left = columns[i].Left + columns[i].Width + 1;
}

int FullColumnsWidth(const TrackColumns& columns)
{
    const TrackColumn& last = columns[kTrackColumnCount - 1];
    // Counts the last column's separator as well.
    return last.Left + last.Width + 1;
}

int FindColumnIndex(const TrackColumns& columns, int kind)
{
    for (int i = 0; i < kTrackColumnCount; ++i)
        if (columns[i].Kind == kind)
            return i;
    return -1;
}

bool IsToggleColumn(int kind)
{
    return kind == ColMute || kind == ColSolo || kind == ColRecord;
}

std::vector<uint8_t> EncodeColumnLayout(const TrackColumns& columns)
{
    std::vector<uint8_t> bytes(kColumnLayoutBytes);
    for (int i = 0; i < kTrackColumnCount; ++i) {
        // Each column takes four 32-bit fields: kind, title, width, left. The decoder reads the
        // same offsets, so the two must change together.
        uint8_t* p = bytes.data() + i * 16;
        PutColumn32(p, columns[i].Kind);
        PutColumn32(p + 4, columns[i].TitleId);
        PutColumn32(p + 8, columns[i].Width);
        PutColumn32(p + 12, columns[i].Left);
    }
    return bytes;
}

bool DecodeColumnLayout(const uint8_t* data, size_t size, TrackColumns& columns)
{
    if (!data || size != kColumnLayoutBytes)
        return false;
    // Decoded into a local table, so a bad width in a late column cannot leave the caller with a
    // half-replaced layout.
    TrackColumns read;
    for (int i = 0; i < kTrackColumnCount; ++i) {
        const uint8_t* p = data + i * 16;
        read[i] = TrackColumn{GetColumn32(p), GetColumn32(p + 4), GetColumn32(p + 8), GetColumn32(p + 12)};
        if (read[i].Width < 0 || read[i].Width > kMaxColumnWidth)
            return false;
    }
    columns = read;
    return true;
}

bool LoadColumnLayout(TrackColumns& columns)
{
    CRegKey key(kTrackViewKey);
    if (!key.IsOpen())
        return false;
    uint8_t bytes[kColumnLayoutBytes];
    // Only a value of exactly the full size is decoded; a missing or shorter one counts as no
    // layout.
    if (key.GetBinary(kColumnLayoutValue, bytes, sizeof bytes) != sizeof bytes)
        return false;
    if (!DecodeColumnLayout(bytes, sizeof bytes, columns))
        return false;
    // Stored left edges are replaced by sums of the widths, except the first column's, which is
    // the starting point.
    RecomputeColumnLefts(columns);
    return true;
}

bool SaveColumnLayout(const TrackColumns& columns)
{
    CRegKey key(kTrackViewKey, CRegKey::modeCreate);
    const std::vector<uint8_t> bytes = EncodeColumnLayout(columns);
    return key.SetBinary(kColumnLayoutValue, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
}
