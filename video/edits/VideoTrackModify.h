// Inserting and deleting the song's video clip as undoable actions: one action adds a file as the
// active clip or removes the active clip, and undoing it does the other. A removed clip's start
// and trims are remembered and given back when it is added again, so that undo restores the clip
// as it was.
#pragma once

#include <cstdint>
#include <string>

#include "editing/UndoAction.h"

class CUndoComposite;
class ISongDocument;

class CVideoCmdVideoTrackModify : public CUndoAction {
public:
    enum EOperation { opAdd = 0, opRemove = 1 };
    static constexpr int kInsertNameId = 16578, kDeleteNameId = 16579;

    CVideoCmdVideoTrackModify(ISongDocument* doc, int clipIndex, int operation, std::string path);

    const char* GetName() override;
    bool CanUndo() override { return m_state == 1; }
    bool CanRedo() override { return m_state == 2; }
    bool Undo() override;
    bool Redo() override;

    // Does the operation on the document's video track: the video view's window is detached
    // first and attached again after; the views hear hint 13. The engine's result (negative on
    // failure, nothing changed then).
    int32_t Perform(int operation);
    void SetDone() { m_state = 1; }
    int GetState() const { return m_state; }

private:
    int m_clipIndex;
    int m_operation;
    int m_inverse;
    ISongDocument* m_doc;
    int m_state = 0;
    std::string m_path;
    // The clip's times when this action last removed it.
    bool m_haveTimes = false;
    int64_t m_position = 0, m_trimIn = 0, m_trimOut = 0;
};

// Removes the clip at index as an action, recorded in the composite when one is given, else on
// the document's history. False (nothing recorded) without the clip or when the removal fails.
bool DeleteVideo(ISongDocument* doc, CUndoComposite* composite, int index);
