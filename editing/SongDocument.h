// What the editing code asks of the document that owns a song: its views, undo history and
// selection holder. The application's song document implements it and registers its song, so
// that editing finds the document of any song without depending on the application.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/LiveSends.h"

class CSeq;
class CSelectionHolder;
class CUndoHistory;
class CView;

class ISongDocument {
public:
    virtual ~ISongDocument() = default;
    // The update broadcast: hint and argument to the selection holder, then every view but sender.
    virtual void NotifyViews(CView* sender, int hint, intptr_t arg) = 0;
    virtual CUndoHistory& GetUndoHistory() = 0;
    virtual CSelectionHolder* GetSelectionHolder() = 0;
    virtual CSeq* GetSong() = 0;
    // The track numbers the active view shows, in its order; false when there is no active view
    // or it is the document's track view (which shows every track).
    virtual bool GetActiveViewTracks(std::vector<int>& /*tracks*/) { return false; }
    // Whether the active view is this document's track view.
    virtual bool IsTrackViewActive() { return false; }
    // The track that commands without a selection act on; -1 when the document keeps none.
    virtual int GetCurrentTrack() const { return -1; }
    // Where a change of a track's values is sent at once: the document's play transport; nothing
    // for a document without one.
    virtual ILiveSends& LiveSends() { return ILiveSends::None(); }

    // The song registry: the document of a song, null for songs without one (scratch, clipboard).
    static ISongDocument* FromSong(CSeq* song);
    static bool RegisterSong(CSeq* song, ISongDocument* document);
    static void UnregisterSong(CSeq* song);
};
