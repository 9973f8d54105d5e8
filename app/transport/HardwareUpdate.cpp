/*
 * Sends a document's state to the engine and the devices once for each change of document.
 * g_lastUpdated is the document sent last and g_pending the one waiting out its delay; the watch
 * timer compares the active document with both and starts the update timer. When that fires, the
 * update is sent, put off while the user is busy, or dropped if the transport or input monitoring
 * has started. A direct call of UpdateHardwareState with the transport stopped also cancels a
 * waiting update.
 */
#include "app/transport/HardwareUpdate.h"

#include "app/AppTrace.h"
#include "app/FrameTimers.h"
#include "app/MainFrame.h"
#include "app/SoundFontSupport.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "song/Seq.h"
#include "views/base/SysxSend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace {
// Never owned: a closing document is forgotten before it goes.
CTunemillDoc* g_lastUpdated = nullptr;
CTunemillDoc* g_pending = nullptr;
std::function<bool()> g_monitoringProbe;

CFrameTimers* Timers()
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetTimers() : nullptr;
}
} // namespace

CTunemillDoc* CHardwareUpdate::GetLastUpdatedDocument() { return g_lastUpdated; }
CTunemillDoc* CHardwareUpdate::GetPendingDocument() { return g_pending; }

void CHardwareUpdate::SetMonitoringProbe(std::function<bool()> probe) { g_monitoringProbe = std::move(probe); }

// Calling an empty std::function throws, so it is tested first; without a probe nothing counts as
// monitored.
bool CHardwareUpdate::IsMonitoring() { return g_monitoringProbe && g_monitoringProbe(); }

bool CHardwareUpdate::IsTransportRunning()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && app->IsTransportRunning();
}

void CHardwareUpdate::StartHardwareTimer(int msec)
{
    if (CFrameTimers* timers = Timers())
        timers->Start(kUpdateTimer, msec);
}

void CHardwareUpdate::StopHardwareTimer()
{
    if (CFrameTimers* timers = Timers())
        timers->Stop(kUpdateTimer);
}

void CHardwareUpdate::OnHardwareTimer(int id)
{
    if (id == kWatchTimer)
        OnWatchTimer();
    else if (id == kUpdateTimer)
        OnUpdateTimer();
}

void CHardwareUpdate::OnWatchTimer()
{
    if (IsTransportRunning())
        return;
    CTunemillApp* app = CTunemillApp::Get();
    CTunemillDoc* active = app ? app->GetActiveTunemillDoc() : nullptr;
    if (!active || IsMonitoring())
        return;
    if (active == g_lastUpdated) {
        // Switched away and back before the delay ran out: nothing to send.
        StopHardwareTimer();
        g_pending = nullptr;
        return;
    }
    // The delay is already running for this document. Restarting 3000 ms at every watch tick would
    // keep it from running out.
    if (active == g_pending)
        return;
    // Another switch starts the delay over: going to one song at 0 s and to another at 2 s sends
    // only the second, at about 5 s.
    StopHardwareTimer();
    StartHardwareTimer(kSwitchDelayMsec);
    g_pending = active;
}

bool CHardwareUpdate::IsUserBusy()
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if ((frame && !frame->isEnabled()) || QApplication::activeModalWidget())
        return true;
    if (QWidget::mouseGrabber() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void CHardwareUpdate::OnUpdateTimer()
{
    if (!IsTransportRunning() && !IsMonitoring()) {
        // While the user is busy g_pending stays set and the timer is restarted with 1000 ms, so
        // the same document is tried again at the next firing.
        if (IsUserBusy())
            StartHardwareTimer(kBusyDelayMsec);
        else
            UpdateHardwareState(g_pending);
        return;
    }
    // The update is dropped but not marked as sent: g_lastUpdated is unchanged, so the watch timer
    // starts a new delay once the transport and monitoring have stopped, if the document is still
    // active.
    StopHardwareTimer();
    g_pending = nullptr;
}

void CHardwareUpdate::ForgetHardwareDocument(CTunemillDoc* doc)
{
    if (!doc)
        return;
    if (g_lastUpdated == doc)
        g_lastUpdated = nullptr;
    // The song is read from the document, so this has to run while the document still holds it.
    AppSoundFontBanks().ForgetSong(doc->GetSong());
    if (g_pending == doc) {
        StopHardwareTimer();
        g_pending = nullptr;
    }
    ForgetSysxAutoSendDecision(doc);
}

void CHardwareUpdate::UpdateHardwareState(CTunemillDoc* doc)
{
    if (IsTransportRunning())
        return;
    // The wait is cancelled before the document is examined, so a null or already sent document
    // clears it too.
    StopHardwareTimer();
    g_pending = nullptr;
    if (!doc || doc == g_lastUpdated || !doc->GetSong())
        return;
    // Done for this document whatever the single steps report: not retried until another one.
    g_lastUpdated = doc;
    CTunemillApp* app = CTunemillApp::Get();
    // The cast gives null when the program runs without a QApplication, as under a plain
    // QCoreApplication; both cursor calls are then skipped, which keeps set and restore paired.
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (app)
        app->SetStatusText("Updating hardware state for %s", doc->GetFileNameOrUntitled().c_str());
    AppTrace("hardware state %s", doc->GetFileNameOrUntitled().c_str());
    CSeq* song = doc->GetSong();
    // Without an engine only this step is left out; the remaining ones still run.
    if (CEngine* engine = app ? app->GetEngine() : nullptr)
        engine->SetPlaySong(song);
    // The current track number may name no track, for instance in a song without tracks.
    if (song->GetTrack(doc->GetCurrentTrack()))
        doc->UpdateTrackOutput(doc->GetCurrentTrack());
    // Every sending of the state sends them again; only the first asks.
    SendAutoBanks(doc);
    song->CachePatches();
    // The song's SoundFont banks load on the synthesizer's thread, telling the status bar.
    AppSoundFontBanks().LoadSongSoundFonts(doc->GetPathName(), song);
    doc->Transport().OnAudioProjectChanged(doc->GetPathName().c_str());
    if (app)
        app->SetStatusText("%s", "");
    if (gui)
        QApplication::restoreOverrideCursor();
}
