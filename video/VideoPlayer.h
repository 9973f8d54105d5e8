// The video engine of the songs: each audio document's video track, where its video stands (a
// song time in 100 ns units), the picture there, the animate setting and the audio import. All of
// it belongs to the user-interface thread: pictures follow the transport on that thread's timer,
// never from the real-time thread. Only the frames after the picture are decoded ahead on a
// thread of each song's own (VideoPrefetch.h).
#pragma once

#include <cstdint>
#include <string>

#include "video/VideoDecoder.h"
#include "video/VideoTrack.h"

class CAudDocument;
class CAudEvent;

class CVideoPlayer {
public:
    // The document's video track, made when first asked for; null without a document.
    static CVideoTrack* GetVideoTrack(const CAudDocument* doc);
    // The same without making one.
    static CVideoTrack* FindVideoTrack(const CAudDocument* doc);
    // Frees the document's track and player state now (the document frees them when it goes).
    static void ReleaseVideoTrack(const CAudDocument* doc);

    // The song time the video stands at.
    static int64_t GetVideoPosition(const CAudDocument* doc);
    static void SetVideoPosition(const CAudDocument* doc, int64_t songTime);
    // The frame there, counted from the active clip's trim-in; 0 without a clip.
    static int64_t GetVideoFrame(const CAudDocument* doc);

    // Decodes the picture at the position; a negative result on failure (the last picture stays).
    static int32_t RefreshWindow(const CAudDocument* doc);
    // The size RefreshWindow makes pictures at, the size they are shown at (0 x 0: the native
    // size). True when it changed: the picture shown is then made again by the next RefreshWindow.
    static bool SetPictureSize(const CAudDocument* doc, int width, int height);
    // The picture RefreshWindow made; null before the first or without a clip.
    static const VideoImage* GetPicture(const CAudDocument* doc);

    // The video follows a playing transport only while animate is set (the view's timer asks).
    static bool GetAnimate(const CAudDocument* doc);
    static void SetAnimate(const CAudDocument* doc, bool on);
    // Playing: the view's timer moves the picture with the transport; Stop ends it.
    static bool IsPlaying(const CAudDocument* doc);
    static void SetPlaying(const CAudDocument* doc, bool on);
    static void Stop(const CAudDocument* doc) { SetPlaying(doc, false); }
    static bool IsPaused(const CAudDocument*) { return false; }
    static bool IsUsingCutList(const CAudDocument*) { return false; }
    // Set while the audio view scrubs.
    static bool m_bScrubbing;

    // The track's clips changed: the decoder is opened again on the active clip when next asked.
    static int32_t OnModifyTrack(const CAudDocument* doc);

    // The clip's first audio stream decoded into engine clips at the document's rate: left gets
    // the audio (the left channel of a stereo stream, more channels mixed down to two), right the
    // right channel or nothing. vidAbort when the user cancelled in the progress sink, another
    // negative result on failure (text then says why); both clips are made by the call.
    static int32_t ImportAudio(CAudDocument* doc, const CVideoClip& clip, CAudEvent** left, CAudEvent** right,
                               std::string& text);
};
