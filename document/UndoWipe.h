// The Overwrite step of a recording: the material that the pass's takes replace is wiped from
// copies of the record-target tracks' clips, which are swapped in; undo and redo swap again.
#pragma once

#include "QRVUtil/Set.h"
#include "editing/UndoAction.h"

class CDuperSwapper;
class CStream;
class CTunemillDoc;

class CUndoWipe : public CUndoAction {
public:
    CUndoWipe() = default;
    ~CUndoWipe() override;

    // Wipes every take range of the document from the clips of its record targets, leaving the
    // kept takes alone, and frees the ranges. True when something was wiped (then done).
    bool Build(CTunemillDoc* doc, const CSet<CStream*>& keptTakes);

    const char* GetName() override { return "Overwrite Recording"; }
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;

private:
    int m_state = undoStateNew;
    CDuperSwapper* m_swapper = nullptr;
};
