// Hooks the panel's recorders fill in: the recording of widget moves into tracks takes the events
// actions send, and the undo of geometry changes notes what fitting a cluster changed.
#pragma once

class CAction;
class CEvent;
class CWidget;

class IPanelRecorder {
public:
    virtual ~IPanelRecorder() = default;
    // True when the recorder took the event into the track.
    virtual bool TakeEvent(CWidget* widget, CAction* action, int trackIndex, const CEvent& event) = 0;
};

class IPanelGeometryRecorder {
public:
    virtual ~IPanelGeometryRecorder() = default;
    virtual void RecordOldGeometry(CWidget* widget) = 0;
    virtual void RecordNewGeometry(CWidget* widget) = 0;
};
