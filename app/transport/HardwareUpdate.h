// Makes the outside world follow the document the user works in: the engine's play song and
// echo track, the auto-send system-exclusive banks and the patch caches. Sent when a document
// opens, before playback, and 3 s after the user switched to another song window (timer 1 of the
// main frame watches the active document, timer 2 runs the deferred update) - never while the
// transport runs, and postponed in 1 s steps while the user is busy with a modal dialog, a mouse
// drag or the Ctrl key.
#pragma once

#include <functional>

class CTunemillDoc;

class CHardwareUpdate {
public:
    static constexpr int kWatchTimer = 1;
    static constexpr int kUpdateTimer = 2;
    static constexpr int kSwitchDelayMsec = 3000;
    static constexpr int kBusyDelayMsec = 1000;

    // Sends the document's state now (nothing while the transport runs, nothing again for the
    // document sent last).
    static void UpdateHardwareState(CTunemillDoc* doc);
    // Every timer of the main frame arrives here; ids other than 1 and 2 are ignored.
    static void OnHardwareTimer(int id);
    // The document is closing: it is neither pending nor the last one sent any more.
    static void ForgetHardwareDocument(CTunemillDoc* doc);
    // Timer 2 of the main frame: started, or restarted with the new period; stopped.
    static void StartHardwareTimer(int msec);
    static void StopHardwareTimer();

    static CTunemillDoc* GetLastUpdatedDocument();
    static CTunemillDoc* GetPendingDocument();
    // Whether a console view monitors audio input (none until consoles ask to be told).
    static void SetMonitoringProbe(std::function<bool()> probe);

private:
    static void OnWatchTimer();
    static void OnUpdateTimer();
    static bool IsUserBusy();
    static bool IsMonitoring();
    static bool IsTransportRunning();
};
