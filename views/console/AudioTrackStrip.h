// The console strip of a track that plays on an audio output: besides the track strip's controls a
// send knob and send switch for every aux bus of the audio engine, the output menu, the decibel
// scale of its fader and the record meter of its armed input. Its moves reach the audio engine
// (volume 7, pan 10, sends 91 on the bus's channel); it follows the track's controllers as Now
// moves and writes them in a snapshot.
#pragma once

#include "ui/MeterCtrl.h"
#include "ui/PeakIndicator.h"
#include "views/console/TrackStrip.h"

#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class CAudFxChain;
class CTrackAuxSection;

class CAudioTrackStrip : public CTrackStrip {
public:
    // Control ids reserve 16 sends.
    enum { kMaxSends = 16, idSendLevel = 503, idSendEnable = 519 };

    CAudioTrackStrip(CConsoleView* view, int trackNumber);
    ~CAudioTrackStrip() override;

    bool CreateControls(bool withName) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    void SetTrack(int trackNumber) override;
    void OnPlayStart() override;
    void OnPlayStop() override;
    void MoveTo(int x, int y, bool relayout) override;
    void FitNameWidth() override;
    void SetColor(COLORREF color) override;
    CConsoleControl* GetControl(int id) override;
    void OnRemoteValue(CConsoleControl* control, float value, bool notify) override;
    void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) override;
    void ChaseAutomation(int32_t time, bool force) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;
    int GetRecordInputCount() const override;
    void OnArmChanged() override { ShowMeterWindows(); }

    // Meters: the armed input's level on the record meter, or on the peak light with peaks only.
    void SetRecordMeters(bool on) override;
    void SetPeaksOnly(bool on) override;
    void StartMeters() override;
    void StopMeters() override;
    void ClearPeakHold() override;
    void SetMeterLevel(float db) override;
    int GetAudioInput() const override { return m_audioInput.load(std::memory_order_relaxed); }

    // Setter flags as the track strip's: kApply changes the track, kShow moves the control.
    void SetAuxSendLevel(float value, int aux, int flags, CConsoleControl* control, bool notify);
    void SetAuxSendEnable(int on, int aux, int flags);
    void SetOutput(int port, int flags);
    void BuildVolumeScale(CConsoleFader& fader);

    int GetSendCount() const { return static_cast<int>(m_sends.size()); }
    // Sends per column: 4 while "TileConsoleAuxSends" is on, else 16.
    static int GetSendsPerColumn();
    static void ResetTileFlag();
    CConsoleKnob& SendKnob(int aux) { return m_sends[static_cast<size_t>(aux)]->knob; }
    CConsoleButton& SendButton(int aux) { return m_sends[static_cast<size_t>(aux)]->enable; }
    bool HasSendButton(int aux) const { return m_sends[static_cast<size_t>(aux)]->hasEnable; }
    CTrackAuxSection* SendSection(int aux) const { return m_sends[static_cast<size_t>(aux)]->section.get(); }
    CMenuButton& OutputButton() { return m_output; }
    CMeterCtrl& RecordMeter() { return m_meter; }

private:
    // The track's insert chain (made when missing).
    CAudFxChain* TrackChain(int trackNumber);
    struct CAuxSendCluster {
        CConsoleKnob knob;
        CConsoleButton enable;
        bool hasEnable = true;
        std::unique_ptr<CTrackAuxSection> section;
        CAuxSendCluster();
    };

    int TrackChannel() const;
    void ApplyContinuous(CConsoleControl* control, int id, bool fromUser);
    void ShowValueOf(CConsoleControl* control, int id);
    // A send's switch.
    void ApplyOtherButton(int id, int state) override { SetAuxSendEnable(state, id - idSendEnable, kApply); }
    void ApplyUserMove(CConsoleControl* control, int id) override { ApplyContinuous(control, id, true); }
    void ShowValueOfControl(CConsoleControl* control, int id) override { ShowValueOf(control, id); }
    void FillSourceAndArm();
    std::vector<QWidget*> FocusChain() override;
    // The armed input follows the track; the output menu its port.
    void OnTrackChanged(CTrack& track) override;
    void OnOtherHint(int hint, CTrack* track) override;
    void ShowMeterWindows();
    void ApplyPendingPeak();

    std::vector<std::unique_ptr<CAuxSendCluster>> m_sends;
    CMenuButton m_output;
    CMeterCtrl m_meter;
    CPeakIndicator m_peak{0.0f};
    std::atomic<int> m_audioInput{-1};
    std::atomic<bool> m_meterShown{false};
    std::atomic<bool> m_peakShown{false};
    std::atomic<float> m_pendingPeak{-1.0e30f};
    QTimer m_peakTimer;
};
