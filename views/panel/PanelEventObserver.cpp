/*
 * Carries MIDI input across two threads to the open panels. The input-thread handlers copy what
 * they get onto the heap, or pack it into the message itself, and post it; OnMessage takes it up
 * on the user-interface thread and hands it to each panel in turn. A posted pointer belongs to the
 * receiver, but stays the sender's to delete when Post fails. The set of panels decides when
 * observing starts and ends.
 */
#include "views/panel/PanelEventObserver.h"

#include "panels/model/Panel.h"
#include "song/Event.h"

#include <new>

CPanelEventObserver::CPanelEventObserver() : CThreadMsg("PanelInputMessage") {}

CPanelEventObserver::~CPanelEventObserver()
{
    StopObserving();
}

CPanelEventObserver& CPanelEventObserver::Get()
{
    static CPanelEventObserver observer;
    return observer;
}

int CPanelEventObserver::AddPanel(CPanel* panel, std::shared_ptr<IMidiInput> input)
{
    if (!panel || m_panels.Contains(panel))
        return 0;
    const bool first = m_panels.IsEmpty();
    // Observing starts before the panel is added, so an input that refuses leaves the set
    // unchanged; if the adding then fails, the observing just started is stopped again.
    if (first) {
        if (input && !input->AddObserver(this))
            return 0;
        m_input = std::move(input);
        m_observing = true;
    }
    if (!m_panels.Add(panel)) {
        if (first)
            StopObserving();
        return 0;
    }
    return 1;
}

void CPanelEventObserver::StopObserving()
{
    if (m_input)
        m_input->RemoveObserver(this);
    m_input.reset();
    m_observing = false;
}

int CPanelEventObserver::RemovePanel(CPanel* panel)
{
    if (!panel || !m_panels.Remove(panel))
        return 0;
    if (m_panels.IsEmpty() && m_observing)
        StopObserving();
    return 1;
}

void CPanelEventObserver::OnShortMsg(uint32_t message)
{
    // Status and key are enough for a release: 0x403C81 is posted as 0x3C81, from which OnMessage
    // makes a note with channel bits 1, key 60 and velocity 0.
    const uint32_t status = message & 0xF0;
    // The base turns no event out of a note-off: the panels hear it as a note of velocity 0.
    if (status == 0x80 || (status == 0x90 && ((message >> 16) & 0x7F) == 0))
        Post(kNoteOff, intptr_t(message & 0xFFFF));
    CMidiEventObserver::OnShortMsg(message);
}

void CPanelEventObserver::OnEvent(CEvent* event)
{
    // An event in the middle of a system-exclusive message abandons the part joined so far.
    DropPending();
    if (!event)
        return;
    CEvent* copy = new (std::nothrow) CEvent(*event);
    if (copy && !Post(kEvent, reinterpret_cast<intptr_t>(copy)))
        delete copy;
}

void CPanelEventObserver::OnLongMsg(const uint8_t* bytes, uint32_t length)
{
    const size_t size = length & 0xFFFF;
    if (!bytes || size == 0)
        return;
    try {
        // A chunk starting with F0 replaces any unfinished message; other chunks are appended
        // while the total stays within kMaxMessage.
        if (bytes[0] == 0xF0) {
            m_pending = std::make_unique<std::vector<uint8_t>>(bytes, bytes + size);
        } else if (m_pending && m_pending->size() + size <= kMaxMessage) {
            m_pending->insert(m_pending->end(), bytes, bytes + size);
        } else {
            // A continuation without a start, or a message without end growing past the bound.
            DropPending();
            return;
        }
    } catch (const std::bad_alloc&) {
        DropPending();
        return;
    }
    // The message is complete only when the chunk's last byte is F7; until then the parts wait in
    // m_pending for the next call.
    if (m_pending && bytes[size - 1] == 0xF7) {
        std::vector<uint8_t>* message = m_pending.release();
        if (!Post(kSysx, reinterpret_cast<intptr_t>(message)))
            delete message;
    }
}

void CPanelEventObserver::OnMessage(uintptr_t type, intptr_t data)
{
    switch (type) {
    case kEvent: {
        // Ownership is taken back at once, so the copy is freed even when no panel is left to hear
        // it.
        std::unique_ptr<CEvent> event(reinterpret_cast<CEvent*>(data));
        for (int i = 0; event && i < m_panels.GetCount(); ++i)
            m_panels.GetAt(i)->OnMidiEvent(*event);
        break;
    }
    case kSysx: {
        std::unique_ptr<std::vector<uint8_t>> message(reinterpret_cast<std::vector<uint8_t>*>(data));
        for (int i = 0; message && i < m_panels.GetCount(); ++i)
            m_panels.GetAt(i)->OnSysxData(message->data(), int(message->size()));
        break;
    }
    case kNoteOff: {
        const uint32_t message = uint32_t(data);
        CEvent event;
        event.Init(CEvent::Note | int(message & 0x0F), 0);
        event.SetKey(int((message >> 8) & 0x7F));
        event.SetVelocity(0);
        event.SetDuration(0);
        for (int i = 0; i < m_panels.GetCount(); ++i)
            m_panels.GetAt(i)->OnMidiEvent(event);
        break;
    }
    default:
        break;
    }
}
