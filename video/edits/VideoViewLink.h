// What the video commands ask of a document's video view, installed by the view library (which
// sits above the commands): whether one is open, and its picture window taken off and put back
// around a change of the video track.
#pragma once

#include <cstdint>

class ISongDocument;

class IVideoViewLink {
public:
    virtual ~IVideoViewLink() = default;
    virtual bool HasVideoView(ISongDocument* doc) = 0;
    virtual int32_t DetachVideoWindow(ISongDocument* doc) = 0;
    virtual int32_t AttachVideoWindow(ISongDocument* doc) = 0;

    // The installed link; none until the view library installs it.
    static IVideoViewLink* Get();
    static void Install(IVideoViewLink* link);
};

class CSeq;
// The song's video stopped at its Now time and its picture made again.
int32_t SeekVideoToNow(CSeq* song);
