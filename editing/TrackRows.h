// Insert Track and Delete Track of the track grid: opening an empty row at the current track, and
// deleting the current and the selected tracks while closing the current track's row. Each is one
// undo step on the document's history.
#pragma once

class CTrkEvtSelection;
class ISongDocument;

enum class ETrackRowResult { Done, Refused, Failed };

// Tracks current and above move up one. Refused, changing nothing, when a track sits on the last
// row (it would leave the grid); the caller tells the user.
ETrackRowResult InsertTrackRow(ISongDocument* document, int current);
// Kills the current track (selected first) and every selected track, then moves the tracks above
// current down one. An empty current row is only closed.
ETrackRowResult DeleteTrackRows(ISongDocument* document, CTrkEvtSelection* selection, int current);

// "Delete Track"
constexpr int kDeleteTrackNameId = 16550;
// Why an insert was refused.
constexpr const char* kInsertTrackRefusedText =
    "Cannot insert a track here: track 256 would be pushed off the last row.\n\nMove or delete track 256 first.";
