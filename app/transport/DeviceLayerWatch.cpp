#include "app/transport/DeviceLayerWatch.h"

#include "app/AppTrace.h"
#include "app/TunemillApp.h"
#include "engine/Engine.h"
#include "engine/core/SeqCore.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace {
std::unique_ptr<CDeviceLayerWatch> g_watch;
} // namespace

CDeviceLayerWatch* GetDeviceLayerWatch() { return g_watch.get(); }

void InstallDeviceLayerWatch(CTunemillApp* app)
{
    g_watch.reset(app ? new CDeviceLayerWatch(*app) : nullptr);
}

CDeviceLayerWatch::CDeviceLayerWatch(CTunemillApp& app) : m_app(app), m_wasUp(IsUp()), m_boxes(std::make_unique<QObject>()) {}

CDeviceLayerWatch::~CDeviceLayerWatch() = default;

bool CDeviceLayerWatch::IsUp() const
{
    CEngine* engine = m_app.GetEngine();
    ISeqCore* core = engine ? engine->GetCore() : nullptr;
    return core && core->IsDeviceLayerUp();
}

void CDeviceLayerWatch::OnTick()
{
    const bool up = IsUp();
    if (up) {
        m_wasUp = true;
        // A peer that comes back after us gets its link as soon as it is there.
        Reopen();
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
        if (!m_wasUp)
            m_app.SetStatusText("%s", "The JACK server has stopped: the MIDI ports are closed");
        Tell("The JACK server has stopped: playback stopped and the MIDI ports are closed. "
             "They open again by themselves once a server runs (or press Reset).");
        return;
    }
    if (++m_ticks >= kReopenEveryTicks && !m_app.IsTransportRunning()) {
        m_ticks = 0;
        Reopen();
    }
}

void CDeviceLayerWatch::Tell(std::string text)
{
    // The box is put up from the event queue, not from inside the tick: a timer does not fire
    // again while its own handler runs, so a box opened by the tick would hold the ticks, and
    // with them the reopening, until it is answered. The box only tells.
    m_telling = true;
    QPointer<QObject> alive(m_boxes.get());
    QMetaObject::invokeMethod(
        m_boxes.get(),
        [this, alive, text = std::move(text)] {
            m_app.WarningMessageText(text);
            if (alive)  // the program may have closed its engine meanwhile
                m_telling = false;
        },
        Qt::QueuedConnection);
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
    Tell(std::move(text));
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
