// The console strip of one main output bus of the audio engine: one or two volume faders (the
// engine's controllers 40 + bus / 8 on channels 2 x (bus mod 8) and + 1), the output meter or its
// peak lights, and the bin of the song's master effects. Its moves go to the engine at once and
// are recorded on the console automation track, which it follows as Now moves.
#pragma once

#include "ui/MeterCtrl.h"
#include "ui/PeakIndicator.h"
#include "views/console/ConsoleControls.h"
#include "views/console/Strip.h"

#include <QTimer>

#include <atomic>
#include <memory>

class CPatchSection;

class CMainStrip : public CStrip {
public:
    enum { idPeakLeft = 1200, idPeakRight = 1201 };
    enum { kApply = 1, kShow = 2 };

    CMainStrip(CConsoleView* view, int bus, bool oneMeter);
    ~CMainStrip() override;

    int GetBus() const { return m_bus; }
    bool IsOneMeter() const { return m_oneMeter; }
    int GetIdentity() const override { return m_bus; }
    int GetFaderWidth() const;
    // The engine's controller of the bus and the channel of a side.
    int Controller() const { return 40 + m_bus / 8; }
    int Channel(bool right) const { return 2 * (m_bus % 8) + (right ? 1 : 0); }

    void SetLeftVolume(float value, int flags, CConsoleControl* control, bool changed);
    void SetRightVolume(float value, int flags, CConsoleControl* control, bool changed);
    bool HasMasterEffects() const;
    void AttachMasterEffects(int bus);
    void SetVolumeMarkings(CConsoleFader& fader);

    bool CreateControls(bool withName) override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    void SetTrack(int trackNumber) override;
    void ClearPeakHold() override;
    void StartMeters() override;
    void StopMeters() override;
    void SetMeterLevels(float left, float right) override;
    int GetMeterRange() const override { return m_meter.GetRange(); }
    int GetMeterTickStep() const override { return m_meter.GetTickStep(); }
    void SetMeterRange(int db) override { m_meter.SetRange(db); }
    void SetMeterTickStep(int db) override { m_meter.SetTickStep(db); }
    void OnPlayStart() override;
    void OnPlayStop() override;
    void MoveTo(int x, int y, bool relayout) override;
    void FitNameWidth() override;
    void SetColor(COLORREF color) override;
    void SetRecordMeters(bool) override {}
    void SetPlaybackMeters(bool on) override;
    void SetPeaksOnly(bool on) override;
    bool ShowSection(int section, int mode) override;
    CConsoleControl* GetControl(int id) override;
    bool FocusNext(int controlId) override;
    bool FocusPrev(int controlId) override;
    void OnRemoteValue(CConsoleControl* control, float value, bool notify) override;
    void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) override;
    void ChaseAutomation(int32_t time, bool force) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;
    int GetNameHeight() override;

    CConsoleFader& LeftFader() { return m_left; }
    CConsoleFader& RightFader() { return m_right; }
    CMeterCtrl& Meter() { return m_meter; }
    CPeakIndicator& LeftPeak() { return m_leftPeak; }
    CPeakIndicator& RightPeak() { return m_rightPeak; }
    // The peak lights take the levels the meter tick left for them (user-interface thread).
    void ApplyPendingPeaks();

private:
    void SetVolume(bool right, float value, int flags, CConsoleControl* control, bool changed);
    void Apply(CConsoleFader& fader, bool right, bool fromUser);
    void ApplyUserMove(CConsoleControl* control, int id) override;
    void ShowValueOfControl(CConsoleControl* control, int id) override;
    void ShowMeterWindows();
    void OnUiTimer();

    int m_bus;
    bool m_oneMeter;
    CConsoleFader m_left;
    CConsoleFader m_right;
    CMeterCtrl m_meter;
    CPeakIndicator m_leftPeak{0.0f};
    CPeakIndicator m_rightPeak{0.0f};
    std::unique_ptr<CPatchSection> m_binSection;
    void* m_masterInsert = nullptr;
    std::atomic<bool> m_meterShown{false};
    std::atomic<bool> m_peaksShown{false};
    std::atomic<float> m_pendingLeft{-1.0e30f};
    std::atomic<float> m_pendingRight{-1.0e30f};
    std::atomic<bool> m_clearPending{false};
    QTimer m_peakTimer;
};
