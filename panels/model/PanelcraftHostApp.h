// What a panel asks of the application around it, in a fixed order of 29 operations.
#pragma once

#include <cstdint>
#include <string>

class CComboBox;
class CEvent;
class CSeq;
class CTrack;
class CView;
class CWidgetRecorder;
class CWnd;

class IPanelcraftHostApp {
public:
    virtual ~IPanelcraftHostApp() = default;

    virtual void TrackChanged(CTrack* track) = 0;
    virtual void PanelTitleChanged() = 0;
    virtual void InsertEnded() = 0;
    virtual void WindowStateSaved() = 0;
    virtual void ApplyPanelPlacement() = 0;
    virtual int RunProgram(const char* program, char* result, int resultSize, const char* variableName,
                           int32_t* variableValue) = 0;
    virtual void ExecuteBinding(uint32_t verb) = 0;
    virtual void FillBindingList(CComboBox* combo, uint32_t currentVerb) = 0;
    virtual void ReadBindingList(CComboBox* combo, uint32_t* verb) = 0;
    virtual CWnd* GetMessageOwner() = 0;
    virtual int GetCurrentTrack() = 0;
    virtual int EnsureTrack(int track) = 0;
    virtual int HandleKey(int key) = 0;
    virtual void SetDocumentModified() = 0;
    virtual const char* GetLayoutName() = 0;
    virtual int IsPlaying() = 0;
    virtual int IsRecording() = 0;
    virtual void SetRecordLight(int on) = 0;
    virtual const char* GetPanelFolder() = 0;
    virtual int GetMaxUndoSteps() = 0;
    virtual int GetBaseOctave() = 0;
    virtual int ShowsWidgetBitmaps() = 0;
    virtual void SpareB() = 0;
    virtual void CommitRecording(CWidgetRecorder* recorder) = 0;
    // 0 when the user cancelled.
    virtual int ShowProgress(CView* view, int done, int total, const char* text, int flag) = 0;
    virtual int GetJoystickSettings() = 0;
    virtual int IsCompilationEnabled() = 0;
    virtual int32_t GetSelectionFrom() = 0;
    virtual int32_t GetSelectionThru() = 0;

    // The live sends of the panel's song, which the host hands to its document's transport: an
    // event at once through a track's port and channel, the track's state after a change of mute,
    // solo or an offset (every track's after a solo), the touch of a live control. A change of a
    // stored volume or pan is sent only when the song is the play song. Nothing by default.
    enum class ELive { Note, KeyAft, Controller, Rpn, Nrpn, Wheel, ChanAft };
    virtual bool IsPlaySong(const CSeq* /*song*/) { return false; }
    virtual void SendTrackEventNow(CTrack* /*track*/, const CEvent& /*event*/) {}
    virtual void SendTrackState(CTrack* /*track*/) {}
    virtual void SendAllTrackStates(CSeq* /*song*/) {}
    virtual void LiveTouch(CTrack* /*track*/, ELive /*kind*/, bool /*hold*/, int /*channel*/, int /*number*/) {}
    // A stored volume (7) or pan (10) sent as its controller: only for the play song's tracks,
    // and not the value -1 (none).
    void SendStoredMix(CTrack* track, int controller, int value);
    // The audio inputs a track can be armed on (none without an audio engine).
    virtual int GetAudioInputCount() { return 0; }
    // The output ports a port-addressed widget sends to, as the port lists name them: MIDI
    // outputs 0 and up, audio outputs -count to -1. None by default.
    virtual int GetMidiOutPortCount() { return 0; }
    virtual int GetAudioPortCount() { return 0; }
    virtual std::string GetPortName(int /*port*/) { return {}; }
    // An event (on its own channel) or a system-exclusive message sent at once to a port;
    // nothing by default.
    virtual void SendEventNow(int /*port*/, const CEvent& /*event*/) {}
    virtual void SendLongMsgToPort(int /*port*/, const uint8_t* /*data*/, uint32_t /*length*/) {}
    // A media control command line, which the engine only notes; nothing by default.
    virtual void SendMciString(const char* /*command*/) {}
};

// The answers of a host without a document: the settings' defaults, nothing playing, every
// request refused or ignored. Tools and tests override what they need.
class CPanelHostDefaults : public IPanelcraftHostApp {
public:
    void TrackChanged(CTrack*) override {}
    void PanelTitleChanged() override {}
    void InsertEnded() override {}
    void WindowStateSaved() override {}
    void ApplyPanelPlacement() override {}
    int RunProgram(const char*, char*, int, const char*, int32_t*) override { return 0; }
    void ExecuteBinding(uint32_t) override {}
    void FillBindingList(CComboBox*, uint32_t) override {}
    void ReadBindingList(CComboBox*, uint32_t*) override {}
    CWnd* GetMessageOwner() override { return nullptr; }
    int GetCurrentTrack() override { return 0; }
    int EnsureTrack(int) override { return 0; }
    int HandleKey(int) override { return 0; }
    void SetDocumentModified() override {}
    const char* GetLayoutName() override { return ""; }
    int IsPlaying() override { return 0; }
    int IsRecording() override { return 0; }
    void SetRecordLight(int) override {}
    const char* GetPanelFolder() override { return ""; }
    int GetMaxUndoSteps() override { return 128; }
    int GetBaseOctave() override { return 0; }
    int ShowsWidgetBitmaps() override { return 1; }
    void SpareB() override {}
    void CommitRecording(CWidgetRecorder*) override {}
    int ShowProgress(CView*, int, int, const char*, int) override { return 1; }
    int GetJoystickSettings() override { return 1; }
    int IsCompilationEnabled() override { return 0; }
    int32_t GetSelectionFrom() override { return 0; }
    int32_t GetSelectionThru() override { return 0; }
};
