// A drag and drop of selected material within one song, as one undo step ("Drag Move" or "Drag
// Copy"): the cut of the source (for a move) and the paste at the destination, taken back and made
// again together.
#pragma once

#include <cstdint>
#include <vector>

#include "QRVUtil/Dict.h"
#include "QRVUtil/Set.h"
#include "editing/UndoAction.h"

class CSelection;
class CSeq;
class CUndoComposite;
class ISongDocument;

// The flags of PerformDragDrop.
enum EDragDropFlags : unsigned {
    dragCopy = 1,          // otherwise a move
    dragSamples = 2,       // the time offset is in samples (audio view)
    dragNewClips = 4,      // paste as new clips instead of into the existing clips
    dragChromatic = 8,     // transpose by semitones, otherwise by diatonic steps
};

class CCmdDragDrop : public CUndoAction {
public:
    CCmdDragDrop(ISongDocument* document, bool copy);
    ~CCmdDragDrop() override;

    const char* GetName() override;
    bool CanUndo() override;
    bool CanRedo() override;
    bool Undo() override;
    bool Redo() override;

    // Tells the views of the document's song about every touched track.
    void NotifyViews();

private:
    friend bool PerformDragDrop(CSelection*, const std::vector<int>*, int64_t, int, int, unsigned);

    ISongDocument* m_document;
    CUndoComposite* m_steps;
    CDict<int, int>* m_trackMap = nullptr;
    int64_t m_fromSample = 0;
    int64_t m_thruSample = 0;
    CSet<int> m_touched;
};

// Moves or copies the selection by a time offset (ticks, or samples with dragSamples) and a track
// offset (rows of trackList, the tracks the dragging view shows in order, or track numbers when it
// is null), transposing notes by transposition; one undo step on the selection's document. False
// when the drag does nothing (options cancelled, a destination outside the tracks, a negative
// start, a failing cut or paste); the song is then as it was.
bool PerformDragDrop(CSelection* selection, const std::vector<int>* trackList, int64_t timeOffset, int trackOffset,
                     int transposition, unsigned flags);
