#include "video/VideoPlayer.h"

#include "video/VideoResult.h"

#include <map>
#include <memory>

bool CVideoPlayer::m_bScrubbing = false;

namespace {

struct VideoDocState {
    CVideoTrack track;
    CVideoDecoder decoder;
    std::string decoderPath;
    bool decoderOpen = false;
    int64_t position = 0;
    bool animate = true;
    bool playing = false;
    bool havePicture = false;
};

std::map<const CAudDocument*, std::unique_ptr<VideoDocState>>& VideoStates()
{
    static std::map<const CAudDocument*, std::unique_ptr<VideoDocState>> states;
    return states;
}

VideoDocState* VideoStateOf(const CAudDocument* doc, bool make)
{
    if (!doc)
        return nullptr;
    auto& states = VideoStates();
    auto it = states.find(doc);
    if (it != states.end())
        return it->second.get();
    if (!make)
        return nullptr;
    return states.emplace(doc, std::make_unique<VideoDocState>()).first->second.get();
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

void CVideoPlayer::ReleaseVideoTrack(const CAudDocument* doc)
{
    VideoStates().erase(doc);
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
        return clip ? vidMissing : vidOk;
    }
    if (!s->decoderOpen || s->decoderPath != clip->GetPath()) {
        s->decoderOpen = false;
        const int32_t r = s->decoder.Open(clip->GetPath());
        if (VideoFailed(r))
            return r;
        s->decoderOpen = true;
        s->decoderPath = clip->GetPath();
    }
    const int32_t r = s->decoder.DecodeFrame(clip->FrameAtSongTime(s->position));
    if (VideoFailed(r))
        return r;
    s->havePicture = true;
    return vidOk;
}

const VideoImage* CVideoPlayer::GetPicture(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
    return s && s->havePicture && s->decoderOpen ? &s->decoder.Image() : nullptr;
}

bool CVideoPlayer::GetAnimate(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, false);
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
    if (VideoDocState* s = VideoStateOf(doc, on))
        s->playing = on;
}

int32_t CVideoPlayer::OnModifyTrack(const CAudDocument* doc)
{
    VideoDocState* s = VideoStateOf(doc, true);
    if (!s)
        return vidFail;
    const CVideoClip* clip = s->track.GetActive();
    if (!clip || clip->GetPath() != s->decoderPath) {
        s->decoderOpen = false;
        s->decoderPath.clear();
    }
    s->havePicture = false;
    return vidOk;
}
