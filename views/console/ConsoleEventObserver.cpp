/*
 * Moves console controls by MIDI and stores their remote settings. OnShortMsg and OnEvent run on
 * the input thread and read only the atomics m_listed and m_surfaceChannel; what passes them is
 * posted to OnMessage, which calls Dispatch on the user-interface thread. Dispatch walks a copy of
 * m_list and hands a matching value to the control's owner. The list itself belongs to the
 * user-interface thread, so each change to it must be followed by a store to m_listed.
 * SaveRemoteData writes a view's listed controls as fixed records, and LoadRemoteData finds the
 * controls again and lists them.
 */
#include "views/console/ConsoleEventObserver.h"

#include "console/ConsoleControl.h"
#include "console/ConsoleItems.h"
#include "console/ConsoleStrip.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "views/console/ConsoleSurface.h"
#include "views/console/ConsoleView.h"
#include "views/console/Strip.h"

#include <algorithm>
#include <new>

namespace {

CConsoleEventObserver* g_observer = nullptr;

// The record's words (see SRemoteRecord): the property headers' places stay 0.
enum : size_t {
    // Each integer property from kController on takes three words (value, minimum, maximum): the
    // controller fills 8 to 10 and the channel 24 to 26. Words 27 to 29 hold the strip's identity,
    // the strip's kind and the control's id.
    kType = 0, kNoteOnKey = 2, kNoteOnSig = 3, kNoteOnOffKey = 5, kNoteOnOffSig = 6, kController = 8, kRpn = 12,
    kNrpn = 16, kSpare = 20, kChannel = 24,
};

// The limits are written for the record's layout only: TakeInt reads back the value alone and
// keeps the property's own limits.
void PutInt(SRemoteRecord& r, size_t at, const CPropInt& p)
{
    r.words[at] = p.m_value;
    r.words[at + 1] = p.m_min;
    r.words[at + 2] = p.m_max;
}

// A stored value within the property's own range: a damaged item never widens it.
void TakeInt(const SRemoteRecord& r, size_t at, CPropInt& p)
{
    p.m_value = std::clamp(r.words[at], p.m_min, p.m_max);
}

// A stored key: the pitch 0-139 and its spelling, as the pitch property packs them.
void TakePitch(const SRemoteRecord& r, size_t at, CPropPitch& p)
{
    // The low byte is the pitch and the next byte the spelling: 0x023C gives pitch 60 and spelling
    // 2, while a low byte of 200 is cut to 139. Higher bits are dropped.
    const int32_t pitch = std::clamp(r.words[at] & 0xFF, 0, 139);
    const int32_t spelling = (r.words[at] >> 8) & 0xFF;
    p.m_value = pitch | spelling << 8;
    p.m_keySig = std::clamp(r.words[at + 1], -7, 7);
}

// The strip a control's remote record names: the aux strip for an aux strip's controls.
const IConsoleStrip* StripOf(const CConsoleControl* control)
{
    return dynamic_cast<const IConsoleStrip*>(control->GetOwner());
}

CConsoleView* ViewOf(const CConsoleControl* control)
{
    // Null when the owner is not a CStrip. Such a control is listed without a view, so RemoveView
    // leaves it and only RemoveControl takes it off.
    const auto* strip = dynamic_cast<const CStrip*>(control->GetOwner());
    return strip ? strip->GetConsoleView() : nullptr;
}

// The value a message gives a control of its type, when it is one for the control.
bool RemoteValueOf(CConsoleControl* control, const CEvent& e, float* value)
{
    float low = 0, high = 0;
    control->GetRemoteValues(&low, &high);
    const int type = control->m_remoteType.GetValue();
    switch (e.GetType()) {
    case CEvent::Note:
        // Keys are compared by pitch alone: a key typed with another spelling is the same key.
        if (type == CConsoleControl::remoteNoteOn) {
            // Velocity 0 is the key's release and must not flip the toggle, or one press and
            // release would count as two strikes.
            if (e.GetKey() != control->m_noteOnKey.Pitch() || e.GetVelocity() == 0)
                return false;
            *value = control->m_toggleState ? high : low;
            // Successive strikes alternate between the two values: a state of true sends high now
            // and leaves false, so the next strike sends low.
            control->m_toggleState = !control->m_toggleState;
            return true;
        }
        // The key's release arrives here as velocity 0, built by OnMessage from a packed note-off,
        // and gives the low value.
        if (type == CConsoleControl::remoteNoteOnOff && e.GetKey() == control->m_noteOnOffKey.Pitch()) {
            *value = e.GetVelocity() > 0 ? high : low;
            return true;
        }
        return false;
    case CEvent::Control:
        if (type != CConsoleControl::remoteController || e.GetData1() != control->m_remoteController.m_value)
            return false;
        *value = static_cast<float>(e.GetData2() & 0x7F);
        return true;
    case CEvent::Wheel:
        // The wheel's value is brought down to the 0 to 127 scale of a controller: 8192 becomes
        // 64, and 16383, which gives 127.99, is cut to 127.
        if (type != CConsoleControl::remoteWheel)
            return false;
        *value = std::min(static_cast<float>(e.GetWheelValue()) / 128.0f, 127.0f);
        return true;
    case CEvent::Rpn:
        if (type != CConsoleControl::remoteRpn || e.GetParamNumber() != control->m_remoteRpn.m_value)
            return false;
        *value = std::min(static_cast<float>(e.GetParamValue()) / 128.0f, 127.0f);
        return true;
    // NRPN events do not come this way; Dispatch matches them itself.
    default: return false;
    }
}

} // namespace

CConsoleEventObserver& CConsoleEventObserver::Get()
{
    // Kept until the program ends: posted messages may still name it.
    if (!g_observer)
        g_observer = new CConsoleEventObserver;
    return *g_observer;
}

CConsoleEventObserver::CConsoleEventObserver() : CThreadMsg("ConsoleInputMessage")
{
    // A control that goes must leave the list, since m_list holds plain pointers and Dispatch
    // follows them.
    CConsoleControl::SetDestroyHook(&CConsoleEventObserver::OnControlDestroyed);
}

void CConsoleEventObserver::OnControlDestroyed(CConsoleControl* control)
{
    if (g_observer)
        g_observer->RemoveControl(control);
}

bool CConsoleEventObserver::AddView(CConsoleView* view, std::shared_ptr<IMidiInput> input)
{
    if (!view || HasView(view))
        return false;
    // Only the first view's input is used; the input handed in with a later view is ignored. A
    // refusal by the input leaves the observer as it was, without the view. A null input still
    // counts as registered.
    if (m_views.empty()) {
        if (input && !input->AddObserver(this))
            return false;
        m_input = std::move(input);
        m_registered = true;
    }
    m_views.push_back(view);
    return true;
}

bool CConsoleEventObserver::RemoveView(CConsoleView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return false;
    m_views.erase(it);
    // The view's entries go with it, and the count is stored again so that the input thread stops
    // copying events once nothing is listed.
    std::erase_if(m_list, [view](const SListed& l) { return l.view == view; });
    m_listed.store(static_cast<int>(m_list.size()), std::memory_order_release);
    // The observer is taken off the input before the pointer to it is let go. The next AddView may
    // then bring another input.
    if (m_views.empty() && m_registered) {
        if (m_input)
            m_input->RemoveObserver(this);
        m_input.reset();
        m_registered = false;
    }
    return true;
}

bool CConsoleEventObserver::HasView(const CConsoleView* view) const
{
    return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

void CConsoleEventObserver::AddControl(CConsoleControl* control)
{
    if (!control || IsListed(control))
        return;
    // The view is noted now, so that RemoveView and SaveRemoteData can pick a view's entries
    // without asking the control's owner again.
    m_list.insert(m_list.begin(), SListed{control, ViewOf(control)});
    m_listed.store(static_cast<int>(m_list.size()), std::memory_order_release);
}

void CConsoleEventObserver::RemoveControl(CConsoleControl* control)
{
    std::erase_if(m_list, [control](const SListed& l) { return l.control == control; });
    m_listed.store(static_cast<int>(m_list.size()), std::memory_order_release);
}

bool CConsoleEventObserver::IsListed(const CConsoleControl* control) const
{
    return std::any_of(m_list.begin(), m_list.end(), [control](const SListed& l) { return l.control == control; });
}

std::vector<CConsoleControl*> CConsoleEventObserver::GetControls() const
{
    std::vector<CConsoleControl*> out;
    for (const SListed& l : m_list)
        out.push_back(l.control);
    return out;
}

int CConsoleEventObserver::GetRemoteDataSize(const CConsoleView* view) const
{
    const auto count = std::count_if(m_list.begin(), m_list.end(), [view](const SListed& l) { return l.view == view; });
    // Three listed controls of the view give 20 + 3 * 120 = 380 bytes.
    return 20 + 120 * static_cast<int>(count);
}

std::vector<uint8_t> CConsoleEventObserver::SaveRemoteData(const CConsoleView* view) const
{
    std::vector<SRemoteRecord> records;
    for (const SListed& l : m_list) {
        if (l.view != view)
            continue;
        const CConsoleControl* c = l.control;
        SRemoteRecord r;
        r.words[kType] = c->m_remoteType.GetValue();
        r.words[kNoteOnKey] = c->m_noteOnKey.m_value;
        r.words[kNoteOnSig] = c->m_noteOnKey.m_keySig;
        r.words[kNoteOnOffKey] = c->m_noteOnOffKey.m_value;
        r.words[kNoteOnOffSig] = c->m_noteOnOffKey.m_keySig;
        PutInt(r, kController, c->m_remoteController);
        PutInt(r, kRpn, c->m_remoteRpn);
        PutInt(r, kNrpn, c->m_remoteNrpn);
        PutInt(r, kSpare, c->m_spare);
        PutInt(r, kChannel, c->m_remoteChannel);
        if (const IConsoleStrip* strip = StripOf(c)) {
            // An aux container is stored with identity -1, whatever its strip returns as identity.
            r.words[27] = strip->GetKind() == IConsoleStrip::kAuxContainer ? -1 : strip->GetIdentity();
            r.words[28] = strip->GetKind();
        }
        r.words[29] = c->GetId();
        records.push_back(r);
    }
    return WriteRemoteRecords(records);
}

void CConsoleEventObserver::LoadRemoteData(CConsoleView* view, const uint8_t* data, size_t size)
{
    if (!view)
        return;
    // Read last to first, so that each joins the head and the list keeps the stored order.
    std::vector<SRemoteRecord> records = ReadRemoteRecords(data, size);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const SRemoteRecord& r = *it;
        // Checked before the cast to RemoteType below, so that no stored number outside the known
        // types reaches the control.
        if (r.Type() < CConsoleControl::remoteNone || r.Type() > CConsoleControl::remoteNrpn)
            continue;
        CConsoleControl* c = view->FindControl(r.Kind(), r.ControlId(), r.Identity());
        if (!c)
            continue;
        c->m_remoteType.SetValue(static_cast<CConsoleControl::RemoteType>(r.Type()));
        TakePitch(r, kNoteOnKey, c->m_noteOnKey);
        TakePitch(r, kNoteOnOffKey, c->m_noteOnOffKey);
        TakeInt(r, kController, c->m_remoteController);
        TakeInt(r, kRpn, c->m_remoteRpn);
        TakeInt(r, kNrpn, c->m_remoteNrpn);
        TakeInt(r, kSpare, c->m_spare);
        TakeInt(r, kChannel, c->m_remoteChannel);
        // A control without a remote type takes its settings but does not join the list. One
        // listed already is removed first, because AddControl leaves a listed control in its place
        // and the stored order would be lost.
        if (c->m_remoteType.GetValue() != CConsoleControl::remoteNone) {
            RemoveControl(c);
            AddControl(c);
        }
    }
}

void CConsoleEventObserver::OnShortMsg(uint32_t message)
{
    // The low four bits are the channel, the second byte the key and the third the velocity. A
    // note-off of key 60 on channel 5 is 0x003C85: its kind is 0x80, and OnMessage unpacks the key
    // and channel again.
    const uint32_t kind = message & 0xF0;
    if ((kind == 0x80 || (kind == 0x90 && ((message >> 16) & 0x7F) == 0)) &&
        m_listed.load(std::memory_order_acquire) > 0)
        Post(1, static_cast<intptr_t>(message));
    // The base gets each message, a note-off posted above included.
    CMidiEventObserver::OnShortMsg(message);
}

void CConsoleEventObserver::OnEvent(CEvent* event)
{
    if (!event || event->GetType() == CEvent::SysxData)
        return;
    const int surface = m_surfaceChannel.load(std::memory_order_acquire);
    // The surface's NRPN pass even while no control is listed, since the surface exchange does not
    // depend on the list.
    const bool forSurface = surface >= 0 && event->GetType() == CEvent::Nrpn && event->GetChannel() == surface;
    if (forSurface) {
        // The parser hands the coarse half on its own first; the completed value follows.
        int coarseOnly = 0;
        event->GetParamValue(&coarseOnly);
        if (coarseOnly)
            return;
    } else if (m_listed.load(std::memory_order_acquire) == 0) {
        return;
    }
    // When memory runs out the event is dropped; nothing is thrown on the input thread.
    auto* copy = new (std::nothrow) CEvent(*event);
    // A successful post hands the copy over to OnMessage, which deletes it; after a failed one it
    // is still owned here.
    if (copy && !Post(0, reinterpret_cast<intptr_t>(copy)))
        delete copy;
}

void CConsoleEventObserver::OnMessage(uintptr_t wParam, intptr_t lParam)
{
    if (wParam == 1) {
        const auto message = static_cast<uint32_t>(lParam);
        CEvent e;
        e.Init(CEvent::Note | static_cast<int>(message & 0x0F), 0);
        e.SetKey(static_cast<int>((message >> 8) & 0x7F));
        // Velocity 0 marks the release: RemoteValueOf ignores it for a toggling key and takes it
        // as low for an on/off key.
        e.SetVelocity(0);
        Dispatch(e);
    } else if (wParam == 0) {
        auto* e = reinterpret_cast<CEvent*>(lParam);
        // An event without a channel cannot match a control; it is only freed.
        if (e && e->HasChannel())
            Dispatch(*e);
        delete e;
    }
}

void CConsoleEventObserver::Dispatch(const CEvent& event)
{
    // The surface has the first say on its channel's NRPN. One it does not take goes on to the
    // listed controls.
    if (event.GetType() == CEvent::Nrpn && event.GetChannel() == m_surfaceChannel.load(std::memory_order_relaxed) &&
        ConsoleSurface::OnSurfaceEvent(event))
        return;
    if (m_list.empty())
        return;
    m_inDispatch = true;
    const int channel = event.GetChannel();
    const bool nrpn = event.GetType() == CEvent::Nrpn;
    // A strip's move may change the list (a rebuilt strip): each control is looked up again.
    for (CConsoleControl* control : GetControls()) {
        // IsListed compares pointers only and must come first: a control destroyed by an earlier
        // one's move has left the list, and its pointer in the copy may not be followed.
        if (!IsListed(control) || control->m_remoteChannel.m_value != channel)
            continue;
        IConsoleControlOwner* owner = control->GetOwner();
        CSeq* song = owner ? owner->GetSong() : nullptr;
        // Any message on the control's channel opens its segment while the console records.
        auto beginSegment = [&] {
            if (owner && owner->IsRecordingConsole() && !control->IsRecording())
                control->BeginRecordSegment(song, song ? song->GetNow() : 0, true, true);
        };
        if (!nrpn) {
            // The segment opens before the value is handed on, and also for a message that
            // RemoteValueOf then refuses.
            beginSegment();
            float value = 0;
            if (RemoteValueOf(control, event, &value))
                control->NotifyOwner(value, true);
        } else if (control->m_remoteType.GetValue() == CConsoleControl::remoteNrpn &&
                   control->GetSurfaceBinding() != CConsoleControl::kSurfaceUnbound &&
                   event.GetParamNumber() == control->m_remoteNrpn.m_value) {
            // Only a surface-bound control takes an NRPN; its value is not sent back.
            beginSegment();
            // The value goes on undivided, unlike an RPN's: 8192 stays 8192 here, where
            // RemoteValueOf would make it 64.
            control->NotifyOwner(static_cast<float>(event.GetParamValue()), false);
        }
    }
    m_inDispatch = false;
}
