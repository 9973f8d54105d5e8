/*
 * Adds or removes the song's video clip as one undoable action, and holds the single link through
 * which the action reaches an open video view. DeleteVideo builds the action, performs the
 * removal, marks it done and hands it to a composite or to the document's history. Undo and Redo
 * later run Perform with the inverse or the original operation. Perform takes the picture window
 * off, changes the track, informs the player, puts the window back at Now and tells the views
 * last.
 */
#include "video/edits/VideoTrackModify.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoViewLink.h"

#include <memory>

namespace {

IVideoViewLink* g_videoViewLink = nullptr;

}  // namespace

IVideoViewLink* IVideoViewLink::Get() { return g_videoViewLink; }
void IVideoViewLink::Install(IVideoViewLink* link) { g_videoViewLink = link; }

int32_t SeekVideoToNow(CSeq* song)
{
    // Without a tempo map Now cannot be turned into a time, so the video goes to its beginning
    // instead of failing.
    if (!song || !song->GetAudDocument())
        return vidFail;
    const CAudDocument* doc = song->GetAudDocument();
    CVideoPlayer::Stop(doc);
    const CTempoMap* map = song->GetTempoMap();
    CVideoPlayer::SetVideoPosition(doc, map ? map->TicksToRefTime(song->GetNow()) : 0);
    return CVideoPlayer::RefreshWindow(doc);
}

// The inverse is 1 - operation, which works because opAdd is 0 and opRemove is 1; other values
// would break Undo.
CVideoCmdVideoTrackModify::CVideoCmdVideoTrackModify(ISongDocument* doc, int clipIndex, int operation, std::string path)
    : m_clipIndex(clipIndex), m_operation(operation), m_inverse(1 - operation), m_doc(doc), m_path(std::move(path))
{
}

const char* CVideoCmdVideoTrackModify::GetName()
{
    return GetResString(GetResourceModule(), m_operation == opAdd ? kInsertNameId : kDeleteNameId);
}

bool CVideoCmdVideoTrackModify::Undo()
{
    // State 1 means done and 2 undone. It moves only after Perform succeeds, so a failed undo
    // leaves the action undoable. A new action has state 0 and refuses both ways until SetDone.
    if (m_state != 1 || VideoFailed(Perform(m_inverse)))
        return false;
    m_state = 2;
    return true;
}

bool CVideoCmdVideoTrackModify::Redo()
{
    if (m_state != 2 || VideoFailed(Perform(m_operation)))
        return false;
    m_state = 1;
    return true;
}

int32_t CVideoCmdVideoTrackModify::Perform(int operation)
{
    CSeq* song = m_doc ? m_doc->GetSong() : nullptr;
    const CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    CVideoTrack* track = CVideoPlayer::GetVideoTrack(audio);
    if (!track)
        return vidFail;
    IVideoViewLink* link = IVideoViewLink::Get();
    const bool view = link && link->HasVideoView(m_doc);
    int32_t result = view ? link->DetachVideoWindow(m_doc) : vidOk;
    if (VideoFailed(result))
        return result;
    if (operation == opAdd) {
        CVideoClip* clip = nullptr;
        result = track->AddClip(m_path, &clip);
        // Only a clip this action removed earlier has remembered times; a first insertion keeps
        // what AddClip gave it. The move relies on the added clip being the active one.
        if (!VideoFailed(result) && m_haveTimes) {
            clip->SetTrim(m_trimIn, m_trimOut);
            track->MoveClip(track->GetActiveClip(), m_position);
        }
    } else {
        const CVideoClip* clip = track->GetActive();
        if (clip) {
            // Read before the removal, while the clip still exists, and read again on each redo.
            m_haveTimes = true;
            m_position = clip->GetPosition();
            clip->GetTrim(m_trimIn, m_trimOut);
        }
        result = clip ? track->RemoveClipAt(track->GetActiveClip()) : vidFail;
    }
    if (VideoFailed(result))
        return result;
    result = CVideoPlayer::OnModifyTrack(audio);
    if (VideoFailed(result))
        return result;
    if (view) {
        if (track->GetClipCount(0) > 0) {
            result = link->AttachVideoWindow(m_doc);
            if (!VideoFailed(result))
                SeekVideoToNow(song);
        } else {
            result = link->DetachVideoWindow(m_doc);
        }
    }
    // Told once the picture window is back and the video stands at Now: the view then shows this
    // track's picture (told while detached, it kept the last clip's until Now moved).
    m_doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    return result;
}

bool DeleteVideo(ISongDocument* doc, CUndoComposite* composite, int index)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CVideoTrack* track = song ? CVideoPlayer::GetVideoTrack(song->GetAudDocument()) : nullptr;
    const CVideoClip* clip = track ? track->GetClip(index) : nullptr;
    if (!clip)
        return false;
    auto action = std::make_unique<CVideoCmdVideoTrackModify>(doc, index, CVideoCmdVideoTrackModify::opRemove,
                                                              clip->GetPath());
    if (VideoFailed(action->Perform(CVideoCmdVideoTrackModify::opRemove)))
        return false;
    // Must come before CanUndo and before the rollback below, since both need state 1.
    action->SetDone();
    if (!action->CanUndo())
        return false;
    // The action stays owned here until recording is known to have succeeded; only then is it
    // released to its new owner.
    const bool recorded = composite ? composite->Add(action.get()) : doc->GetUndoHistory().Push(action.get());
    if (!recorded) {
        // Not recorded: the clip comes back rather than be lost without an undo.
        action->Undo();
        return false;
    }
    action.release();
    return true;
}
