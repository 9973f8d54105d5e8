#include "app/transport/DeviceLayerWatch.h"

#include "app/AppTrace.h"
#include "app/TunemillApp.h"
#include "engine/Engine.h"
#include "engine/core/SeqCore.h"

#include <memory>

namespace {
std::unique_ptr<CDeviceLayerWatch> g_watch;
} // namespace

CDeviceLayerWatch* GetDeviceLayerWatch() { return g_watch.get(); }

void InstallDeviceLayerWatch(CTunemillApp* app)
{
    g_watch.reset(app ? new CDeviceLayerWatch(*app) : nullptr);
}

CDeviceLayerWatch::CDeviceLayerWatch(CTunemillApp& app) : m_app(app), m_wasUp(IsUp()) {}

bool CDeviceLayerWatch::IsUp() const
{
    CEngine* engine = m_app.GetEngine();
    ISeqCore* core = engine ? engine->GetCore() : nullptr;
    return core && core->IsDeviceLayerUp();
}

void CDeviceLayerWatch::OnTick()
{
    // The ticks go on while a message box of ours is up (its own event loop runs them), so that
    // a server that comes back is taken at once, not when the box is answered.
    const bool up = IsUp();
    if (up) {
        m_wasUp = true;
        // A peer that comes back after us gets its link again.
        if (++m_ticks >= kReopenEveryTicks) {
            m_ticks = 0;
            Reopen();
        }
        TellNotes();
        return;
    }
    if (m_wasUp) {
        // Lost while it was up: nothing more can be heard, so the transport stops now rather
        // than run on with its lights on.
        m_wasUp = false;
        m_ticks = 0;
        AppTrace("jack lost");
        if (m_app.IsTransportRunning())
            m_app.StopTransport();
        // What the lost server left of ours goes at once (no other client of the process may
        // open before it has); a server that is already back is taken.
        Reopen();
        if (m_telling)
            return;  // the box about the last loss is still up
        const char* text = "The JACK server has stopped: playback stopped and the MIDI ports are closed. "
                           "They open again by themselves once a server runs (or press Reset).";
        if (!m_wasUp)
            m_app.SetStatusText("%s", "The JACK server has stopped: the MIDI ports are closed");
        m_telling = true;
        m_app.WarningMessageText(text);
        m_telling = false;
        TellNotes();
        return;
    }
    if (++m_ticks >= kReopenEveryTicks && !m_app.IsTransportRunning()) {
        m_ticks = 0;
        Reopen();
    }
}

void CDeviceLayerWatch::TellNotes()
{
    CEngine* engine = m_app.GetEngine();
    if (ISeqCore* core = engine ? engine->GetCore() : nullptr)
        for (std::string& note : core->TakeDeviceLayerNotes()) {
            AppTrace("jack note %s", note.c_str());
            m_notes.push_back(std::move(note));
        }
    // One box at a time: what came while another was up waits for it.
    if (m_notes.empty() || m_telling)
        return;
    std::string text = "Not everything came back with the JACK server:";
    for (const std::string& note : m_notes)
        text += "\n" + note;
    m_notes.clear();
    m_telling = true;
    m_app.WarningMessageText(text);
    m_telling = false;
}

bool CDeviceLayerWatch::Reopen()
{
    CEngine* engine = m_app.GetEngine();
    ISeqCore* core = engine ? engine->GetCore() : nullptr;
    if (!core)
        return false;
    if (core->IsDeviceLayerUp())
        return core->ReopenDeviceLayer();  // links still waiting for their peers
    if (!core->ReopenDeviceLayer())
        return false;
    m_wasUp = true;
    m_ticks = 0;
    AppTrace("jack reopened");
    m_app.SetStatusText("%s", "The JACK server is back: the MIDI ports are open again");
    return true;
}
