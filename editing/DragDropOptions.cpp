/*
 * Moves one program-wide option set between its stored key and memory. AskDragDropOptions reloads
 * the set, lets the hook edit a copy, and takes over and saves that copy on OK. Saving relies on
 * the linked-clips value recorded by the load, so a load must come first.
 */
#include "editing/DragDropOptions.h"

#include "settings/RegKey.h"

namespace {

DragDropAskHook g_ask = nullptr;

} // namespace

CDragDropOptions& GetDragDropOptions()
{
    static CDragDropOptions options;
    return options;
}

void LoadDragDropOptions()
{
    CDragDropOptions& o = GetDragDropOptions();
    CRegKey key("DragDrop");
    uint32_t behavior = key.GetDword("DropBehavior", 0);
    // A stored value above 2, such as 7, is read as 0 and so stays within the range of the
    // property.
    o.dropBehavior.SetValue(static_cast<EPasteExisting>(behavior <= 2 ? behavior : 0));
    o.splitAudio.m_value = key.GetDword("SplitAudio", 1) != 0;
    o.measureAlign.m_value = key.GetDword("MeasureAlign", 1) != 0;
    o.askEveryTime.m_value = key.GetDword("AskEveryTime", 1) != 0;
    o.linkedClips.m_value = key.GetDword("LinkedClipsWhenPossible", 0) != 0;
    o.loadedSplitAudio = o.splitAudio.m_value;
    o.loadedLinkedClips = o.linkedClips.m_value;
    o.loaded = true;
}

void SaveDragDropOptions(bool isCopy, bool transposing)
{
    CDragDropOptions& o = GetDragDropOptions();
    // Without this, a box ticked during a move would become the stored default for later copy
    // drags.
    if (!isCopy || transposing)
        o.linkedClips.m_value = o.loadedLinkedClips;
    CRegKey key("DragDrop", CRegKey::modeCreate);
    key.SetDword("DropBehavior", static_cast<uint32_t>(o.dropBehavior.GetValue()));
    key.SetDword("SplitAudio", o.splitAudio.m_value ? 1 : 0);
    key.SetDword("MeasureAlign", o.measureAlign.m_value ? 1 : 0);
    key.SetDword("AskEveryTime", o.askEveryTime.m_value ? 1 : 0);
    key.SetDword("LinkedClipsWhenPossible", o.linkedClips.m_value ? 1 : 0);
}

void SetDragDropAskHook(DragDropAskHook hook)
{
    g_ask = hook;
}

bool AskDragDropOptions(bool isCopy, bool transposing, bool hasAudio)
{
    LoadDragDropOptions();
    CDragDropOptions& o = GetDragDropOptions();
    if (g_ask) {
        // The page edits a copy: Cancel must leave the options as loaded.
        CDragDropOptions edited = o;
        if (!g_ask(edited, isCopy, transposing, hasAudio))
            return false;
        o = edited;
    }
    SaveDragDropOptions(isCopy, transposing);
    return true;
}
