/*
 * Makes an edit undoable by exchanging duplicated parts with the song's own; the same Swap call
 * serves commit, undo and redo. A create function sets up a swapper, duplicates what is to be
 * edited and gives the caller access to the copy, which is edited before the commit. The state
 * goes from new to done at commit and then alternates between undone and done; a call that doesn't
 * fit the state answers false without swapping. The action keeps the swapper until its destructor
 * deletes it.
 */
#include "editing/UndoDupeAndSwap.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/DuperSwapper.h"
#include "editing/SongDocument.h"
#include "editing/UndoHistory.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

CUndoDupeAndSwap::~CUndoDupeAndSwap()
{
    DeleteDuperSwapper(m_swapper);
}

// Once the action holds the swapper, a create function that fails later needs only to delete the
// action.
CUndoDupeAndSwap* CUndoDupeAndSwap::Make(int nameId, CSeq* song, CSelection* selection)
{
    if (!song)
        return nullptr;
    CDuperSwapper* swapper = CDuperSwapper::Create(song, selection);
    if (!swapper)
        return nullptr;
    auto* action = new CUndoDupeAndSwap(nameId);
    action->m_swapper = swapper;
    return action;
}

CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForStream(int nameId, CSelection* selection, CStream* clip, CStream** copy)
{
    CUndoDupeAndSwap* action = clip ? Make(nameId, clip->GetSeq(), selection) : nullptr;
    if (action && !action->m_swapper->DupStreamWithLinked(clip, copy)) {
        delete action;
        return nullptr;
    }
    return action;
}

CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForTrack(int nameId, CSelection* selection, CTrack* track, CTrack** copy)
{
    CUndoDupeAndSwap* action = track ? Make(nameId, track->GetSeq(), selection) : nullptr;
    if (!action)
        return nullptr;
    bool ok = action->m_swapper->DupTrack(track->GetNumber(), copy);
    // The track's clips are duplicated along with their linked clips, but only the track copy is
    // handed out. The first failure ends the loop through ok.
    for (int i = 0; ok && i < track->GetStreams().GetCount(); ++i)
        ok = action->m_swapper->DupStreamWithLinked(track->GetStreams().GetAt(i), nullptr);
    if (!ok) {
        delete action;
        return nullptr;
    }
    return action;
}

// Duplicates by track number only; the maps and markers have their own create functions.
CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForSong(int nameId, CSelection* selection, CSeq* song, CSeq** scratch)
{
    CUndoDupeAndSwap* action = Make(nameId, song, selection);
    if (!action)
        return nullptr;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (!action->m_swapper->DupTrack(tracks.GetKeyAt(i), nullptr)) {
            delete action;
            return nullptr;
        }
    if (scratch)
        *scratch = action->m_swapper->GetScratchSong();
    return action;
}

CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForTempoMap(int nameId, CSelection* selection, CTempoMap* map,
                                                      CTempoMap** copy)
{
    CUndoDupeAndSwap* action = map ? Make(nameId, map->GetSong(), selection) : nullptr;
    if (action && !action->m_swapper->DupTempoMap()) {
        delete action;
        return nullptr;
    }
    // DupTempoMap hands back no pointer, so the copy is fetched from the scratch song.
    if (action && copy)
        *copy = action->m_swapper->GetScratchSong()->GetTempoMap();
    return action;
}

CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForMeterKeyMap(int nameId, CSelection* selection, CMeterKeyMap* map,
                                                         CMeterKeyMap** copy)
{
    CUndoDupeAndSwap* action = map ? Make(nameId, map->GetSong(), selection) : nullptr;
    if (action && !action->m_swapper->DupMeterKeyMap()) {
        delete action;
        return nullptr;
    }
    if (action && copy)
        *copy = action->m_swapper->GetScratchSong()->GetMeterKeyMap();
    return action;
}

CUndoDupeAndSwap* CUndoDupeAndSwap::CreateForMarkers(int nameId, CSelection* selection, CMarkerList* list,
                                                     CMarkerList** copy)
{
    CUndoDupeAndSwap* action = list ? Make(nameId, list->GetSeq(), selection) : nullptr;
    if (action && !action->m_swapper->DupMarkers()) {
        delete action;
        return nullptr;
    }
    if (action && copy)
        *copy = action->m_swapper->GetScratchSong()->GetMarkers();
    return action;
}

// On false nothing was pushed, so the action still belongs to the caller. After the push the
// history owns it.
bool CUndoDupeAndSwap::CommitAndPush()
{
    if (m_state != undoStateNew || !m_swapper)
        return false;
    ISongDocument* doc = ISongDocument::FromSong(m_swapper->GetSong());
    if (!doc)
        return false;
    // The history must keep the action alive during the push, because its members are used right
    // after.
    doc->GetUndoHistory().Push(this);
    m_swapper->Swap(false);
    m_state = undoStateDone;
    return true;
}

bool CUndoDupeAndSwap::Commit()
{
    if (m_state != undoStateNew || !m_swapper)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateDone;
    return true;
}

const char* CUndoDupeAndSwap::GetName()
{
    return GetResString(GetResourceModule(), m_nameId);
}

// After the commit the swapper holds the old parts, so a second swap puts them back and keeps the
// edited ones for Redo.
bool CUndoDupeAndSwap::Undo()
{
    if (m_state != undoStateDone || !m_swapper)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateUndone;
    return true;
}

bool CUndoDupeAndSwap::Redo()
{
    if (m_state != undoStateUndone || !m_swapper)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateDone;
    return true;
}
