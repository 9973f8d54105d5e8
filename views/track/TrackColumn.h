// The sixteen property columns of the track grid: each column's kind, title, width and left edge,
// in display order. The header strip rearranges them; the table is kept in the settings as
// "Column Layout 7.00.01", 16 bytes a column, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum EColumn : int32_t {
    ColNumber = 0, ColName = 1, ColMute = 2, ColSource = 3, ColKeyPlus = 4, ColVelPlus = 5, ColTimePlus = 6,
    ColPort = 7, ColChannel = 8, ColBank = 9, ColPatch = 10, ColVolume = 11, ColPan = 12, ColSize = 13,
    ColSolo = 14, ColRecord = 15,
};

struct TrackColumn {
    int32_t Kind = 0;
    int32_t TitleId = 0;
    int32_t Width = 0;  // characters; the cell is one wider (the separator)
    int32_t Left = 0;   // characters from the grid's left edge when unscrolled
};

constexpr int kTrackColumnCount = 16;
constexpr size_t kColumnLayoutBytes = 256;
using TrackColumns = std::array<TrackColumn, kTrackColumnCount>;

inline constexpr const char* kTrackViewKey = "Track View";
inline constexpr const char* kColumnLayoutValue = "Column Layout 7.00.01";

// The columns in their first order with their first widths and lefts (103 characters in all).
TrackColumns DefaultTrackColumns();
// Left[i+1] = Left[i] + Width[i] + 1; Left[0] stays.
void RecomputeColumnLefts(TrackColumns& columns);
// Characters from the left edge to the right edge of the last column.
int FullColumnsWidth(const TrackColumns& columns);
// Display index of the column of that kind; -1 when none has it.
int FindColumnIndex(const TrackColumns& columns, int kind);
bool IsToggleColumn(int kind);

std::vector<uint8_t> EncodeColumnLayout(const TrackColumns& columns);
// False, leaving columns as they were, unless the bytes are 256 and every width is a sensible
// number of characters (a damaged value would otherwise make cells of any size).
bool DecodeColumnLayout(const uint8_t* data, size_t size, TrackColumns& columns);

// The stored layout under the product's "Track View" key, Left recomputed; false (columns
// unchanged) when there is none or it is damaged.
bool LoadColumnLayout(TrackColumns& columns);
bool SaveColumnLayout(const TrackColumns& columns);
