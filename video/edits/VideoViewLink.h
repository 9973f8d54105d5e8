// What the video commands and the audio view's scrub ask of a document's video view, installed by
// the view library (which sits above them): whether one is open, its picture window taken off and
// put back around a change of the video track, and the picture at the time a scrub stands at.
#pragma once

#include <cstdint>

class ISongDocument;

class IVideoViewLink {
public:
    virtual ~IVideoViewLink() = default;
    virtual bool HasVideoView(ISongDocument* doc) = 0;
    virtual int32_t DetachVideoWindow(ISongDocument* doc) = 0;
    virtual int32_t AttachVideoWindow(ISongDocument* doc) = 0;
    // The picture and the readout at a time in ticks while the audio view scrubs, Now left where
    // it is; attaching the window again ends it.
    virtual void DrawTimeAt(ISongDocument* doc, int32_t ticks) = 0;

    // The installed link; none until the view library installs it.
    static IVideoViewLink* Get();
    static void Install(IVideoViewLink* link);
};

class CSeq;
// The song's video stopped at its Now time and its picture made again.
int32_t SeekVideoToNow(CSeq* song);
