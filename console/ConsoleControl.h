// What every fader, knob, slider and button of a console strip shares, apart from its window:
// range and remote values, the remote-control settings (properties, so that a dialog binds them),
// what its movements record as (controller and channel) and the segments recorded while the
// console records automation. The window part (views/console) holds the value and draws it.
#pragma once

#include "console/RecordSegment.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"

#include <cstdint>
#include <string>
#include <vector>

class CConsoleControl;
class CConsoleGroupMgr;
class CSeq;
class CStream;
template <typename T>
class CSet;

// What a control asks of the strip that holds it.
class IConsoleControlOwner {
public:
    virtual ~IConsoleControlOwner() = default;
    // The song of the console's document; null when none.
    virtual CSeq* GetSong() = 0;
    // The number of the track the strip is bound to; -1 for none.
    virtual int GetTrackNumber() const = 0;
    // Whether the strip's console is the active console and records automation.
    virtual bool IsRecordingConsole() = 0;
    // A segment was opened: the console holds recorded movements.
    virtual void MarkRecorded() = 0;
    // A value moved by a remote message or a group: the strip applies it as a user's move, which
    // the control then hears (OnValueChanged).
    virtual void OnRemoteValue(CConsoleControl* control, float value, bool notify);
};

class CConsoleControl {
public:
    using CRecordSegment = ::CRecordSegment;
    enum RemoteType {
        remoteNone = 0,
        remoteNoteOn = 1,
        remoteNoteOnOff = 2,
        remoteController = 3,
        remoteWheel = 4,
        remoteRpn = 5,
        remoteNrpn = 6,
    };
    // Bits of GetRemoteTypes.
    enum : int {
        remoteBitNrpn = 0x01,
        remoteBitNoteOnOff = 0x02,
        remoteBitNoteOn = 0x04,
        remoteBitController = 0x08,
        remoteBitWheel = 0x10,
        remoteBitRpn = 0x20,
    };
    // Not bound to a control surface: the only binding the system gives.
    static constexpr int kSurfaceUnbound = 3;

    CConsoleControl() = default;
    // A control going away leaves its group.
    virtual ~CConsoleControl();
    CConsoleControl(const CConsoleControl&) = delete;
    CConsoleControl& operator=(const CConsoleControl&) = delete;

    virtual void SetRecordArmed(bool armed) { m_armed = armed; }
    virtual bool IsRecordArmed() const { return m_armed; }
    // Stores the source (1: set by a group, to be applied; 0: only shown) and sets the window's
    // value, which tells the strip; answers the value after clamping. Not virtual: the windows'
    // value models have a SetValue of their own, which the kinds keep.
    float SetValue(float value, int source)
    {
        m_valueSource = source;
        return SetWindowValue(value);
    }
    int GetValueSource() const { return m_valueSource; }
    float GetValue() const { return GetWindowValue(); }
    // After the strip applied a user's move: the group follows, and the value joins the open
    // segment while recording.
    virtual void OnValueChanged(float value);
    // The group the control belongs to (at most one); the group managers attach and forget it.
    CConsoleGroupMgr* GetGroup() const { return m_group; }
    void AttachGroup(CConsoleGroupMgr* group) { m_group = group; }
    void ForgetGroup() { m_group = nullptr; }
    // Buttons join only button groups.
    virtual bool IsButton() const { return false; }
    // The first call also sets the remote values to the range's ends.
    virtual void SetRange(float low, float high);
    virtual void GetRange(float* low, float* high) const;
    void GetRemoteValues(float* low, float* high) const;
    virtual void SetRemoteValues(float low, float high);
    virtual void SetDefaultValue(float /*value*/) {}
    virtual float GetDefaultValue() const { return 0; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    virtual void SetColor(uint32_t /*color*/) {}
    virtual int GetRemoteTypes() const { return 63; }

    // Identity: the strip, the control's id in it, the track and what it records as.
    void SetOwner(IConsoleControlOwner* owner) { m_owner = owner; }
    IConsoleControlOwner* GetOwner() const { return m_owner; }
    void SetId(int id) { m_id = id; }
    int GetId() const { return m_id; }
    void SetIdentity(int track, int controller, int channel);
    int GetIdentityTrack() const { return m_identityTrack; }
    int GetRecordedController() const { return m_controller; }
    int GetRecordedChannel() const { return m_channel; }
    void SetRecordedChannel(int channel) { m_channel = channel; }
    int GetSurfaceBinding() const { return m_surfaceBinding; }
    // A remote value for the strip, which moves the control and applies the value; notify false
    // keeps it from being sent back to a surface.
    void NotifyOwner(float value, bool notify)
    {
        if (m_owner)
            m_owner->OnRemoteValue(this, value, notify);
    }
    // Told of every control going away (the remote-control list forgets it there).
    using DestroyHook = void (*)(CConsoleControl* control);
    static void SetDestroyHook(DestroyHook hook);

    // Recording (all on the user-interface thread).
    // With propagate, a grouped control opens (closes) a segment in every member of its group.
    // A segment a remote message opened (byRemote) clears nothing unless it gets a point: a stray
    // message on the control's channel must not wipe its automation.
    void BeginRecordSegment(CSeq* song, int now, bool propagate = false, bool byRemote = false);
    void AddRecordPoint(int time, float value);
    void EndRecordSegment(CSeq* song, int now, bool propagate = false);
    // Each segment becomes a clip of the strip's track in the song (added to clips), then the
    // segments are dropped.
    void CommitSegments(CSeq* song, CSet<CStream*>* clips);
    void DiscardSegments() { m_segments.clear(); }
    bool IsRecording() const { return m_recording; }
    const std::vector<CRecordSegment>& GetSegments() const { return m_segments; }
    // Writes the value, rounded up, as a controller event at the time into the clip.
    void WriteValueAt(int time, CStream* clip) const;

    // The remote-control settings.
    CPropEnum<RemoteType> m_remoteType{remoteNone, remoteNone, remoteNrpn};
    CPropPitch m_noteOnKey{0, 0};
    CPropPitch m_noteOnOffKey{0, 0};
    CPropInt m_remoteController{0, 0, 119};
    CPropInt m_remoteRpn{0, 0, 16383};
    CPropInt m_remoteNrpn{0, 0, 16383};
    CPropInt m_spare{-1, INT32_MIN, INT32_MAX};
    CPropInt m_remoteChannel{0, 0, 15};
    int m_toggleState = 0;

protected:
    // The window part's value and range.
    virtual float SetWindowValue(float value) = 0;
    virtual float GetWindowValue() const = 0;
    virtual void SetControlRange(float low, float high) = 0;
    float m_remoteLow = 0;
    float m_remoteHigh = 0;
    bool m_rangeSet = false;

private:
    void TellTrack(CSeq* song, bool hold);

    IConsoleControlOwner* m_owner = nullptr;
    CConsoleGroupMgr* m_group = nullptr;
    int m_id = 0;
    int m_identityTrack = 0;
    int m_controller = 0;
    int m_channel = 0;
    int m_valueSource = 0;
    int m_surfaceBinding = kSurfaceUnbound;
    bool m_armed = false;
    bool m_recording = false;
    std::string m_name;
    std::vector<CRecordSegment> m_segments;
};

// Values written to events are rounded up.
int ConsoleEventValue(float value);
