// Go > Search and Search Next: move the song's Now to the next event that passes the search filter
// (slot 1) in the tracks of the active view; and Select by Time.
#pragma once

#include <cstdint>
#include <functional>

class ISongDocument;

constexpr int32_t kNoSearchFound = 2147483647;

// The last found time; kNoSearchFound after a search that found nothing.
int32_t GetLastSearchFound();
void ResetLastSearchFound();
// The time of the first passing event at or after from and before to; -1 when none.
int32_t FindPassingEvent(ISongDocument* document, int32_t from, int32_t to);

enum ESearchResult { searchFound, searchNotFound, searchNotFoundFromStart };
// From Now (one tick later for Search Next when Now is the last found time); when nothing is found,
// tryFromStart decides whether to look again from 0 up to there. Found: Now moves there.
ESearchResult RunSearch(ISongDocument* document, bool next, const std::function<bool()>& tryFromStart);

// Select by Time's OK: every event of the active view's tracks, then the time range.
void SelectByTime(ISongDocument* document, int32_t from, int32_t thru);
