// The engine's MIDI host (see MidiFxHost.h).
#include "engine/MidiFxHost.h"

#include "engine/MidiFxInsert.h"

#include <algorithm>
#include <cstring>

namespace {

// The descriptor: class id (three little-endian fields and eight bytes), the class's user-type
// name in 128 bytes, then two dwords 1.
enum { kNameAt = 16, kNameSize = 128, kTailAt = kNameAt + kNameSize };
// Lets the engine create, describe, fill and save MIDI effect chains without knowing the plug-in
// interfaces. An effect is identified by a fixed-size descriptor, from which InsertMidiFx needs
// only the class id; its settings travel separately as bytes through a memory stream. To restore
// an effect, insert it first and load its state afterwards, because loading looks the plug-in up
// by its index in the chain.
static_assert(kTailAt + 8 == kMidiFxDescriptorSize);

// Writes the lowest byte first whatever the machine's own order: 0x12345678 in 4 bytes becomes 78
// 56 34 12.
void PutLe(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe(const uint8_t* at, int bytes)
{
    uint32_t v = 0;
    // The cast comes before the shift, as a byte of 0x80 or more moved up 24 bits would not fit a
    // signed int.
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}

// Reads the first 16 bytes only; the name and the tail play no part in finding the class.
MfxGuid ClassIdOf(const uint8_t* descriptor)
{
    MfxGuid id{};
    id.d1 = GetLe(descriptor, 4);
    id.d2 = static_cast<uint16_t>(GetLe(descriptor + 4, 2));
    id.d3 = static_cast<uint16_t>(GetLe(descriptor + 6, 2));
    std::memcpy(id.d4, descriptor + 8, sizeof id.d4);
    return id;
}

// The settings of one effect pass through memory; the plug-in sees only the stream.
class CMemStream final : public IMfxStream {
public:
    CMemStream() = default;
    CMemStream(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}

    MFXRESULT Read(void* buffer, uint32_t size, uint32_t* done) override
    {
        if (!buffer && size > 0)
            return MFX_E_POINTER;
        // m_at never passes the size, so the subtraction cannot wrap. With 10 bytes and 8 already
        // read, a request for 4 yields 2 and MFX_S_FALSE.
        size_t n = std::min<size_t>(size, m_bytes.size() - m_at);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        if (done)
            *done = static_cast<uint32_t>(n);
        return n == size ? MFX_S_OK : MFX_S_FALSE;
    }
    // Appends at the end wherever reading stands; the read position does not move.
    MFXRESULT Write(const void* buffer, uint32_t size, uint32_t* done) override
    {
        if (!buffer && size > 0)
            return MFX_E_POINTER;
        try {
            const auto* b = static_cast<const uint8_t*>(buffer);
            m_bytes.insert(m_bytes.end(), b, b + size);
        } catch (...) {
            return MFX_E_OUTOFMEMORY;
        }
        if (done)
            *done = size;
        return MFX_S_OK;
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

// The effect's settings interface, or null; the caller releases it.
IMfxPersistStream* PersistOf(CMidiFxInsert* insert, int index)
{
    if (!insert)
        return nullptr;
    IMfxEventFilter* filter = insert->GetChain().GetPlugIn(index);
    if (!filter)
        return nullptr;
    void* p = nullptr;
    bool ok = MfxSucceeded(filter->QueryInterface(IID_IMfxPersistStream, &p)) && p;
    // The settings interface holds its own reference, so the filter's can go back now.
    filter->Release();
    return ok ? static_cast<IMfxPersistStream*>(p) : nullptr;
}

} // namespace

CMidiFxInsert* CMidiFxHost::CreateMidiFxInsert(CSeq* song, int /*trackNumber*/)
{
    try {
        return new CMidiFxInsert(song);
    } catch (...) {
        return nullptr;
    }
}

// The counterpart of CreateMidiFxInsert, so an insert is deleted by the same module that made it.
void CMidiFxHost::DeleteMidiFxInsert(CMidiFxInsert* insert) { delete insert; }

void* CMidiFxHost::GetMidiFxChain(CMidiFxInsert* insert) { return insert ? &insert->GetChain() : nullptr; }

int CMidiFxHost::GetMidiFxCount(CMidiFxInsert* insert) { return insert ? insert->GetChain().GetCount() : 0; }

bool CMidiFxHost::GetMidiFxDescriptor(CMidiFxInsert* insert, int index, uint8_t* descriptor)
{
    CMidiFxChain::Info info;
    // The null tests come first, as GetPlugInInfo needs the insert; on failure the descriptor is
    // left as it was.
    if (!insert || !descriptor || !insert->GetChain().GetPlugInInfo(index, info))
        return false;
    std::memset(descriptor, 0, kMidiFxDescriptorSize);
    PutLe(descriptor, info.clsid.d1, 4);
    PutLe(descriptor + 4, info.clsid.d2, 2);
    PutLe(descriptor + 6, info.clsid.d3, 2);
    std::memcpy(descriptor + 8, info.clsid.d4, sizeof info.clsid.d4);
    // Copies at most 127 bytes into the cleared field, so at least one zero always ends the name.
    std::memcpy(descriptor + kNameAt, info.name, std::min<size_t>(kNameSize - 1, strnlen(info.name, sizeof info.name)));
    PutLe(descriptor + kTailAt, 1, 4);
    PutLe(descriptor + kTailAt + 4, 1, 4);
    return true;
}

bool CMidiFxHost::SaveMidiFxState(CMidiFxInsert* insert, int index, std::vector<uint8_t>& state)
{
    // Emptied first, so a failure leaves no old settings that could pass for new ones.
    state.clear();
    IMfxPersistStream* persist = PersistOf(insert, index);
    if (!persist)
        return false;
    CMemStream stream;
    bool ok = MfxSucceeded(persist->Save(&stream));
    persist->Release();
    // Swapped in only after success, so bytes from a save that broke off are dropped with the
    // stream.
    if (ok)
        state.swap(stream.Bytes());
    return ok;
}

bool CMidiFxHost::InsertMidiFx(CMidiFxInsert* insert, int index, const uint8_t* descriptor)
{
    return insert && descriptor && insert->GetChain().InsertPlugIn(index, ClassIdOf(descriptor));
}

bool CMidiFxHost::LoadMidiFxState(CMidiFxInsert* insert, int index, const uint8_t* state, size_t size)
{
    IMfxPersistStream* persist = PersistOf(insert, index);
    if (!persist)
        return false;
    // The stream works on its own copy of the bytes and starts reading at the first.
    CMemStream stream(state, size);
    bool ok = MfxSucceeded(persist->Load(&stream));
    persist->Release();
    return ok;
}

void CMidiFxHost::Install()
{
    // Made on the first call and kept until the program ends, so the registered pointer outlives
    // this function; later calls register the same object.
    static CMidiFxHost host;
    CSeqServices::SetMidiHost(&host);
}
