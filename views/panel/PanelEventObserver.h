// Brings MIDI input to the open panels: registered with the input monitor only while a panel is
// open, it copies what arrives on the input thread and posts it as "PanelInputMessage" to the
// user-interface thread, where every open panel's actions may take it. System-exclusive chunks
// are joined from F0 to F7 first.
#pragma once

#include "QRVUtil/Set.h"
#include "document/MidiEventObserver.h"
#include "document/MidiInput.h"
#include "engine/SysxRecorder.h"
#include "ui/ThreadMsg.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPanel;

class CPanelEventObserver : public CMidiEventObserver, public CThreadMsg {
public:
    // Posted types.
    enum : uintptr_t { kEvent = 0, kSysx = 1, kNoteOff = 2 };
    // A joined message longer than the engine's own bound for joined messages is dropped.
    static constexpr size_t kMaxMessage = CSysxRecorder::MaxJoined;

    CPanelEventObserver();
    ~CPanelEventObserver() override;

    // The program's one observer, made on the user-interface thread at first use.
    static CPanelEventObserver& Get();

    // 0 when the panel is already there or observing cannot start. The first panel starts the
    // observing of the input it is handed, its document's transport's (none without an engine:
    // nothing arrives then).
    int AddPanel(CPanel* panel, std::shared_ptr<IMidiInput> input);
    // 0 when the panel is not there; the last one stops the observing.
    int RemovePanel(CPanel* panel);
    int GetPanelCount() const { return m_panels.GetCount(); }
    bool IsObserving() const { return m_observing; }

    // Input thread.
    void OnShortMsg(uint32_t message) override;
    void OnLongMsg(const uint8_t* bytes, uint32_t length) override;
    void OnEvent(CEvent* event) override;

    // User-interface thread.
    void OnMessage(uintptr_t type, intptr_t data) override;

private:
    void DropPending() { m_pending.reset(); }
    void StopObserving();

    CSet<CPanel*> m_panels{16};
    bool m_observing = false;
    // The input observed while observing (null without an engine).
    std::shared_ptr<IMidiInput> m_input;
    // The system-exclusive message being joined; only the input thread touches it.
    std::unique_ptr<std::vector<uint8_t>> m_pending;
};
