// The window base of every console strip: the name display at the top, the map from child windows
// to control ids, the bound track with its chase, the tiled background with the current track's
// dotted outline, and focus travel among the controls. The kinds add their controls and layout.
#pragma once

#include "console/ConsoleStrip.h"
#include "console/TrackChase.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Wnd.h"
#include "ui/FakeEdit.h"
#include "ui/OurToolTipCtrl.h"

#include <QFont>
#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CConsoleView;
class CNameSection;
class CPatchPointCtrl;
class IFxChain;
class IPlayTransport;
class CPatchSection;
class CTrack;
class CView;

class CStrip : public CWnd, public ICommandTarget, public IConsoleStrip {
public:
    // One numbering of the controls serves every kind of strip.
    enum EStripControlIds {
        idName = 500, idBin = 501, idPatch = 502, idChorus = 537, idReverb = 538, idMute = 539, idSolo = 540,
        idVolume = 541, idVolumeRight = 542, idPan = 543, idPeak = 1200, idMeter = 1202, idArm = 1204,
        idRecordSource = 1205, idChannel = 1206, idOutput = 1207, idPort = 1208, idBank = 1209,
    };

    CStrip(CConsoleView* view, int kind);
    ~CStrip() override;

    // Creates the tool tips and, with withName, the name display and its section.
    virtual bool CreateControls(bool withName);
    virtual void OnUpdate(CView* sender, int hint, intptr_t arg) = 0;
    void SetTrack(int trackNumber) override;
    void ClearArmed() { m_armed = false; }
    bool IsArmed() const { return m_armed; }
    virtual void OnPlayStart() { m_chase.Restart(); }
    virtual void OnPlayStop() {}
    // Moves the strip's rectangle and lays the name section out below the top edge.
    virtual void MoveTo(int x, int y, bool relayout);
    virtual int SetHeight(int h);
    virtual void FitNameWidth();
    // The strip's colour, which its effects bin takes for its area and items.
    virtual void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    void HideStrip();
    void ShowStrip();
    bool IsStripVisible() const { return m_visible; }
    virtual bool ShowSection(int section, int mode) = 0;
    // The effects bin (a track's insert, an output's chain); null for kinds without one.
    CPatchPointCtrl* GetBin() const { return m_bin; }
    virtual void EnterFocus(bool forward);
    // Focus to the control after (before) the one given; false when it left the strip.
    virtual bool FocusNext(int /*controlId*/) { return true; }
    virtual bool FocusPrev(int /*controlId*/) { return true; }
    void SetFollowAutomation(bool on) { m_followAutomation = on; }
    bool GetFollowAutomation() const { return m_followAutomation; }
    virtual void SetRecordMeters(bool on) { m_recordMeters = on; }
    virtual void SetPlaybackMeters(bool on) { m_playbackMeters = on; }
    virtual void SetPeaksOnly(bool on) { m_peaksOnly = on; }
    bool GetPeaksOnly() const { return m_peaksOnly; }
    // Meters (strips without one keep these empty). SetMeterLevel(s) and StopMeters are called
    // on the schedule thread by the console's meter tick under the console's lock: they only hand
    // levels (dB) on.
    virtual void StartMeters() {}
    virtual void StopMeters() {}
    virtual void ClearPeakHold() {}
    virtual void SetMeterLevel(float /*db*/) {}
    virtual void SetMeterLevels(float /*left*/, float /*right*/) {}
    // The meter's range and scale step in dB (strips without a meter keep the defaults).
    virtual int GetMeterRange() const { return 24; }
    virtual int GetMeterTickStep() const { return 2; }
    virtual void SetMeterRange(int /*db*/) {}
    virtual void SetMeterTickStep(int /*db*/) {}
    // The audio input a track strip meters; -1 for none.
    virtual int GetAudioInput() const { return -1; }
    virtual void ChaseAutomation(int32_t time, bool force) = 0;
    // The name section's height plus 3.
    virtual int GetNameHeight();
    bool IsFocusedStrip() const { return m_focused; }

    // IConsoleStrip.
    int GetKind() const override { return m_kind; }
    int GetIdentity() const override;
    int GetTrackNumber() const override { return m_trackNumber; }
    CSeq* GetSong() override;
    // The console's document's transport.
    IPlayTransport& Transport() const;
    bool IsRecordingConsole() override;
    void MarkRecorded() override;
    bool CollectClipsAt(int time, CSet<CStream*>* clips) override;

    void SetName(const QString& name);
    const QString& GetName() const { return m_name; }
    // The id stored for a child window; a window not in the map gives its own address as a number.
    intptr_t LookupControlId(const QWidget* window) const;
    // Tab and Shift+Tab move the focus, Escape gives it back to the view; true when one was down.
    bool OnControlKey(int controlId, int key, bool shift);
    // A grouped control moved alone (Ctrl held): its new place in the group.
    void NotifyControlGroup(CConsoleControl* control);
    // The name edited in place over the name display: a click (key -1), Enter or F2 edits the
    // whole name, a letter or digit key (its key code, a capital) starts a new one with that
    // character; any other key does nothing. Escape keeps the name. True when a name was taken;
    // a bound track takes it too.
    bool BeginNameEdit(int key);
    // The name display's notifications: click, keys and characters; true for the name display.
    bool OnNameNotify(int controlId, int code);
    // A right click on a control: with Ctrl the strip's menu, else the control's (the button menu
    // with alternate), at the control's centre.
    void OnControlRightClick(CConsoleControl* control, bool alternate);
    // A new walk over the bound track's events, at time 0.
    void ResetChase();
    CTrackChase& GetChase() { return m_chase; }
    // Range and remote values 0..127.
    void SetFullRange(CConsoleControl* control);
    void SetControlTip(QWidget* control, const QString& text);
    QString GetControlTip(QWidget* control) const;
    void MarkDocumentModified();
    // The control's value to the control surface when the surface drives it (ConsoleSurface.h).
    void SendSurfaceFeedback(CConsoleControl* control);
    const CRect& GetStripRect() const { return m_rect; }
    CConsoleView* GetConsoleView() const { return m_view; }
    CTrack* GetTrack() const { return m_track; }
    const QFont& GetConsoleFont() const { return m_font; }
    int GetStripWidth() const { return m_width; }

    // The columns (x, width) in which a strip at offset x into the console copies the 100-pixel
    // background picture: the first starts offset mod 100 into it.
    static std::vector<std::pair<int, int>> BackgroundColumns(int offset, int width);
    // Whether strips paint plain backgrounds (the gradient option is off).
    static bool IsPlainBackground();
    static void SetPlainBackground(bool plain);

protected:
    void OnPaint(CDC& dc) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    // Focus to the window after (forward) or before the control in the chain; at either end the
    // next or previous strip takes it and the answer is false.
    bool MoveFocusAlong(const std::vector<QWidget*>& chain, int controlId, bool forward);
    // The hints every strip answers alike: Now moved (the chase), the track's clips replaced or
    // going (a new walk), the audio data (the background). True when the hint was one of them.
    bool OnCommonHint(int hint, intptr_t arg);
    // A continuous control's notification (fader, knob, slider): focus shows the value, a press
    // begins a touch and applies the move, moves and keys apply, a double click (the default
    // value) applies where doubleClickApplies, the release ends the touch. True for a value a
    // remote or a group changed, which the kind takes.
    bool OnContinuousNotify(int code, CConsoleControl* control, int id, bool doubleClickApplies);
    // What those notifications do in the kind.
    virtual void ApplyUserMove(CConsoleControl* /*control*/, int /*id*/) {}
    virtual void ShowValueOfControl(CConsoleControl* /*control*/, int /*id*/) {}
    // What a forced chase found nothing for: the engine's current value, else the default.
    void FillChaseFallback(int* values, const CTrackChase::SWanted* wanted, int count, const int* defaults);
    // Section 0 (the effects bin) hidden (mode 0) or shown (mode 2); true when it changed or for
    // section 1, which is always there.
    bool ShowBinSection(CPatchSection* bin, int section, int mode, bool relayout);
    // The effects bin over a chain (null without one), of the chain's kind (audio or MIDI): its
    // changes hold CFxChangeGuard with the console's monitoring, a double-click opens the effect's
    // property view of viewKind (0 a track's effect, 1 an aux bus's, 2 an output's).
    CPatchPointCtrl* CreateBin(IFxChain* chain, int viewKind);
    // The bin's notifications; false when ctrl is not the bin.
    bool OnBinNotify(QWidget* ctrl, int code);
    // Enters a child in the control map.
    void MapControl(QWidget* window, int id);
    QWidget* FindMappedControl(int id) const;

    CConsoleView* m_view;
    int m_kind;
    bool m_created = false;
    bool m_nameShown = false;
    QString m_name;
    bool m_visible = true;
    bool m_armed = false;
    CRect m_rect;
    CRect m_layoutCursor;
    int m_width = 60;
    COLORREF m_color;
    COurToolTipCtrl m_toolTip;
    bool m_recordMeters = true;
    bool m_playbackMeters = false;
    bool m_peaksOnly = false;
    bool m_followAutomation = true;
    bool m_focused = false;
    int m_trackNumber = -1;
    CTrack* m_track = nullptr;
    CTrackChase m_chase;
    CFakeEdit m_nameDisplay;
    std::unique_ptr<CNameSection> m_nameSection;
    QFont m_font;
    QWidget* m_firstFocus = nullptr;
    QWidget* m_lastFocus = nullptr;
    std::map<const QWidget*, int> m_controlMap;
    std::map<const QWidget*, QString> m_tips;
    CPatchPointCtrl* m_bin = nullptr;
    int m_binViewKind = 0;
};
