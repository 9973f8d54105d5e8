// What every track strip has: mute, solo and record-arm buttons, the pan slider and the volume
// fader bound to the track's stored values and to live controller output, the record-source menu
// and the sections that lay them out. The MIDI and audio kinds add their controls.
#pragma once

#include "ui/MenuButton.h"
#include "views/console/ConsoleControls.h"
#include "views/console/Strip.h"

#include <memory>

class CMuteSoloArmSection;
class CPatchSection;
class CTrackMainSection;

class CTrackStrip : public CStrip {
public:
    // Setter flags: apply to the track, show on the control.
    enum { kApply = 1, kShow = 2 };

    CTrackStrip(CConsoleView* view, int kind, int trackNumber);
    ~CTrackStrip() override;

    void OnPlayStart() override;
    void OnPlayStop() override;
    bool ShowSection(int section, int mode) override;
    CConsoleControl* GetControl(int id) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;

    // Volume and pan: applied (stored at 0, else sent live) and shown as the flags say.
    virtual void SetVolume(float value, int flags, CConsoleControl* control, bool changed);
    virtual void SetPan(float value, int flags, CConsoleControl* control, bool changed);
    virtual void SetMute(int value, int flags);
    virtual void SetSolo(int value, int flags);
    // While the transport runs only the button is reset to the armed state.
    void SetRecordArm(int value, int flags, bool fromUser);
    // The strip's armed state changed (its record meter shows or goes).
    virtual void OnArmChanged() {}
    uint32_t GetMidiInputChannels() const;

    // The audio inputs the record-source menu lists before the MIDI choices (none for MIDI).
    virtual int GetRecordInputCount() const { return 0; }
    void FillRecordSourceMenu();
    void ShowRecordSource();
    void OnRecordSourceChosen();
    // Whether a controller of the number lies after the last chase up to the time.
    bool HasControllerBefore(int32_t time, int number) { return m_chase.HasControllerBefore(time, number); }

    CConsoleButton& MuteButton() { return m_mute; }
    CConsoleButton& SoloButton() { return m_solo; }
    CConsoleButton& ArmButton() { return m_arm; }
    CConsolePanFader& PanSlider() { return m_pan; }
    CConsoleFader& VolumeFader() { return m_volume; }
    CMenuButton& RecordSourceButton() { return m_recordSource; }
    CTrackMainSection* GetMainSection() const { return m_mainSection.get(); }
    CMuteSoloArmSection* GetButtonSection() const { return m_buttonSection.get(); }
    int GetButtonSize() const { return m_buttonSize; }

protected:
    // The hints both track kinds answer alike: the track's name and its stored volume and pan.
    // True when the hint was one of them.
    bool OnTrackHint(int hint);
    // Solo, mute (with the archived track's "A") and record arm as the track has them, except
    // on a control that records.
    void ShowTrackButtons(CTrack* track);
    // A mute, solo, arm or other switch of the kind: a click (Ctrl keeps it from the group), or a
    // check a remote or a group changed (an archived track's mute stays).
    void OnButtonNotify(int code, int id, CConsoleButton* button);
    virtual void OnButtonClick(int id, CConsoleButton* button, bool tellGroup) = 0;
    // Whether the application's transport runs.
    bool IsTransportRunning() const;
    void OnLButtonDown(unsigned flags, QPoint pt) override;

    int m_buttonSize;
    CConsoleButton m_mute;
    CConsoleButton m_solo;
    CConsoleButton m_arm;
    CConsolePanFader m_pan;
    CConsoleFader m_volume;
    CMenuButton m_recordSource;
    std::unique_ptr<CPatchSection> m_binSection;
    std::unique_ptr<CMuteSoloArmSection> m_buttonSection;
    std::unique_ptr<CTrackMainSection> m_mainSection;
};
