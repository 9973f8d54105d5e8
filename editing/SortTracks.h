// Sort Tracks: renumbers every track of the song by a key (name, flags, selection, size, port,
// channel), packing the tracks into the numbers 0 to n-1, as one undo step.
#pragma once

#include <array>
#include <cstdint>

#include "editing/UndoAction.h"
#include "resources/CommandIds.h"

class ISongDocument;

enum ESortBy { sortByName = 0, sortByMuted, sortByArchived, sortBySelected, sortBySize, sortByPort, sortByChannel };
enum ESortOrder { sortDescending = 0, sortAscending = 1 };

class CSortTracks : public CUndoAction {
public:
    static constexpr int kCommandId = ID_TRACK_SORT;
    // Entry t: the new number of the track numbered t.
    using Map = std::array<int16_t, 256>;

    CSortTracks(ISongDocument* document, const Map& map) : m_document(document), m_map(map) {}

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;
    bool Do();

private:
    void ApplyMap(const Map& map);

    ISongDocument* m_document;
    int m_state = undoStateNew;
    Map m_map;
};

// The renumbering map of a sort (identity for a song without tracks).
CSortTracks::Map SortTracksMap(ISongDocument* document, int key, int order);
// Sorts and pushes the step; false when the key or order is out of range or the step cannot be
// kept.
bool SortTracksBy(ISongDocument* document, int key, int order);
