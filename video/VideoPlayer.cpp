/*
 * Keeps the video side of each audio document in one state object that the document owns, and
 * makes the picture for a song time. SetVideoPosition only stores the time; RefreshWindow turns it
 * into a frame of the active clip, opens the clip's file if need be and fetches the picture, which
 * GetPicture then hands out. SetPictureSize and OnModifyTrack mark what is held as stale, so the
 * next RefreshWindow makes it anew.
 */
#include "video/VideoPlayer.h"

#include "audio/AudDocument.h"
#include "video/VideoPrefetch.h"
#include "video/VideoResult.h"

#include <memory>

// One flag for all documents, unlike the state below.
bool CVideoPlayer::m_bScrubbing = false;

namespace {

// Kept by the document itself, so that it goes with its song.
struct VideoDocState : CAudDocument::CVideoExtension {
    CVideoTrack track;
    CVideoPrefetch frames;    // the active clip's frames, decoded ahead of the picture
    VideoImage picture;
    bool pictureResized = false;   // the picture is to be made again at a new size
    // The file that frames was last opened on, compared with the active clip's path to tell when
    // to open again.
    std::string decoderPath;
    bool decoderOpen = false;
    // Song time, never negative: SetVideoPosition raises anything below 0 to 0.
    int64_t position = 0;
    bool animate = true;
    bool playing = false;
    bool havePicture = false;
};

// With make false a document without state stays without, and the getters answer with defaults.
VideoDocState* VideoStateOf(const CAudDocument* doc, bool make)
{
    if (!doc)
        return nullptr;
    // Only this file sets the document's video extension.
    if (auto* s = static_cast<VideoDocState*>(doc->GetVideoExtension()))
        return s;
    if (!make)
        return nullptr;
    auto made = std::make_unique<VideoDocState>();
    // Taken before the move, which empties made; the pointer is good for as long as the document
    // keeps this extension.
    VideoDocState* s = made.get();
    doc->SetVideoExtension(std::move(made));
    return s;
}

}  // namespace

CVideoTrack* CVideoPlayer::GetVideoTrack(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, true);
    return s ? &s->track : nullptr;
}

CVideoTrack* CVideoPlayer::FindVideoTrack(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    return s ? &s->track : nullptr;
}

// Pointers got earlier from GetVideoTrack, FindVideoTrack or GetPicture point into the state and
// must not be used after this. A later GetVideoTrack starts with an empty state.
void CVideoPlayer::ReleaseVideoTrack(const CAudDocument* doc)
{
    if (doc)
        doc->SetVideoExtension(nullptr);
}

int64_t CVideoPlayer::GetVideoPosition(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    return s ? s->position : 0;
}

void CVideoPlayer::SetVideoPosition(const CAudDocument* doc, int64_t songTime)
{
    if (VideoDocState* s = VideoStateOf(doc, true))
        s->position = songTime < 0 ? 0 : songTime;
}

int64_t CVideoPlayer::GetVideoFrame(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    const CVideoClip* clip = s ? s->track.GetActive() : nullptr;
    if (!clip || clip->IsMissing())
        return 0;
    int64_t in = 0, out = 0;
    clip->GetTrim(in, out);
    // Both numbers count from the start of the file. At 25 frames a second a trim-in of 20000000
    // units is frame 50, so a position on frame 62 gives 12.
    return clip->FrameAtSongTime(s->position) - clip->GetFacts().FrameAt(in);
}

int32_t CVideoPlayer::RefreshWindow(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, true);
    if (!s)
        return vidFail;
    const CVideoClip* clip = s->track.GetActive();
    if (!clip || clip->IsMissing()) {
        s->havePicture = false;
        // Having no clip is an ordinary state and succeeds without a picture; a clip whose file is
        // missing is reported.
        return clip ? vidMissing : vidOk;
    }
    if (!s->decoderOpen || s->decoderPath != clip->GetPath()) {
        // Cleared before opening, so that after a failure GetPicture gives null and the next call
        // tries again.
        s->decoderOpen = false;
        s->havePicture = false;
        const int32_t r = s->frames.Open(clip->GetPath());
        if (VideoFailed(r))
            return r;
        s->decoderOpen = true;
        s->decoderPath = clip->GetPath();
    }
    const int64_t n = clip->FrameAtSongTime(s->position);
    // Now moves a few times within a frame: the picture made stands.
    if (s->havePicture && s->picture.frame == n && !s->pictureResized)
        return vidOk;
    const int32_t r = s->frames.Picture(n, s->picture);
    if (VideoFailed(r))
        return r;
    // Cleared only on success: after a failed fetch the new size is still due.
    s->pictureResized = false;
    s->havePicture = true;
    return vidOk;
}

bool CVideoPlayer::SetPictureSize(const CAudDocument* doc, int width, int height)
{
    VideoDocState* s = VideoStateOf(doc, true);
    if (!s || !s->frames.SetOutputSize(width, height))
        return false;
    // Without this flag RefreshWindow would find the frame number unchanged and keep the picture
    // at its old size.
    s->pictureResized = true;
    return true;
}

const VideoImage* CVideoPlayer::GetPicture(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    return s && s->havePicture && s->decoderOpen ? &s->picture : nullptr;
}

bool CVideoPlayer::GetAnimate(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    // The default without a state has to match the initial value of animate.
    return s ? s->animate : true;
}

void CVideoPlayer::SetAnimate(const CAudDocument* doc, bool on)
{
    if (VideoDocState* s = VideoStateOf(doc, true))
        s->animate = on;
}

bool CVideoPlayer::IsPlaying(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    return s && s->playing;
}

void CVideoPlayer::SetPlaying(const CAudDocument* doc, bool on)
{
    // Passing on as make means that stopping a document without video state does not create one.
    if (VideoDocState* s = VideoStateOf(doc, on))
        s->playing = on;
}

int32_t CVideoPlayer::OnModifyTrack(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, true);
    if (!s)
        return vidFail;
    const CVideoClip* clip = s->track.GetActive();
    // A change that keeps the same file, such as new trims, leaves the decoder open. The picture
    // is dropped either way, since the position may now fall on another frame.
    if (!clip || clip->GetPath() != s->decoderPath) {
        s->frames.Close();
        s->decoderOpen = false;
        s->decoderPath.clear();
    }
    s->havePicture = false;
    return vidOk;
}
