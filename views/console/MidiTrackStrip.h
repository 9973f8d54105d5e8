// The console strip of a track that plays on a MIDI port: the bin of its MIDI effects, its port,
// channel, bank and patch menus, chorus and reverb sliders besides the track strip's controls, the
// live sends of its moves, the chase of the track's controllers as Now moves, and its part of a
// snapshot.
#pragma once

#include "views/console/TrackStrip.h"

#include <memory>

class CTrackMidiFxChain;

class CMidiTrackStrip : public CTrackStrip {
public:
    CMidiTrackStrip(CConsoleView* view, int trackNumber);
    ~CMidiTrackStrip() override;

    bool CreateControls(bool withName) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    void SetTrack(int trackNumber) override;
    void MoveTo(int x, int y, bool relayout) override;
    void FitNameWidth() override;
    CConsoleControl* GetControl(int id) override;
    void OnRemoteValue(CConsoleControl* control, float value, bool notify) override;
    void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) override;
    void ChaseAutomation(int32_t time, bool force) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;

    void SetPort(int port, int channel, int flags);
    void SetChannel(int channel, int flags);
    void SetBank(int bank, int flags);
    void SetPatch(int patch, int flags);
    void SetChorus(float value, int flags, CConsoleControl* control, bool changed);
    void SetReverb(float value, int flags, CConsoleControl* control, bool changed);
    void FillPortMenu(int port);
    void FillChannelMenu(int choice);
    void FillBankMenu(int port, int channel, int bank);
    void FillPatchMenu(int port, int channel, int bank, int choice);
    QString FormatPortItem(int port, int channel) const;
    int GetSliderHeight() const;

    CMenuButton& PortButton() { return m_port; }
    CMenuButton& ChannelButton() { return m_channel; }
    CMenuButton& BankButton() { return m_bank; }
    CMenuButton& PatchButton() { return m_patch; }
    CConsoleVertFader& ChorusSlider() { return m_chorus; }
    CConsoleVertFader& ReverbSlider() { return m_reverb; }

private:
    // A user's move of a continuous control, or one set by a remote message or a group.
    void ApplyContinuous(CConsoleControl* control, bool fromUser);
    void ShowValueOf(CConsoleControl* control);
    void ApplyUserMove(CConsoleControl* control, int /*id*/) override { ApplyContinuous(control, true); }
    void ShowValueOfControl(CConsoleControl* control, int /*id*/) override { ShowValueOf(control); }
    // The focus order of the strip's windows.
    std::vector<QWidget*> FocusChain() override;
    // Port, bank, patch, effects and set-up hints.
    void OnOtherHint(int hint, CTrack* track) override;

    CMenuButton m_port;
    CMenuButton m_channel;
    CMenuButton m_bank;
    CMenuButton m_patch;
    CConsoleVertFader m_chorus;
    CConsoleVertFader m_reverb;
    // What the bin edits: the track's MIDI effects, found by the track's number.
    std::unique_ptr<CTrackMidiFxChain> m_fxChain;
};
