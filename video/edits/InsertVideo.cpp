/*
 * Performs the insertion step by step while collecting the steps in one composite undo action. An
 * existing clip is deleted first, then the new one is added, and its audio, if wanted, goes into
 * one or two tracks. Each step is carried out before the next is built, since the audio import
 * needs the clip just added. A failure on the way rolls the composite back, and only a complete
 * one is pushed onto the undo history.
 */
#include "video/edits/InsertVideo.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "editing/EnsureTrack.h"
#include "editing/Hints.h"
#include "editing/InsertEvent.h"
#include "editing/SongDocument.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoTrackModify.h"

#include <memory>

namespace {

constexpr int kStrCannotImport = 17358, kStrOutOfMemory = 17146, kStrAudioDropped = 17364;

struct VideoAudDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};
using VideoAudPtr = std::unique_ptr<CAudEvent, VideoAudDeleter>;

std::string VideoString(int id) { return GetResString(GetResourceModule(), id); }

std::string WithEngineText(int id, int32_t result)
{
    return VideoString(id) + "\n" + VideoErrorText(result, 80);
}

// The audio event into a new clip of the track (made when missing), at time 0, in the composite.
bool InsertVideoAudio(ISongDocument* doc, CUndoComposite& composite, int number, VideoAudPtr& audio, int port,
                      bool& created)
{
    CSeq* song = doc->GetSong();
    CTrack* track = song->GetTrack(number);
    // This has to be found out before EnsureTrackWithStream, after which the track has a stream in
    // either case.
    created = !track || track->GetStreams().IsEmpty();
    track = EnsureTrackWithStream(song, number);
    if (!track)
        return false;
    // A track just made already has an empty clip to fill; a track in use gets a new clip beside
    // its others.
    CStream* clip = created ? track->GetStreams().GetAt(0) : CStream::Create(track, 1, true);
    if (!clip)
        return false;
    // Only a track made here gets the port; one that was in use keeps its own.
    if (created)
        track->SetPort(port);
    CEvent e;
    // The smart pointer gives up the audio event here, so the caller's pointer is null from now
    // on.
    e.InitAudio(audio.release());
    e.SetTime(0);
    CInsertEvent* action = CInsertEvent::Create(clip, 0, e, nullptr);
    if (!action || !composite.Add(action))
        return false;
    doc->NotifyViews(nullptr, hintTrackReplaced, number);
    return true;
}

}  // namespace

EVideoInsert InsertVideoFile(ISongDocument* doc, const SVideoInsertOptions& options, IVideoInsertPrompts& prompts)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    CVideoTrack* track = CVideoPlayer::GetVideoTrack(audio);
    if (!track)
        return videoNotInserted;
    auto composite = std::make_unique<CUndoComposite>(CVideoCmdVideoTrackModify::kInsertNameId);
    // A shortage after the composite exists: everything in it is taken back, the song as it was.
    auto shortage = [&](int32_t result) {
        composite->Rollback();
        // A failure code adds the engine's text on a second line; vidOk stands for a shortage
        // without a code and shows the general message alone.
        prompts.Warn(VideoFailed(result) ? WithEngineText(kStrOutOfMemory, result) : VideoString(kStrOutOfMemory));
        return videoNotInserted;
    };
    if (track->GetClipCount(0) > 0) {
        if (!prompts.AskReplace())
            return videoNotInserted;
        if (!DeleteVideo(doc, composite.get(), track->GetActiveClip()))
            return shortage(vidOk);
    }
    // A new clip is appended to the track, so the present clip count is the index it will get.
    auto action = std::make_unique<CVideoCmdVideoTrackModify>(doc, track->GetClipCount(0),
                                                              CVideoCmdVideoTrackModify::opAdd, options.path);
    const int32_t added = action->Perform(CVideoCmdVideoTrackModify::opAdd);
    if (VideoFailed(added)) {
        composite->Rollback();
        prompts.Warn(WithEngineText(kStrCannotImport, added));
        return videoNotInserted;
    }
    action->SetDone();
    if (!composite->Add(action.get())) {
        // The action has been performed but is not in the composite, so Rollback would miss it. It
        // is undone by itself first, and then the earlier deletion is taken back.
        action->Undo();
        return shortage(vidOutOfMemory);
    }
    // The composite holds the action now; keeping it here as well would delete it twice.
    action.release();

    const CVideoClip* clip = track->GetActive();
    if (options.importAudio && clip && clip->GetFacts().hasAudio) {
        CAudEvent *left = nullptr, *right = nullptr;
        std::string text;
        const int32_t imported = CVideoPlayer::ImportAudio(audio, *clip, &left, &right, text);
        // Owned at once, so that each return below frees whatever has not been inserted.
        VideoAudPtr l(left), r(right);
        // A cancelled import gives no warning, as the user asked for it; the video stays in either
        // case.
        if (VideoFailed(imported) && imported != vidAbort) {
            // The file's audio cannot be had: the video stays, without it.
            prompts.Warn(VideoString(kStrAudioDropped) + "\n" + text);
        }
        if (l && l->GetDuration() <= 0)
            l.reset();
        if (r && r->GetDuration() <= 0)
            r.reset();
        // Sound on the right side alone is treated like mono and goes into the current track, not
        // the one after it.
        if (!l && r)
            std::swap(l, r);
        if (l) {
            const int current = doc->GetCurrentTrack() >= 0 ? doc->GetCurrentTrack() : 0;
            bool createdLeft = false, createdRight = false;
            if (!InsertVideoAudio(doc, *composite, current, l, options.firstAudioPort, createdLeft))
                return shortage(vidOk);
            // The second channel goes one track further: with track 3 current, the left goes into
            // 3 and the right into 4. Without a current track they go into 0 and 1.
            if (r && !InsertVideoAudio(doc, *composite, current + 1, r, options.firstAudioPort, createdRight))
                return shortage(vidOk);
            if (!options.transportRunning && song->GetClock() == CSeq::Internal)
                song->SetClock(CSeq::AudioClock);
        }
    }
    if (!doc->GetUndoHistory().Push(composite.get()))
        return shortage(vidOutOfMemory);
    // The history holds the composite after a successful Push; until then it is still owned here,
    // which lets shortage roll it back.
    composite.release();
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    return videoInserted;
}
