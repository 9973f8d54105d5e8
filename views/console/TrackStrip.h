// What every track strip has: mute, solo and record-arm buttons, the pan slider and the volume
// fader bound to the track's stored values and to live controller output, the record-source menu
// and the sections that lay them out. The MIDI and audio kinds add their controls.
#pragma once

#include "ui/MenuButton.h"
#include "views/console/ConsoleControls.h"
#include "views/console/Strip.h"

#include <memory>

class CMuteSoloArmSection;
class IFxChain;
class CPatchSection;
class CTrack;
class CTrackMainSection;

class CTrackStrip : public CStrip {
public:
    // Setter flags: apply to the track, show on the control.
    enum { kApply = 1, kShow = 2 };

    CTrackStrip(CConsoleView* view, int kind, int trackNumber);
    ~CTrackStrip() override;

    void OnPlayStart() override;
    void OnPlayStop() override;
    void SetColor(COLORREF color) override;
    bool ShowSection(int section, int mode) override;
    CConsoleControl* GetControl(int id) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;
    // The hints both kinds answer alike; the rest go to OnOtherHint.
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // The name row with the effects bin below it.
    int GetNameHeight() override;
    bool FocusNext(int controlId) override;
    bool FocusPrev(int controlId) override;
    // Mute, solo, arm, volume and pan from a remote or a group (an archived track's mute stays).
    void OnRemoteValue(CConsoleControl* control, float value, bool notify) override;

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
    // What both track kinds make alike, from the top down; cursor moves below what was made.
    // Creating returns false when the strip's own controls failed; otherwise cursor starts below
    // the effects bin of chain.
    bool CreateNameAndBin(bool withName, IFxChain* chain, CRect& cursor);
    void CreateTrackButtons(CRect& cursor, int channel);
    void CreatePanSlider(CRect& cursor, int channel);
    // The fader without its scale, which each kind marks its own way; false when it failed.
    bool CreateVolumeFader(int channel);
    void CreateRecordSourceMenu(CRect& cursor, int height);
    // The controls take their values from the automation at Now.
    void ChaseFromNow();
    // Laid out from the bottom up: the main section at mainTop, the pan slider and the buttons above.
    void PlaceMainPanAndButtons(int left, int mainTop);
    // After the strip moved: false before its controls exist; else top is the first place below
    // the effects bin.
    bool MoveNameAndBin(int x, int y, bool relayout, int& left, int& top);
    // The width the pan slider and the main and button sections take.
    void FitTrackControls(int width);
    // "Track %d Mute" and the like with this strip's track number.
    QString TrackControlName(int stringId) const;
    // The strip's controls in Tab order.
    virtual std::vector<QWidget*> FocusChain() = 0;
    // The track changed: what the kind shows of it besides the record source and the buttons.
    virtual void OnTrackChanged(CTrack& /*track*/) {}
    virtual void OnOtherHint(int hint, CTrack* track) = 0;
    // A snapshot at the start keeps volume and pan as the track's settings, not as events.
    void ApplyVolumeAndPanAtStart(int time);
    // The hints both track kinds answer alike: the track's name and its stored volume and pan.
    // True when the hint was one of them.
    bool OnTrackHint(int hint);
    // Solo, mute (with the archived track's "A") and record arm as the track has them, except
    // on a control that records.
    void ShowTrackButtons(CTrack* track);
    // A mute, solo, arm or other switch of the kind: a click (Ctrl keeps it from the group), or a
    // check a remote or a group changed (an archived track's mute stays).
    void OnButtonNotify(int code, int id, CConsoleButton* button);
    // Mute, solo and arm applied (others through ApplyOtherButton); the group told where asked.
    void OnButtonClick(int id, CConsoleButton* button, bool tellGroup);
    virtual void ApplyOtherButton(int /*id*/, int /*state*/) {}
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
