// The console's meters, their timer on the schedule thread, audio input monitoring and the
// console's part of the transport commands.
#include "views/console/ConsoleView.h"

#include "document/TunemillDoc.h"
#include "platform/sys/SysClock.h"
#include "song/Seq.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MainStrip.h"
#include "views/console/Strip.h"

#include <chrono>
#include <thread>

namespace {

// One observer for all consoles; atomic because the meter tick reads it on the schedule thread.
std::atomic<CConsoleView::MeterObserver> g_meterObserver{nullptr};

} // namespace

void CConsoleView::SetMeterObserver(MeterObserver observer)
{
    g_meterObserver.store(observer);
}

void CConsoleView::StartMeterTimer()
{
    // An id of 0 means that no timer runs. Calling this again while one runs changes nothing, and
    // a console without a meter buffer gets no timer.
    if (m_meterTimer.load() != 0 || m_meterBuffer.empty())
        return;
    uint32_t id = 0;
    if (GetConsoleScheduleThread().AddTimer(this, kMeterPeriodMsec, &id))
        m_meterTimer.store(id);
}

bool CConsoleView::StopMeterTimer()
{
    // The id is taken and cleared in one step, so that of two calls only one removes the timer;
    // the other returns false.
    const uint32_t id = m_meterTimer.exchange(0);
    if (id == 0)
        return false;
    GetConsoleScheduleThread().RemoveTimer(id);
    // A tick in progress finishes before the caller goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void CConsoleView::OnScheduleTimer(uint32_t /*timerId*/)
{
    // The schedule thread calls this holding its own lock, which the user-interface thread takes
    // to add or remove a timer, sometimes inside the console's lock (a strip going while armed):
    // a tick that finds the console busy is skipped rather than waiting against that order.
    std::unique_lock<std::recursive_mutex> guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return;
    m_ticks.fetch_add(1, std::memory_order_relaxed);
    if (m_meterBuffer.empty())
        return;
    // The one buffer serves both passes below: the output levels overwrite the input levels, so
    // each pass must use its levels before the next fetch.
    float* levels = m_meterBuffer.data();
    IPlayTransport& transport = Transport();
    const MeterObserver observer = g_meterObserver.load(std::memory_order_relaxed);
    const bool recording = m_recording.load(std::memory_order_relaxed);
    const bool playing = m_playing.load(std::memory_order_relaxed);
    if (recording || m_monitorActive.load(std::memory_order_relaxed)) {
        // The tick pumps the audio data only while monitoring is active; a recording alone does
        // not need it from here.
        if (m_monitorActive.load(std::memory_order_relaxed))
            transport.PumpAudioData();
        transport.GetInputMeters(levels);
        const int inputs = transport.GetInputMeterCount();
        for (const SStripInfo& info : m_strips) {
            CStrip* strip = info.strip.get();
            const int kind = strip->GetKind();
            const int input = strip->GetAudioInput();
            // An input below 0 or past the meter count has no level in the buffer, so the strip is
            // left out before levels is indexed.
            if (!info.visible || (kind != IConsoleStrip::kMidiTrack && kind != IConsoleStrip::kAudioTrack) ||
                input < 0 || input >= inputs || !strip->IsArmed())
                continue;
            strip->SetMeterLevel(levels[input]);
            if (observer)
                observer(strip, levels[input], levels[input]);
        }
    }
    if (playing) {
        transport.GetOutputMeters(levels);
        const int meters = transport.GetOutputMeterCount();
        // As many meters as buses means one for each bus. Otherwise bus n has the pair 2n and 2n +
        // 1: bus 3 reads meters 6 and 7. With only 6 meters both lie past the end, and -1.0e30f is
        // used instead of a read beyond the levels fetched.
        const bool oneMeter = transport.GetMainBusCount() == meters;
        for (const SStripInfo& info : m_strips) {
            if (!info.visible || info.strip->GetKind() != IConsoleStrip::kMainBus)
                continue;
            const int bus = info.strip->GetIdentity();
            float left, right;
            if (oneMeter) {
                left = bus < meters ? levels[bus] : -1.0e30f;
                right = 0;
            } else {
                left = 2 * bus < meters ? levels[2 * bus] : -1.0e30f;
                right = 2 * bus + 1 < meters ? levels[2 * bus + 1] : -1.0e30f;
            }
            info.strip->SetMeterLevels(left, right);
            if (observer)
                observer(info.strip.get(), left, right);
        }
        return;
    }
    // Reached only when not playing. A tick that monitoring alone keeps going thus brings the main
    // buses' meters to rest.
    if (!recording && m_playbackMeters)
        for (const SStripInfo& info : m_strips)
            if (info.visible && info.strip->GetKind() == IConsoleStrip::kMainBus)
                info.strip->StopMeters();
}

// ---- input monitoring ----

void CConsoleView::ResumeInputMonitor(bool markActive)
{
    // Nothing happens unless a strip has asked for monitoring, it is not active yet and no
    // suspension is in force.
    if (!m_monitorRequested || m_monitorActive.load() || m_suspend.load() > 0)
        return;
    if (markActive)
        m_monitorActive.store(true);
    // During playing or recording the armed inputs and the engine's monitor are left alone; only
    // the flag and the timer are seen to.
    if (!m_playing.load() && !m_recording.load()) {
        CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
        m_inputs.DisarmAudioInputs();
        if (song)
            m_inputs.ArmAudioInputs(*song);
        Transport().EnableInputMonitor(true);
    }
    StartMeterTimer();
}

void CConsoleView::SuspendInputMonitor()
{
    if (!m_monitorActive.load())
        return;
    // While playing or recording the timer must go on, because the same tick feeds those meters.
    // m_monitorRequested is kept in either case, so that ResumeInputMonitor can start again later.
    if (!m_playing.load() && !m_recording.load()) {
        Transport().EnableInputMonitor(false);
        m_inputs.DisarmAudioInputs();
        StopMeterTimer();
    }
    m_monitorActive.store(false);
}

int CConsoleView::AcquireInputMonitor()
{
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    m_inputs.DisarmAudioInputs();
    if (song)
        m_inputs.ArmAudioInputs(*song);
    ++m_armedStrips;
    // The active flag has to fall first, because ResumeInputMonitor returns at once while it is
    // set. The monitor is switched off and on again around the newly armed inputs.
    if (m_monitorActive.load()) {
        if (!m_playing.load() && !m_recording.load())
            Transport().EnableInputMonitor(false);
        m_monitorActive.store(false);
    }
    m_monitorRequested = true;
    ResumeInputMonitor(true);
    return m_armedStrips;
}

void CConsoleView::ReleaseInputMonitor()
{
    // Monitoring stops even when other strips are still armed, then starts again for those left.
    // With two armed strips the first release resumes it; the second brings the count to 0 and
    // drops the request.
    SuspendInputMonitor();
    if (m_armedStrips > 0)
        --m_armedStrips;
    if (m_armedStrips >= 1)
        ResumeInputMonitor(true);
    else
        m_monitorRequested = false;
}

void CConsoleView::BeginInputChange()
{
    // The lock stays held until EndInputChange, so the two calls must come in pairs and on the
    // same thread. Meter ticks in between find it taken and are skipped.
    m_lock.lock();
    if (m_monitorRequested)
        Transport().EnableInputMonitor(false);
    m_inputs.DisarmAudioInputs();
}

void CConsoleView::EndInputChange()
{
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    if (song)
        m_inputs.ArmAudioInputs(*song);
    // BeginInputChange switches the monitor off in any state, but it comes back here only when
    // neither playing nor recording.
    if (m_monitorRequested && !m_playing.load() && !m_recording.load())
        Transport().EnableInputMonitor(true);
    m_lock.unlock();
}

void CConsoleView::StartTrackMeters()
{
    for (const SStripInfo& info : m_strips) {
        const int kind = info.strip->GetKind();
        if (info.visible && (kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack))
            info.strip->StartMeters();
    }
}

void CConsoleView::StopTrackMeters()
{
    for (const SStripInfo& info : m_strips) {
        const int kind = info.strip->GetKind();
        if (info.visible && (kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack))
            info.strip->StopMeters();
    }
}

void CConsoleView::SetMeterOptions(bool playback, bool record, bool peaksOnly)
{
    m_playbackMeters = playback;
    m_recordMeters = record;
    m_peaksOnly = peaksOnly;
    ApplyMeterOptions();
}

void CConsoleView::ApplyMeterOptions()
{
    // Hidden strips take the options too, so that they are right when shown later.
    for (const SStripInfo& info : m_strips) {
        info.strip->SetPlaybackMeters(m_playbackMeters);
        info.strip->SetPeaksOnly(m_peaksOnly);
        info.strip->SetRecordMeters(m_recordMeters);
    }
}

CConsoleView* CConsoleView::FirstMonitoringConsole()
{
    for (CConsoleModel* model : AllConsoles())
        if (auto* view = dynamic_cast<CConsoleView*>(model); view && view->m_monitorActive.load())
            return view;
    return nullptr;
}

bool CConsoleView::CanCloseFrame()
{
    // Only the active console can hold its frame open, while it monitors or records.
    if (GetActiveConsole() != this)
        return true;
    return !IsActiveConsoleMonitoring() && !IsRecordingConsole();
}

void CConsoleView::OnActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before)
{
    CTunemillDoc* mine = CView::GetDocument();
    const bool running = m_playing.load() || m_recording.load();
    // Another document has become active. This console gives way only if it was the active one
    // before; if it is playing or recording it carries on.
    if (mine != now) {
        if (mine == before && !running) {
            SuspendInputMonitor();
            StopTrackMeters();
        }
        return;
    }
    if (m_monitorRequested && !running) {
        // The former console lets go before this one takes the monitor, whichever of the two hears
        // of the change first. Suspending a console that is not monitoring does nothing.
        if (CConsoleView* old = before ? FromDocument(before) : nullptr)
            old->SuspendInputMonitor();
        StartTrackMeters();
        ResumeInputMonitor(true);
    }
}

// ---- the transport ----

void CConsoleView::OnTransportHook(ETransportHook hook)
{
    // A kind below 0 stands for strips of every kind.
    auto forVisible = [this](int kind, auto&& what) {
        for (const SStripInfo& info : m_strips)
            if (info.visible && (kind < 0 || info.strip->GetKind() == kind))
                what(info.strip.get());
    };
    auto isActiveDocument = [this] {
        IViewHost* host = IViewHost::GetInstalled();
        return !host || host->GetActiveDocument() == CView::GetDocument();
    };
    switch (hook) {
    case kBeforePlay:
    case kBeforeRecord:
        // The monitor is shut down before the transport starts; the timer comes back in the hook
        // after the start.
        if (m_monitorActive.load()) {
            StopMeterTimer();
            m_monitorActive.store(false);
            Transport().EnableInputMonitor(false);
        }
        if (hook == kBeforeRecord || m_playbackMeters) {
            if (hook == kBeforeRecord)
                forVisible(-1, [](CStrip* s) { s->StartMeters(); });
            else
                forVisible(IConsoleStrip::kMainBus, [](CStrip* s) { s->StartMeters(); });
            forVisible(-1, [](CStrip* s) { s->OnPlayStart(); });
        }
        // Recording sets both flags, so that the meter tick then serves the track inputs and the
        // main buses.
        m_playing.store(true);
        m_recording.store(hook == kBeforeRecord);
        break;
    case kAfterPlay:
    case kAfterRecord:
        if (!Transport().IsRunning()) {
            // The start failed: as if stopped.
            m_playing.store(false);
            m_recording.store(false);
            forVisible(-1, [](CStrip* s) { s->OnPlayStop(); });
            // The two flags are cleared before this call, because ResumeInputMonitor does not
            // switch the engine's monitor on while either is set.
            ResumeInputMonitor(true);
            break;
        }
        StartMeterTimer();
        // Playing needs this flag for the tick to show input levels; when recording, m_recording
        // already lets the tick do so.
        if (hook == kAfterPlay)
            m_monitorActive.store(m_monitorRequested);
        break;
    case kRecordEnded:
        // m_recording is still set here, so this clears the active flag but leaves the timer and
        // the engine's monitor as they are.
        SuspendInputMonitor();
        StopTrackMeters();
        m_recording.store(false);
        forVisible(IConsoleStrip::kMainBus, [](CStrip* s) { s->StopMeters(); });
        // If playing goes on after the recording, the strips are not told of a stop.
        if (!m_playing.load())
            forVisible(-1, [](CStrip* s) {
                if (s->GetKind() != IConsoleStrip::kMainBus) {
                    s->StopMeters();
                    s->OnPlayStop();
                }
            });
        m_monitorActive.store(false);
        if ((m_playing.load() || isActiveDocument()))
            ResumeInputMonitor(true);
        break;
    case kBeforeStop:
        SuspendInputMonitor();
        StopTrackMeters();
        // Stopped separately, since SuspendInputMonitor leaves the timer alone while the running
        // flags are set; they fall only in kAfterStop.
        StopMeterTimer();
        forVisible(-1, [](CStrip* s) {
            if (s->GetKind() == IConsoleStrip::kMainBus)
                s->StopMeters();
            else
                s->OnPlayStop();
        });
        break;
    case kAfterStop:
        m_playing.store(false);
        m_recording.store(false);
        m_monitorActive.store(false);
        // With the flags cleared, monitoring starts afresh with inputs armed from the song, but
        // only for the active document's console.
        if (isActiveDocument())
            ResumeInputMonitor(true);
        break;
    }
}
