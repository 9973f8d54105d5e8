// Clip properties: gathering the name, start, length and colour of the selected clips, and the
// undo action that changes one clip's name, colour and start. Name and colour live in the clip's
// storage, so linked clips share them; the start is the clip's own.
#pragma once

#include "editing/SelectionCallbacks.h"
#include "editing/UndoAction.h"

#include <cstdint>
#include <string>

class CSelection;
class CStream;
class CUndoComposite;
class ISongDocument;

class CClipProperties : public CUndoAction, public IForEachStream {
public:
    enum EMode { modeGatherFirst = 0, modeGatherMore = 1, modeApply = 2 };
    static constexpr int kNameId = 16871;  // "Clip properties"

    // A gatherer: walk the selected clips with it (GatherClipProperties).
    CClipProperties() = default;
    // A new action on one clip, done at once; none (and nothing changed) when doing fails.
    static CClipProperties* Create(CStream* clip, const std::string& name, int color, int32_t start);

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;
    // The selection walk: gathers in modes 0 and 1, makes one action per clip in mode 2.
    int OnStream(CSelection* selection, CStream* clip) override;

    // Gathered (and, for applying, the new values).
    EMode mode = modeGatherFirst;
    std::string name;
    int color = -1;
    int32_t start = 0;
    int32_t length = 0;
    bool audioTrack = false;
    bool nameCommon = false, startCommon = false, colorCommon = false;
    bool singleClip = false, startsEqual = false;
    int linkedCount = 0;
    int clipCount = 0;
    // What applying changes.
    bool applyName = false, applyStart = false, applyColor = false;
    CUndoComposite* composite = nullptr;

private:
    CClipProperties(CStream* clip, std::string name, int color, int32_t start)
        : name(std::move(name)), color(color), start(start), m_clip(clip) {}
    // Puts the stored name, colour and start into the clip and keeps the clip's in their place.
    bool Swap();
    void NotifyClipChanged();

    CStream* m_clip = nullptr;
    int m_state = undoStateNew;
};

// Walks the selected clips (every linked copy) with a fresh gatherer; false when none is selected.
bool GatherClipProperties(CSelection* selection, CClipProperties& gatherer);
// Gives every selected clip the gatherer's values where its apply flags say so, as one undo step
// pushed on the document's history; false when nothing was changed.
bool ApplyClipProperties(CClipProperties& gatherer, CSelection* selection, ISongDocument* document);
