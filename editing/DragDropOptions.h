// The drag-and-drop options, one set for the program, kept in the key "DragDrop": what a drop does
// to the material already at the destination, audio splitting, measure alignment, whether to ask
// before every drop, and whether a copy drag copies whole clips as linked clips.
#pragma once

#include "editing/PasteOptions.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"

struct CDragDropOptions {
    CPropEnum<EPasteExisting> dropBehavior{0, 0, 2};
    CPropBool splitAudio{1};
    CPropBool measureAlign{0};
    CPropBool askEveryTime{1};
    CPropBool linkedClips{0};
    // As they were when the options were last loaded.
    int32_t loadedSplitAudio = 1;
    int32_t loadedLinkedClips = 0;
    bool loaded = false;
};

CDragDropOptions& GetDragDropOptions();
void LoadDragDropOptions();
// A linked-clips choice made for a move or a transposing drag is not kept.
void SaveDragDropOptions(bool isCopy, bool transposing);

// The options page, installed by the application; false for Cancel. Without one the options are
// taken as they are. hasAudio: the dragged selection holds audio events.
using DragDropAskHook = bool (*)(CDragDropOptions& options, bool isCopy, bool transposing, bool hasAudio);
void SetDragDropAskHook(DragDropAskHook hook);
// Loads the options and shows the page; OK saves them and answers true, Cancel leaves the
// settings alone and answers false.
bool AskDragDropOptions(bool isCopy, bool transposing, bool hasAudio);
