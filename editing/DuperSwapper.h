// Keeps, beside a song, a scratch song with copies of exactly what an edit touches (tracks, clips
// sharing storage until changed, the maps and markers). The edit changes the copies; Swap
// exchanges copies and originals in one step and tells the views, and undo and redo swap again.
#pragma once

#include "QRVUtil/Dict.h"
#include "editing/SelectionCallbacks.h"

class CSelection;
class CSeq;
class CStream;
class CTrack;

class CDuperSwapper : public ISelectionAdviseSink {
public:
    // Null, with everything undone, when the scratch song, the clone or the sink fails.
    static CDuperSwapper* Create(CSeq* song, CSelection* selection);
    ~CDuperSwapper() override;
    CDuperSwapper(const CDuperSwapper&) = delete;
    CDuperSwapper& operator=(const CDuperSwapper&) = delete;

    CSeq* GetScratchSong() const { return m_scratch; }
    CSeq* GetSong() const { return m_song; }
    // The clone that follows selection over the scratch song; null when not followed.
    CSelection* GetClone(CSelection* selection) const;

    bool DupTrack(int number, CTrack** copy);
    bool DupStream(CStream* clip, CStream** copy);
    bool DupStreamWithLinked(CStream* clip, CStream** copy);
    bool DupAudioStreams();
    bool DupTempoMap();
    bool DupMeterKeyMap();
    bool DupMarkers();
    void NoteTrackInserted(CTrack* track);
    void DropTrackCopy(CTrack* copy);
    void NoteStreamInserted(CStream* clip);
    bool DropStreamCopy(CStream* copy);

    // Original clip to its copy; a clip the command inserted maps to null, and so does an original
    // whose copy was dropped.
    const CDict<CStream*, CStream*>& GetStreamCopies() const { return m_streams; }
    // Whether the swaps broadcast their change hints (a drag broadcasts its own).
    void SetNotify(bool notify) { m_notify = notify; }

    // first: the swap that performs the edit; false for undo and redo.
    void Swap(bool first);

    void OnSelectionDeleted(CSelection* selection) override;

private:
    CDuperSwapper() = default;

    CSeq* m_scratch = nullptr;
    CSeq* m_song = nullptr;
    CDict<CSelection*, CSelection*> m_selections;
    bool m_changed = false;
    CDict<CTrack*, CTrack*> m_tracks;
    CDict<CStream*, CStream*> m_streams;
    bool m_tempoDuplicated = false;
    bool m_meterDuplicated = false;
    bool m_markersDuplicated = false;
    bool m_notify = true;
};

void DeleteDuperSwapper(CDuperSwapper* swapper);
