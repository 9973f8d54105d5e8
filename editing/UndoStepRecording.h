// Undo step of a kept step recording: the recorded clip leaves the song for a scratch song (with
// the track the recording made, if it made one) and comes back on redo.
#pragma once

#include "editing/UndoAction.h"

class CSeq;
class CStream;
class ISongDocument;

class CUndoStepRecording : public CUndoAction {
public:
    // The clip is in the document's song; trackCreated when the recording made its track.
    CUndoStepRecording(ISongDocument* document, CStream* clip, bool trackCreated);
    // Destroys the scratch song with what it holds.
    ~CUndoStepRecording() override;

    const char* GetName() override { return "Step Record"; }
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    ISongDocument* m_document;
    CStream* m_clip;
    bool m_trackCreated;
    CSeq* m_scratch = nullptr;
    int m_state = undoStateDone;
};
