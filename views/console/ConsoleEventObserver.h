// Console controls moved by MIDI messages. The one observer of the program takes all MIDI input on
// the engine's input thread, where it only filters, copies and posts ("ConsoleInputMessage"); on
// the user-interface thread it matches each message against the controls that have a remote type
// (the remote list, newest first) and hands a match's value to the control's strip. It listens to
// the input monitor exactly while a console view is registered. Any JACK client connected to the
// program's MIDI input can move the listed controls: connections are the user's to make.
#pragma once

#include "document/MidiEventObserver.h"
#include "document/MidiInput.h"
#include "ui/ThreadMsg.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CConsoleControl;
class CConsoleView;
class CEvent;

class CConsoleEventObserver final : public CMidiEventObserver, public CThreadMsg {
public:
    // Made on first use (on the user-interface thread), kept until the program ends.
    static CConsoleEventObserver& Get();

    // False for a view already there, or when the input monitor refuses the observer. The first
    // view starts the listening to the input it is handed, its document's transport's (none
    // without an engine: nothing arrives then).
    bool AddView(CConsoleView* view, std::shared_ptr<IMidiInput> input);
    // False for a view not there; its controls leave the list.
    bool RemoveView(CConsoleView* view);
    bool HasView(const CConsoleView* view) const;
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    // To the head of the list unless it is there already.
    void AddControl(CConsoleControl* control);
    void RemoveControl(CConsoleControl* control);
    bool IsListed(const CConsoleControl* control) const;
    // The listed controls, newest first.
    std::vector<CConsoleControl*> GetControls() const;

    // The view's "Console View Remote Control" item: a 20-byte header and 120 bytes per listed
    // control of the view, in list order.
    int GetRemoteDataSize(const CConsoleView* view) const;
    std::vector<uint8_t> SaveRemoteData(const CConsoleView* view) const;
    // Each record's control (found in the view by kind, id and strip identity) takes the settings
    // and joins the list; records of missing controls, of unknown types and that do not fit the
    // item are skipped, and settings out of their ranges are clamped.
    void LoadRemoteData(CConsoleView* view, const uint8_t* data, size_t size);
    void ResetDispatch() { m_inDispatch = false; }
    // The control surface's channel (0-15), -1 while no surface is configured: its NRPN go to the
    // surface exchange, and their coarse-only halves are dropped on the input thread.
    void SetSurfaceChannel(int channel) { m_surfaceChannel.store(channel, std::memory_order_release); }
    bool Refresh() { return true; }

    // A channel event as the input thread posts it (user-interface thread).
    void Dispatch(const CEvent& event);

    // Input thread: note-offs (and note-ons of velocity 0) go as packed messages, since the events
    // drop them; everything else as a copied event. Nothing is copied while no control is listed.
    void OnShortMsg(uint32_t message) override;
    void OnEvent(CEvent* event) override;
    // User-interface thread: wParam 1 a packed note-off, 0 an event copy.
    void OnMessage(uintptr_t wParam, intptr_t lParam) override;

private:
    CConsoleEventObserver();
    struct SListed {
        CConsoleControl* control;
        CConsoleView* view;
    };
    static void OnControlDestroyed(CConsoleControl* control);

    std::vector<CConsoleView*> m_views;
    std::vector<SListed> m_list;
    // The list's length for the input thread.
    std::atomic<int> m_listed{0};
    std::atomic<int> m_surfaceChannel{-1};
    bool m_registered = false;
    // The input listened to while registered (null without an engine).
    std::shared_ptr<IMidiInput> m_input;
    bool m_inDispatch = false;
};
