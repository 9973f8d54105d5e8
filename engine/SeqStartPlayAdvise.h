// Progress of a starting playback, told by the transport's Play; any answer but 0 cancels.
#pragma once

class ISeqStartPlayAdvise {
public:
    virtual ~ISeqStartPlayAdvise() = default;
    virtual int OnCountIn(int beatsLeft) = 0;
    virtual int OnWaitForMidiSync() = 0;
    virtual int OnWaitForSmpte(int smpteFormat) = 0;
    virtual int OnSmptePosition(int hours, int minutes, int seconds, int frames) = 0;
    virtual int OnIdle() = 0;
};
