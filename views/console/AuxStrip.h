// The console strip of one aux bus of the audio engine: the bin of the bus's effects, send level
// and balance, return level and balance, the pre/post-fader switch and the output menu, each
// present as the bus's flags say. Its moves go to the engine as controllers on the bus's channel
// (95, 96, 92, 93) and are recorded on the console automation track, which it follows as Now moves.
#pragma once

#include "ui/MenuButton.h"
#include "views/console/ConsoleControls.h"
#include "views/console/Strip.h"

class CAuxStripContainer;

// The constructor sets only bus and width; CreateControls builds the widgets. The control
// accessors return members that may not have been created, so ask the matching Has method first.
class CAuxStrip : public CStrip {
public:
    enum { idSendLevel = 600, idReturnLevel = 700, idSendBalance = 800, idReturnBalance = 900, idPrePost = 1100 };
    // Bits that can be combined. User moves pass kApply because the control has already moved,
    // automation passes kShow, and a control surface needs both.
    enum { kApply = 1, kShow = 2 };

    CAuxStrip(CConsoleView* view, int bus);
    ~CAuxStrip() override;

    // Changes loop, flags and the chain of an existing bin, but neither creates nor removes
    // controls if the new flags differ.
    void AttachLoop(int bus);
    int GetBus() const { return m_bus; }
    unsigned GetBusFlags() const { return m_flags; }
    int GetIdentity() const override { return m_bus; }
    void SetContainer(CAuxStripContainer* container) { m_container = container; }
    CAuxStripContainer* GetContainer() const { return m_container; }

    void SetSendLevel(float value, int flags, CConsoleControl* control, bool notify);
    void SetSendBalance(float value, int flags, CConsoleControl* control, bool notify);
    void SetReturnLevel(float value, int flags, CConsoleControl* control, bool notify);
    void SetReturnBalance(float value, int flags, CConsoleControl* control, bool notify);
    // Nonzero pre means pre-fader.
    void SetPrePost(int pre, int flags);
    // Takes the port number stored in the menu, which is negative for audio outputs, not an audio
    // channel.
    void SetOutput(int port, int flags);

    bool CreateControls(bool withName) override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    void SetTrack(int trackNumber) override;
    void OnPlayStart() override;
    void OnPlayStop() override;
    void MoveTo(int x, int y, bool relayout) override;
    void FitNameWidth() override;
    void SetColor(COLORREF color) override;
    bool ShowSection(int, int) override { return false; }
    CConsoleControl* GetControl(int id) override;
    bool FocusNext(int controlId) override;
    bool FocusPrev(int controlId) override;
    void OnRemoteValue(CConsoleControl* control, float value, bool notify) override;
    void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) override;
    void ChaseAutomation(int32_t time, bool force) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;
    int GetNameHeight() override;

    int GetKnobSlotWidth() const { return m_knobSlot; }
    CConsoleKnob& SendKnob() { return m_send; }
    CConsoleKnob& ReturnKnob() { return m_return; }
    CConsolePanFader& SendBalance() { return m_sendBalance; }
    CConsolePanFader& ReturnBalance() { return m_returnBalance; }
    CConsoleButton& PrePostButton() { return m_prePost; }
    CMenuButton& OutputButton() { return m_output; }
    // Bits 0x01, 0x02 and 0x04 add a part, while 0x08, 0x10 and 0x20 take one away. A balance also
    // needs its level: flags 0x0B give send, return, return balance and output, but no send
    // balance and no bin.
    bool HasSend() const { return m_flags & 0x01; }
    bool HasReturn() const { return m_flags & 0x02; }
    bool HasSendBalance() const { return HasSend() && !(m_flags & 0x08); }
    bool HasReturnBalance() const { return HasReturn() && !(m_flags & 0x10); }
    bool HasOutput() const { return !(m_flags & 0x20); }
    bool HasBin() const { return m_flags & 0x04; }
    // The controls in focus order that the bus's flags leave.
    std::vector<QWidget*> FocusChain();

private:
    void SendBusController(int controller, float value);
    void SetLevelTip(QWidget* control, int stringId, float value);
    void SetBalanceTip(QWidget* control, int stringId, float value);
    void ApplyContinuous(CConsoleControl* control, int id, bool fromUser);
    // Sends the user's moves into the path that records them and tells the control group.
    void ApplyUserMove(CConsoleControl* control, int id) override { ApplyContinuous(control, id, true); }
    void ShowValueOfControl(CConsoleControl* control, int id) override;

    CConsoleKnob m_send;
    CConsoleKnob m_return;
    CConsolePanFader m_sendBalance;
    CConsolePanFader m_returnBalance;
    CMenuButton m_output;
    CConsoleButton m_prePost{};
    CAuxStripContainer* m_container = nullptr;
    int m_bus;
    // Used until AttachLoop finds a loop: send, return and bin are on and nothing is taken away.
    unsigned m_flags = 7;
    // Holds a CAudFxLoop obtained from the audio document and is cast back where its methods are
    // called. The strip does not delete it. It is null until a loop is found, so test it before
    // use.
    void* m_loop = nullptr;
    // Set once in the constructor. CreateControls and MoveTo both derive the middle of the strip
    // from it.
    int m_knobSlot = 0;
};
