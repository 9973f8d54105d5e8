// Moving one track to another number, with the tracks between closing up: one undo step that
// renumbers every track through a table of 256 entries (entry n: the new number of track n).
#pragma once

#include <array>
#include <cstdint>

#include "editing/UndoAction.h"

class ISongDocument;

using TrackRenumberTable = std::array<int16_t, 256>;

class CMoveTrack : public CUndoAction {
public:
    // Builds the table of moving track from to number to; false (table untouched) when either
    // number lies outside 0..255 or they are equal.
    static bool BuildTable(int from, int to, TrackRenumberTable& table);
    // Applies the table and pushes the step on the document's history; false, with the song as it
    // was, when the table is not a permutation of 0..255 or a track could not be renumbered.
    static bool Create(ISongDocument* document, const TrackRenumberTable& table);

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

    // "Drag Move"
    static constexpr int kNameId = 16547;

private:
    CMoveTrack(ISongDocument* document, const TrackRenumberTable& table) : m_document(document), m_table(table) {}
    // Renumbers through a parking range above 255, so that any permutation runs without a number
    // being taken midway. False when a track would not move (the song is then put back).
    bool Apply(const TrackRenumberTable& table);

    ISongDocument* m_document;
    TrackRenumberTable m_table;
    int m_state = undoStateNew;
};

bool IsTrackPermutation(const TrackRenumberTable& table);
