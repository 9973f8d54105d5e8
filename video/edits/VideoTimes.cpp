/*
 * Reads and sets the active clip's start and trims in the units a user edits, ticks and frames,
 * while the clip itself stores 100 ns units. The song's tempo map converts both ways. Setting them
 * checks the values against the current ones, changes the clip, then has the player take up the
 * change, with the video window detached meanwhile; a failure puts the old position and trims
 * back. The remaining functions only word a file's audio and frame facts for display.
 */
#include "video/edits/VideoTimes.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoViewLink.h"

#include <cstdio>

namespace {

constexpr int kStrPcm = 17354, kStrMono = 16800, kStrStereo = 16801;

CVideoClip* ActiveVideoClip(CSeq* song)
{
    CVideoTrack* track = song ? CVideoPlayer::FindVideoTrack(song->GetAudDocument()) : nullptr;
    return track ? track->GetActive() : nullptr;
}

// Whole seconds and hundredths of a duration in 100 ns units, "%lld.%02lld".
std::string VideoSecondsText(int64_t duration)
{
    // The rest is cut off, not rounded: 12,345,678 units are 123 hundredths, shown as 1.23.
    const int64_t hundredths = duration / (kVideoUnitsPerSecond / 100);
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

}  // namespace

bool GetVideoTimes(CSeq* song, SVideoTimes& times)
{
    const CVideoClip* clip = ActiveVideoClip(song);
    const CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    // On failure times is left untouched, so a caller must not use it without testing the result.
    if (!clip || !map || !clip->CanEditTimes())
        return false;
    int64_t in = 0, out = 0;
    clip->GetTrim(in, out);
    times.start = map->RefTimeToTicks(clip->GetPosition());
    times.trimIn = map->RefTimeToFrames(in);
    times.trimOut = map->RefTimeToFrames(out);
    // This is the length of the whole clip, regardless of the trims, and so the upper limit for
    // both of them.
    times.length = map->RefTimeToFrames(clip->GetDuration(1));
    return true;
}

EVideoTimesResult ApplyVideoTimes(ISongDocument* doc, const SVideoTimes& times)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CVideoClip* clip = ActiveVideoClip(song);
    SVideoTimes old;
    if (!clip || !GetVideoTimes(song, old))
        return videoTimesFailed;
    // The out point may equal the length but the in point must lie before it: for 300 frames, 0 to
    // 300 is accepted and 300 to 300 is refused.
    if (times.trimIn < 0 || times.trimIn >= times.trimOut || times.trimIn > old.length || times.trimOut > old.length)
        return videoTimesBadTrims;
    // The comparison is in ticks and frames, so values merely read and handed back don't replace
    // the clip's finer times with rounded ones.
    if (times.start == old.start && times.trimIn == old.trimIn && times.trimOut == old.trimOut)
        return videoTimesUnchanged;
    const CTempoMap* map = song->GetTempoMap();
    const CAudDocument* audio = song->GetAudDocument();
    // Not null here, since the clip above was found through this same track.
    CVideoTrack* track = CVideoPlayer::FindVideoTrack(audio);
    const int64_t oldPosition = clip->GetPosition();
    int64_t oldIn = 0, oldOut = 0;
    clip->GetTrim(oldIn, oldOut);
    if (VideoFailed(track->MoveClip(track->GetActiveClip(), map->TicksToRefTime(times.start))))
        return videoTimesFailed;
    // A trim on the last frame (the length in frames and back) is the clip's exact length.
    const int64_t d = clip->GetDuration(1);
    const int64_t roundLength = map->FramesToRefTime(map->RefTimeToFrames(d));
    auto toTime = [&](int32_t frames) {
        // The first unit inside the frame: the map's conversion truncates, and a trim read back
        // must give the frame it was set to.
        int64_t t = map->FramesToRefTime(frames);
        // At 30 frames a second frame 1 starts at 333,333.3 units. The truncated 333,333 still
        // reads back as frame 0, so one step to 333,334 is needed.
        while (map->RefTimeToFrames(t) < frames)
            ++t;
        return t == roundLength || t > d ? d : t;
    };
    IVideoViewLink* link = IVideoViewLink::Get();
    const bool view = link && link->HasVideoView(doc);
    // The window is detached only if there is a view and the trims were accepted. The position has
    // already been changed by now, so a failure of either has to restore it along with the trims.
    if (VideoFailed(clip->SetTrim(toTime(times.trimIn), toTime(times.trimOut))) ||
        (view && VideoFailed(link->DetachVideoWindow(doc)))) {
        track->MoveClip(track->GetActiveClip(), oldPosition);
        clip->SetTrim(oldIn, oldOut);
        return videoTimesFailed;
    }
    if (VideoFailed(CVideoPlayer::OnModifyTrack(audio))) {
        track->MoveClip(track->GetActiveClip(), oldPosition);
        clip->SetTrim(oldIn, oldOut);
        // The player has already been told of the new times, so it is told again once the old ones
        // are back.
        CVideoPlayer::OnModifyTrack(audio);
        return videoTimesFailed;
    }
    // SetTrim works on the clip directly and doesn't raise the track's change count. MoveClip
    // raised it before the trims were set, so it is raised again now that the times are final.
    track->Touch();
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    if (view)
        link->AttachVideoWindow(doc);
    SeekVideoToNow(song);
    return videoTimesChanged;
}

SVideoAudioTexts DescribeVideoAudio(const VideoFacts& facts, const std::string& unknownTag)
{
    SVideoAudioTexts texts;
    // Without audio only the tag is filled in; format and length stay empty.
    if (!facts.hasAudio) {
        texts.tag = unknownTag;
        return texts;
    }
    texts.tag = facts.audioFormatTag == 1 ? GetResString(GetResourceModule(), kStrPcm) : unknownTag;
    char text[160];
    std::snprintf(text, sizeof text, "%ld Hz, %d Bits, %s", static_cast<long>(facts.audioRate), facts.audioBits,
                  GetResString(GetResourceModule(), facts.audioChannels == 1 ? kStrMono : kStrStereo));
    texts.format = text;
    // The product is formed in 128 bits so that a long duration times the rate can't overflow: 10
    // s at 48,000 Hz is 100,000,000 units times 48,000, which gives 480,000 samples.
    const int64_t samples = static_cast<int64_t>(static_cast<__int128>(facts.audioDuration) * facts.audioRate / kVideoUnitsPerSecond);
    texts.length = std::to_string(samples) + " Samples (" + VideoSecondsText(facts.audioDuration) + " Seconds)";
    return texts;
}

std::string DescribeVideoFrames(int64_t frames, int64_t duration)
{
    return std::to_string(frames) + " Frames (" + VideoSecondsText(duration) + " Seconds)";
}
