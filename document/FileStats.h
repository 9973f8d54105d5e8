// The song's file statistics, kept in its named data item "FILESTATS": creation time, editing
// time and the number of saves of a modified song. Each document runs its own editing clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CSeq;
class CTunemillDoc;

struct SFileStats {
    uint32_t size = 16;
    uint32_t created = 0;     // seconds since 1970-01-01 UTC
    uint32_t editSeconds = 0;
    uint32_t revision = 1;
};

inline constexpr const char* kFileStatsName = "FILESTATS";

// The song's item decoded; false when it has none or its data is not a 16-byte record.
bool ReadFileStats(const CSeq& song, SFileStats& stats);
// Brings the document's editing time up to date (the whole seconds since its last update) and,
// with countSave, adds a revision when the document is modified; creates the item when missing.
void UpdateFileStats(CTunemillDoc& doc, bool countSave);
// The text of the file-information box; "" when the song has no item. noData tells that the
// item exists but carries no record (a beep then).
std::string FileStatsText(CTunemillDoc& doc, bool* noData = nullptr);

// The clock the editing time counts by, in milliseconds (tests step their own).
void SetFileStatsClock(std::function<int64_t()> clock);
