// The MIDI-effect event queue (see MidiEventQueue.h).
#include "engine/MidiEventQueue.h"

#include "song/Event.h"

#include <algorithm>
#include <new>

// Keeps plug-in event records sorted by tick and converts them from and to song events. AddEvent
// builds a record and passes it to Add, which validates it, makes room through SetCount and shifts
// later records up; ToEvent turns a stored record back. The vector's size serves as the capacity
// and m_count says how many records at its front are in use, so the two must change together.
// Adding and removing can move the storage, which ends references obtained from At.
CMidiEventQueue* CMidiEventQueue::Create()
{
    try {
        return new CMidiEventQueue;
    } catch (...) {
        return nullptr;
    }
}

// Starts with one full granule, so the capacity is above the count from the beginning.
CMidiEventQueue::CMidiEventQueue() : m_records(Granule) {}

MFXRESULT CMidiEventQueue::QueryInterface(const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    if (iid == IID_IMfxUnknown || iid == IID_IMfxEventQueue) {
        *out = static_cast<IMfxEventQueue*>(this);
        AddRef();
        return MFX_S_OK;
    }
    *out = nullptr;
    return MFX_E_NOINTERFACE;
}

uint32_t CMidiEventQueue::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CMidiEventQueue::Release()
{
    // The result is kept in a local because the object may be gone by the time it is returned.
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// Add lets in only what passes here, and ToEvent relies on that instead of checking again. The
// port and the note duration are not tested.
bool CMidiEventQueue::IsValid(const MfxEvent& e)
{
    if (e.tick < 0 || e.channel > 15 || e.kind > 7)
        return false;
    switch (e.kind) {
    case MfxEvent::Note: return e.data.note.key < 128 && e.data.note.velocity < 128 && e.data.note.release < 128;
    case MfxEvent::KeyAft: return e.data.keyAft.key < 128 && e.data.keyAft.pressure < 128;
    case MfxEvent::Control: return e.data.control.number < 128 && e.data.control.value < 128;
    case MfxEvent::Patch: {
        // -1 is allowed besides the 14-bit bank numbers 0 to 16383.
        int16_t bank = e.data.patch.bank;
        return e.data.patch.patch < 128 && e.data.patch.method <= 3 && bank >= -1 && bank <= 16383;
    }
    case MfxEvent::ChanAft: return e.data.chanAft.value < 128;
    case MfxEvent::Wheel: return e.data.wheel.value >= -8192 && e.data.wheel.value <= 8191;
    // Only Rpn and Nrpn get here, since kinds above 7 were refused at the top; number and value
    // are 14 bits each.
    default: return e.data.param.number < 16384 && e.data.param.value < 16384;
    }
}

bool CMidiEventQueue::SetCount(int count)
{
    // The upper limit keeps count + Granule within an int: 0x7FFFFF7F + 128 is exactly 0x7FFFFFFF.
    if (count < 0 || count >= 0x7FFFFF80)
        return false;
    // Rounds up to a whole granule that is strictly above the count: 127 gives 128, but 128 gives
    // 256. With 512 slots, a count of 256 needs 384 and keeps the 512, while a count of 200 needs
    // 256 and shrinks to that.
    size_t capacity = static_cast<size_t>((count + Granule) / Granule * Granule);
    // Growing at least doubles, and only a count that fits in half gives memory back: a queue
    // filled one event at a time is copied log n times, not n / Granule times.
    if (capacity > m_records.size())
        capacity = std::max(capacity, std::min<size_t>(2 * m_records.size(), 0x7FFFFF80));
    else if (capacity > m_records.size() / 2)
        capacity = m_records.size();
    if (capacity != m_records.size()) {
        try {
            m_records.resize(capacity);
            m_records.shrink_to_fit();
        } catch (...) {
            return false;
        }
    }
    // Set only after the resize worked, so a failed growth leaves the old count in force.
    m_count = count;
    return true;
}

MFXRESULT CMidiEventQueue::Add(const MfxEvent* event)
{
    if (!event)
        return MFX_E_POINTER;
    // The copy is taken before the storage can move, so the caller may even pass a record of this
    // queue; it also makes the checked values the stored ones.
    MfxEvent e = *event;
    if (!IsValid(e))
        return MFX_E_INVALIDARG;
    int at = m_count;
    if (!SetCount(m_count + 1))
        return MFX_E_OUTOFMEMORY;
    // After every record at or before its tick: equal ticks keep the order they came in.
    auto begin = m_records.begin();
    // Searches only the old records, as the slot at the end that SetCount just opened holds no
    // event yet. Adding tick 10 to 0, 10, 10, 20 finds position 3.
    auto pos = std::upper_bound(begin, begin + at, e.tick,
                                [](int32_t t, const MfxEvent& r) { return t < r.tick; });
    // Moves from the back because source and target overlap; in that example 20 goes from slot 3
    // to slot 4 before slot 3 is written.
    std::move_backward(pos, begin + at, begin + at + 1);
    *pos = e;
    return MFX_S_OK;
}

MFXRESULT CMidiEventQueue::GetCount(int* count)
{
    if (!count)
        return MFX_E_POINTER;
    *count = m_count;
    return MFX_S_OK;
}

MFXRESULT CMidiEventQueue::GetAt(int index, MfxEvent* event)
{
    if (!event)
        return MFX_E_POINTER;
    if (index < 0 || index >= m_count)
        return MFX_E_INVALIDARG;
    *event = m_records[static_cast<size_t>(index)];
    return MFX_S_OK;
}

// False means that Add refused the record or ran out of memory. A kind without a case adds nothing
// and still gives true, so callers can pass a whole clip through without filtering it.
bool CMidiEventQueue::AddEvent(const CEvent& event, int port)
{
    MfxEvent r{};
    r.tick = event.GetTime();
    r.port = static_cast<uint8_t>(port);
    r.channel = static_cast<uint8_t>(event.HasChannel() ? event.GetChannel() : 0);
    switch (event.GetType()) {
    case CEvent::Note:
        r.kind = MfxEvent::Note;
        r.data.note.key = static_cast<uint8_t>(event.GetKey());
        r.data.note.velocity = static_cast<uint8_t>(event.GetVelocity());
        // The release velocity is a fixed middle value here, and ToEvent does not carry it back.
        r.data.note.release = 64;
        r.data.note.duration = static_cast<uint32_t>(event.GetDuration());
        break;
    case CEvent::KeyAft:
        r.kind = MfxEvent::KeyAft;
        r.data.keyAft.key = static_cast<uint8_t>(event.GetKey());
        r.data.keyAft.pressure = static_cast<uint8_t>(event.GetData2());
        break;
    case CEvent::Control:
        r.kind = MfxEvent::Control;
        r.data.control.number = static_cast<uint8_t>(event.GetData1());
        r.data.control.value = static_cast<uint8_t>(event.GetData2());
        break;
    case CEvent::Patch:
        r.kind = MfxEvent::Patch;
        r.data.patch.patch = static_cast<uint8_t>(event.GetPatch() & 0x7F);
        r.data.patch.method = static_cast<uint8_t>(event.GetBankMethod());
        r.data.patch.bank = static_cast<int16_t>(event.GetBank());
        break;
    case CEvent::ChanAft:
        r.kind = MfxEvent::ChanAft;
        r.data.chanAft.value = static_cast<uint8_t>(event.GetData1());
        break;
    case CEvent::Wheel:
        r.kind = MfxEvent::Wheel;
        // Records hold the wheel centred on 0, song events from 0 up: 8192 becomes 0, 0 becomes
        // -8192 and 16383 becomes 8191. ToEvent adds the 8192 again.
        r.data.wheel.value = static_cast<int16_t>(event.GetWheelValue() - 8192);
        break;
    case CEvent::Rpn:
    case CEvent::Nrpn:
        r.kind = event.GetType() == CEvent::Rpn ? MfxEvent::Rpn : MfxEvent::Nrpn;
        r.data.param.number = static_cast<uint16_t>(event.GetParamNumber());
        r.data.param.value = static_cast<uint16_t>(event.GetParamValue());
        break;
    default: return true;
    }
    return Add(&r) == MFX_S_OK;
}

// The port is not passed on, so a caller that needs it must read it from the record.
bool CMidiEventQueue::ToEvent(int index, CEvent& out) const
{
    if (index < 0 || index >= m_count)
        return false;
    const MfxEvent& r = m_records[static_cast<size_t>(index)];
    switch (r.kind) {
    case MfxEvent::Note:
        out.Init(CEvent::Note, r.tick);
        out.SetKey(r.data.note.key);
        out.SetVelocity(r.data.note.velocity);
        // A plug-in may set any 32-bit duration, as IsValid does not limit it, so it is capped
        // here at what a song event may hold.
        out.SetDuration(std::min<uint32_t>(uint32_t{r.data.note.duration}, CEvent::MaxDuration));
        break;
    case MfxEvent::KeyAft:
        out.Init(CEvent::KeyAft, r.tick);
        out.SetKey(r.data.keyAft.key);
        out.SetData2(r.data.keyAft.pressure);
        break;
    case MfxEvent::Control:
        out.Init(CEvent::Control, r.tick);
        out.SetData1(r.data.control.number);
        out.SetData2(r.data.control.value);
        break;
    case MfxEvent::Patch:
        out.Init(CEvent::Patch, r.tick);
        out.SetPatch(r.data.patch.patch);
        out.SetBankMethod(r.data.patch.method);
        out.SetBank(r.data.patch.bank);
        break;
    case MfxEvent::ChanAft:
        out.Init(CEvent::ChanAft, r.tick);
        out.SetData1(r.data.chanAft.value);
        break;
    case MfxEvent::Wheel:
        out.Init(CEvent::Wheel, r.tick);
        out.SetWheelValue(r.data.wheel.value + 8192);
        break;
    default:
        out.Init(r.kind == MfxEvent::Rpn ? CEvent::Rpn : CEvent::Nrpn, r.tick);
        out.SetParamNumber(r.data.param.number);
        out.SetParamValue(r.data.param.value, 0);
        break;
    }
    out.SetChannel(r.channel);
    return true;
}

void CMidiEventQueue::RemoveRange(int first, int count)
{
    if (first < 0 || count <= 0 || first >= m_count)
        return;
    // Clamped by subtraction, since first + count could overflow. With 10 records, first 7 and
    // count 100 remove the last 3.
    count = std::min(count, m_count - first);
    auto begin = m_records.begin();
    // The tail must move down before SetCount, which may cut off the slots it came from.
    std::move(begin + first + count, begin + m_count, begin + first);
    SetCount(m_count - count);
}

// Storage and count trade places together, without copying records; the reference counts stay with
// their objects.
void CMidiEventQueue::Swap(CMidiEventQueue& other)
{
    m_records.swap(other.m_records);
    std::swap(m_count, other.m_count);
}
