// MIDI-effect plug-ins for the playback tests: "Octave Up" moves every note (live input too) up
// 12 keys, or by the interval its saved settings hold (one byte), "Stretch" makes every note 1000
// times longer, "Start Marker" adds controller 20 at play start and "Refuse" will not attach. Only
// "Octave Up" has settings to save: its interval is a parameter (0 to 24) with two factory presets,
// "Octave" (12) and "Fifth" (7).
#include "engine/MfxInterfaces.h"

#include <atomic>
#include <cstring>

namespace {
// CFilter keeps one of these ids and branches on it, so a single class serves all four effects.
// The ids must stay distinct, since creation and each branch compare them.
constexpr MfxGuid kOctave = {0x7e57f001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 1}};
constexpr MfxGuid kStretch = {0x7e57f002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 2}};
constexpr MfxGuid kMarker = {0x7e57f003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 3}};
constexpr MfxGuid kRefuse = {0x7e57f004, 0, 0, {1, 2, 3, 4, 5, 6, 7, 4}};
struct ClassInfo {
    const MfxGuid* clsid;
    const char* name;
};
// HdMfxGetClassInfo reads this table by index and HdMfxCreateInstance searches it by id. The count
// 4 is written out in the exported functions, so a new entry means changing it there too.
const ClassInfo kClasses[] = {{&kOctave, "Octave Up"}, {&kStretch, "Stretch"}, {&kMarker, "Start Marker"},
                              {&kRefuse, "Refuse"}};

struct Preset {
    const char* name;
    uint8_t interval;
};
// GetPresetCount, GetPresetName and LoadPreset have the count 2 written out, so they must change
// along with this table.
const Preset kPresets[] = {{"Octave", 12}, {"Fifth", 7}};

// One reference-counted object behind four interfaces. The class id given at construction decides
// which of them it offers and what the filter calls do; effects without a branch of their own pass
// events through unchanged.
class CFilter final : public IMfxEventFilter, public IMfxPersistStream, public IMfxParameters, public IMfxFactoryPresets {
public:
    explicit CFilter(const MfxGuid& clsid) : m_clsid(clsid) {}

    // Each cast picks the base subobject that matches the requested interface, because the caller
    // will use the void pointer as exactly that type. Parameters and presets are offered by
    // kOctave alone. The reference added on success belongs to the caller.
    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override
    {
        if (!out)
            return MFX_E_POINTER;
        if (iid == IID_IMfxUnknown || iid == IID_IMfxEventFilter)
            *out = static_cast<IMfxEventFilter*>(this);
        else if (iid == IID_IMfxPersistStream)
            *out = static_cast<IMfxPersistStream*>(this);
        else if (iid == IID_IMfxParameters && m_clsid == kOctave)
            *out = static_cast<IMfxParameters*>(this);
        else if (iid == IID_IMfxFactoryPresets && m_clsid == kOctave)
            *out = static_cast<IMfxFactoryPresets*>(this);
        else
            return *out = nullptr, MFX_E_NOINTERFACE;
        AddRef();
        return MFX_S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        // The new count is kept in a local because no member may be read after the delete.
        uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    MFXRESULT GetClassID(MfxGuid* clsid) override
    {
        *clsid = m_clsid;
        return MFX_S_OK;
    }
    // The other classes succeed without touching the stream, matching Save, which writes nothing
    // for them. A failed or short read, or a value above 24, leaves the current interval as it
    // was.
    MFXRESULT Load(IMfxStream* stream) override
    {
        uint8_t interval = 0;
        uint32_t done = 0;
        if (m_clsid != kOctave)
            return MFX_S_OK;
        if (!stream || !MfxSucceeded(stream->Read(&interval, 1, &done)) || done != 1 || interval > 24)
            return MFX_E_FAIL;
        m_interval = interval;
        return MFX_S_OK;
    }
    MFXRESULT Save(IMfxStream* stream) override
    {
        if (!stream)
            return MFX_E_POINTER;
        return m_clsid == kOctave ? stream->Write(&m_interval, 1, nullptr) : MFX_S_OK;
    }
    // The pointer is stored without an AddRef and FilterDetach releases it, so a successful attach
    // takes over the caller's reference. A refused attach stores nothing.
    MFXRESULT FilterAttach(IMfxUnknown* context) override
    {
        if (m_clsid == kRefuse)
            return MFX_E_FAIL;
        m_context = context;
        return MFX_S_OK;
    }
    MFXRESULT FilterDetach() override
    {
        if (m_context)
            m_context->Release();
        // Cleared so that a second detach does not release the context again.
        m_context = nullptr;
        return MFX_S_OK;
    }
    MFXRESULT FilterStart(int32_t tick, IMfxEventQueue* queue) override
    {
        if (m_clsid == kMarker) {
            MfxEvent e{};
            e.tick = tick;
            e.kind = MfxEvent::Control;
            e.data.control.number = 20;
            e.data.control.value = 1;
            queue->Add(&e);
        }
        return MFX_S_OK;
    }
    MFXRESULT GetParamCount(int* count) override
    {
        *count = 1;
        return MFX_S_OK;
    }
    MFXRESULT GetParamInfo(int index, MfxParamInfo* info) override
    {
        if (index != 0 || !info)
            return MFX_E_INVALIDARG;
        *info = MfxParamInfo{};
        std::strcpy(info->name, "Interval");
        std::strcpy(info->unit, "semitones");
        info->minimum = 0;
        info->maximum = 24;
        info->defaultValue = 12;
        info->flags = MfxParamInfo::Integer;
        return MFX_S_OK;
    }
    MFXRESULT GetScalePoint(int, int, float*, char*, int) override { return MFX_E_INVALIDARG; }
    MFXRESULT GetParam(int index, float* value) override
    {
        if (index != 0 || !value)
            return MFX_E_INVALIDARG;
        *value = m_interval;
        return MFX_S_OK;
    }
    MFXRESULT SetParam(int index, float value) override
    {
        if (index != 0 || value < 0 || value > 24)
            return MFX_E_INVALIDARG;
        // The cast drops any fraction: 7.9 is stored as 7.
        m_interval = static_cast<uint8_t>(value);
        return MFX_S_OK;
    }
    MFXRESULT GetPresetCount(int* count) override
    {
        *count = 2;
        return MFX_S_OK;
    }
    MFXRESULT GetPresetName(int index, char* buffer, int size) override
    {
        if (index < 0 || index >= 2)
            return MFX_S_FALSE;
        // strncpy adds no terminator when the name fills the space, so the last byte is set by
        // hand: with size 5, "Octave" becomes "Octa".
        std::strncpy(buffer, kPresets[index].name, static_cast<size_t>(size - 1));
        buffer[size - 1] = 0;
        return MFX_S_OK;
    }
    MFXRESULT LoadPreset(int index) override
    {
        if (index < 0 || index >= 2)
            return MFX_E_INVALIDARG;
        m_interval = kPresets[index].interval;
        return MFX_S_OK;
    }
    MFXRESULT FilterLoop(int32_t, int32_t, IMfxEventQueue*) override { return MFX_S_OK; }
    MFXRESULT FilterStop(int32_t, IMfxEventQueue*) override { return MFX_S_OK; }
    MFXRESULT FilterEvents(int32_t, int32_t, IMfxEventQueue* in, IMfxEventQueue* out) override
    {
        int count = 0;
        in->GetCount(&count);
        for (int i = 0; i < count; ++i) {
            MfxEvent e{};
            in->GetAt(i, &e);
            // A note that would leave the 0 to 127 key range keeps its key instead of being
            // dropped: with interval 12, key 115 becomes 127 but key 116 stays 116.
            if (e.kind == MfxEvent::Note && m_clsid == kOctave && e.data.note.key + m_interval < 128)
                e.data.note.key = static_cast<uint8_t>(e.data.note.key + m_interval);
            if (e.kind == MfxEvent::Note && m_clsid == kStretch)
                e.data.note.duration *= 1000;
            out->Add(&e);
        }
        return MFX_S_OK;
    }
    MFXRESULT FilterInput(IMfxDataQueue* in, IMfxDataQueue* out) override
    {
        int count = 0;
        in->GetCount(&count);
        for (int i = 0; i < count; ++i) {
            MfxData d{};
            in->GetAt(i, &d);
            // The shift binds tighter than the mask, so this takes the second byte of the packed
            // message, the key of a note message.
            uint32_t key = d.message >> 8 & 0x7F;
            // Masking with 0xF0 ignores the channel. With interval 12, 0x643C90 has key 0x3C (60)
            // and becomes 0x644890, key 72; status and velocity bytes are kept.
            if (m_clsid == kOctave && (d.message & 0xF0) == 0x90 && key + m_interval < 128)
                d.message = (d.message & ~0xFF00u) | (key + m_interval) << 8;
            out->Add(&d);
        }
        return MFX_S_OK;
    }

private:
    // Private, so that the object can only be destroyed through Release.
    ~CFilter() = default;
    // Starts at 1 for the creator, who must release that reference.
    std::atomic<uint32_t> m_refs{1};
    MfxGuid m_clsid;
    // Equals the defaultValue reported by GetParamInfo; keep the two in step.
    uint8_t m_interval = 12;
    IMfxUnknown* m_context = nullptr;
};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int HdMfxGetClassCount() { return 4; }

__attribute__((visibility("default"))) int HdMfxGetClassInfo(int index, MfxGuid* clsid, char* name, int size)
{
    if (index < 0 || index >= 4 || !clsid || !name || size <= 0)
        return 0;
    *clsid = *kClasses[index].clsid;
    std::strncpy(name, kClasses[index].name, static_cast<size_t>(size - 1));
    name[size - 1] = 0;
    return 1;
}

__attribute__((visibility("default"))) MFXRESULT HdMfxCreateInstance(const MfxGuid* clsid, const MfxGuid* iid, void** out)
{
    if (!clsid || !iid || !out)
        return MFX_E_POINTER;
    *out = nullptr;
    for (const ClassInfo& c : kClasses) {
        if (*c.clsid == *clsid) {
            auto* f = new CFilter(*clsid);
            MFXRESULT r = f->QueryInterface(*iid, out);
            // Gives up the creator's reference. After a successful query the count goes from 2 to
            // 1, which the caller owns; after a failed one it reaches 0 and the filter is deleted.
            f->Release();
            return r;
        }
    }
    return MFX_E_NOINTERFACE;
}
}
