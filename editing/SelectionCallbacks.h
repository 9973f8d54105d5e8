// The walk callbacks. Answers: 0 go on; 1 the item was removed (the same position next); 2 stop
// the walk; for events also 3, skip the rest of the clip. No other answer is defined.
#pragma once

class CSelection;
class CStream;
class CTrack;

enum EWalkAnswer { walkNext = 0, walkRemoved = 1, walkStop = 2, walkSkipClip = 3 };

class IForEachTrack {
public:
    virtual ~IForEachTrack() = default;
    virtual int OnTrack(CSelection* selection, CTrack* track) = 0;
};

class IForEachStream {
public:
    virtual ~IForEachStream() = default;
    virtual int OnStream(CSelection* selection, CStream* clip) = 0;
};

class IForEachEvent {
public:
    virtual ~IForEachEvent() = default;
    virtual int OnEvent(CSelection* selection, CStream* clip, int index) = 0;
};

class IForEachTempo {
public:
    virtual ~IForEachTempo() = default;
    virtual int OnTempo(CSelection* selection, int index) = 0;
};

class IForEachMeter {
public:
    virtual ~IForEachMeter() = default;
    virtual int OnMeter(CSelection* selection, int index) = 0;
};

class IForEachMarker {
public:
    virtual ~IForEachMarker() = default;
    virtual int OnMarker(CSelection* selection, int index) = 0;
};

// Told when a selection is being destroyed.
class ISelectionAdviseSink {
public:
    virtual ~ISelectionAdviseSink() = default;
    virtual void OnSelectionDeleted(CSelection* selection) = 0;
};
