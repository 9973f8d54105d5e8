// The live input queue of the MIDI-effect chain (see MidiDataQueue.h).
#include "engine/MidiDataQueue.h"

#include <algorithm>

// Holds short MIDI messages sorted by tick. Create hands out the first reference, Add checks and
// inserts, and GetCount and GetAt let a plug-in walk the records by index; the last Release
// deletes the queue.
CMidiDataQueue* CMidiDataQueue::Create()
{
    try {
        return new CMidiDataQueue;
    } catch (...) {
        return nullptr;
    }
}

MFXRESULT CMidiDataQueue::QueryInterface(const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    if (iid == IID_IMfxUnknown || iid == IID_IMfxDataQueue) {
        *out = static_cast<IMfxDataQueue*>(this);
        AddRef();
        return MFX_S_OK;
    }
    *out = nullptr;
    return MFX_E_NOINTERFACE;
}

uint32_t CMidiDataQueue::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CMidiDataQueue::Release()
{
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

MFXRESULT CMidiDataQueue::Add(const MfxData* data)
{
    if (!data)
        return MFX_E_POINTER;
    MfxData d = *data;
    // The low byte is the status and needs its top bit; the next two are data bytes below 128. So
    // 0x643C90 passes as 0x90, 60, 100, while 0x903C64 fails because 0x64 lacks that bit.
    if (!(d.message & 0x80) || (d.message >> 8 & 0xFF) >= 128 || (d.message >> 16 & 0xFF) >= 128)
        return MFX_E_INVALIDARG;
    try {
        // The search lands behind equal ticks, so messages of one tick keep their arrival order.
        auto pos = std::upper_bound(m_records.begin(), m_records.end(), d.tick,
                                    [](int32_t t, const MfxData& r) { return t < r.tick; });
        m_records.insert(pos, d);
    } catch (...) {
        return MFX_E_OUTOFMEMORY;
    }
    return MFX_S_OK;
}

MFXRESULT CMidiDataQueue::GetCount(int* count)
{
    if (!count)
        return MFX_E_POINTER;
    *count = Count();
    return MFX_S_OK;
}

MFXRESULT CMidiDataQueue::GetAt(int index, MfxData* data)
{
    if (!data)
        return MFX_E_POINTER;
    if (index < 0 || index >= Count())
        return MFX_E_INVALIDARG;
    *data = m_records[static_cast<size_t>(index)];
    return MFX_S_OK;
}
