// Undo step of a recording pass: takes the recorded clips out of the song into a holding song and
// puts them back on the same track numbers.
#pragma once

#include "QRVUtil/Set.h"
#include "editing/UndoAction.h"

class CSeq;
class CStream;
class ISongDocument;

class CUndoRecording : public CUndoAction {
public:
    CUndoRecording(ISongDocument* document, const CSet<CStream*>& clips);
    // Destroys the holding song, with the clips parked in it while undone.
    ~CUndoRecording() override;

    const char* GetName() override;
    bool CanUndo() override { return !m_undone; }
    bool CanRedo() override { return m_undone; }
    bool Undo() override;
    bool Redo() override;

private:
    ISongDocument* m_document;
    bool m_undone = false;
    CSeq* m_holding = nullptr;
    CSet<CStream*> m_clips;
};
