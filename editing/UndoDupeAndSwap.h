// Undo action for a view or command that changes a copy of a clip, a track, the song's tracks,
// the tempo map, the meter/key map or the markers and then swaps the copy in.
#pragma once

#include "editing/UndoAction.h"

class CDuperSwapper;
class CMarkerList;
class CMeterKeyMap;
class CSelection;
class CSeq;
class CStream;
class CTempoMap;
class CTrack;

class CUndoDupeAndSwap : public CUndoAction {
public:
    explicit CUndoDupeAndSwap(int nameId) : m_nameId(nameId) {}
    ~CUndoDupeAndSwap() override;

    // Each answers the action with the copy to edit, or null with the song untouched.
    static CUndoDupeAndSwap* CreateForStream(int nameId, CSelection* selection, CStream* clip, CStream** copy);
    static CUndoDupeAndSwap* CreateForTrack(int nameId, CSelection* selection, CTrack* track, CTrack** copy);
    static CUndoDupeAndSwap* CreateForSong(int nameId, CSelection* selection, CSeq* song, CSeq** scratch);
    static CUndoDupeAndSwap* CreateForTempoMap(int nameId, CSelection* selection, CTempoMap* map, CTempoMap** copy);
    static CUndoDupeAndSwap* CreateForMeterKeyMap(int nameId, CSelection* selection, CMeterKeyMap* map,
                                                  CMeterKeyMap** copy);
    static CUndoDupeAndSwap* CreateForMarkers(int nameId, CSelection* selection, CMarkerList* list,
                                              CMarkerList** copy);

    // Pushes on the song's document's history, then swaps; false when already committed, without
    // a swapper, or for a song without a document.
    bool CommitAndPush();
    // Swaps and leaves the action to the caller.
    bool Commit();

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override;
    CDuperSwapper* GetSwapper() const { return m_swapper; }

private:
    static CUndoDupeAndSwap* Make(int nameId, CSeq* song, CSelection* selection);

    int m_state = undoStateNew;
    CDuperSwapper* m_swapper = nullptr;
    int m_nameId;
};
