/*
 * Runs the command's own Do with the drag settings held in members, then resets them whatever Do
 * returned, so a later plain Do is unfiltered.
 */
#include "editing/RangeCommand.h"

#include "editing/CmdCopy.h"

bool CRangeCommand::DoForDrag(CSelection* selection, const CSet<int>* trackFilter, bool audioBySamples)
{
    GetDraggedClips().RemoveAll();
    m_trackFilter = trackFilter;
    m_audioBySamples = audioBySamples;
    m_dragMode = true;
    bool ok = Do(selection);
    m_trackFilter = nullptr;
    m_dragMode = false;
    m_audioBySamples = false;
    return ok;
}
