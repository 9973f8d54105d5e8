/*
 * Wraps a plug-in object with COM-style interfaces so the program can list and set its parameters,
 * save and load its state and pick factory presets. The constructor asks for each optional
 * interface once and copies the parameter descriptions into a list, while parameter values are
 * read live from the plug-in. An interface the object does not give stays null, and the methods
 * that need it then answer false, zero or null. State passes through an in-memory stream that
 * lives for one save or load.
 */
#include "plugins/MfxPlugInObject.h"

#include <algorithm>
#include <cstring>

namespace {
// The bytes a plug-in writes its settings into, or reads them from.
class CByteStream final : public IMfxStream {
public:
    explicit CByteStream(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    MFXRESULT Read(void* buffer, uint32_t size, uint32_t* done) override
    {
        // m_pos never passes the end, so the subtraction cannot wrap. A read beyond the end is cut
        // short: with 10 bytes, m_pos 8 and size 4, n is 2 and the answer is MFX_S_FALSE.
        const size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        if (done)
            *done = static_cast<uint32_t>(n);
        return n == size ? MFX_S_OK : MFX_S_FALSE;
    }
    MFXRESULT Write(const void* buffer, uint32_t size, uint32_t* done) override
    {
        const auto* b = static_cast<const uint8_t*>(buffer);
        m_bytes.insert(m_bytes.end(), b, b + size);
        if (done)
            *done = size;
        return MFX_S_OK;
    }

private:
    std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
};

template <class I>
I* Ask(IMfxUnknown* object, const MfxGuid& iid)
{
    void* out = nullptr;
    return object && MfxSucceeded(object->QueryInterface(iid, &out)) ? static_cast<I*>(out) : nullptr;
}

std::string Terminated(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}
}  // namespace

CMfxPlugInObject::CMfxPlugInObject(const MfxGuid& clsid, IMfxUnknown* object) : m_clsid(clsid), m_object(object)
{
    m_persist = Ask<IMfxPersistStream>(object, IID_IMfxPersistStream);
    m_paramsIf = Ask<IMfxParameters>(object, IID_IMfxParameters);
    m_presets = Ask<IMfxFactoryPresets>(object, IID_IMfxFactoryPresets);
    int count = 0;
    if (m_paramsIf && MfxSucceeded(m_paramsIf->GetParamCount(&count))) {
        for (int i = 0; i < std::min(count, 1024); ++i) {
            MfxParamInfo info{};
            // Stops instead of skipping, because a position in m_params is also the index handed
            // to the plug-in; a gap would shift the parameters after it.
            if (m_paramsIf->GetParamInfo(i, &info) != MFX_S_OK)
                break;
            SPlugInParam p;
            p.name = Terminated(info.name, sizeof info.name);
            p.unit = Terminated(info.unit, sizeof info.unit);
            p.minimum = info.minimum;
            p.maximum = info.maximum;
            p.defaultValue = info.defaultValue;
            p.toggled = info.flags & MfxParamInfo::Toggled;
            p.integer = info.flags & MfxParamInfo::Integer;
            p.enumeration = info.flags & MfxParamInfo::Enumeration;
            // A logarithmic scale needs both ends above zero, so a range of 0 to 100 drops the
            // flag.
            p.logarithmic = (info.flags & MfxParamInfo::Logarithmic) && p.minimum > 0 && p.maximum > 0;
            for (int s = 0; s < std::min(info.scalePointCount, 256); ++s) {
                float value = 0;
                char label[128] = "";
                if (m_paramsIf->GetScalePoint(i, s, &value, label, sizeof label) == MFX_S_OK)
                    p.scalePoints.emplace_back(value, Terminated(label, sizeof label));
            }
            std::sort(p.scalePoints.begin(), p.scalePoints.end());
            m_params.push_back(std::move(p));
        }
    }
}

CMfxPlugInObject::~CMfxPlugInObject()
{
    // Each successful query added a reference of its own, so each pointer is released separately,
    // the object's own reference last.
    for (IMfxUnknown* i : {static_cast<IMfxUnknown*>(m_persist), static_cast<IMfxUnknown*>(m_paramsIf),
                           static_cast<IMfxUnknown*>(m_presets), m_object})
        if (i)
            i->Release();
}

const SPlugInParam* CMfxPlugInObject::GetParamInfo(int index) const
{
    return index >= 0 && index < GetParamCount() ? &m_params[static_cast<size_t>(index)] : nullptr;
}

float CMfxPlugInObject::GetParam(int index) const
{
    float v = 0;
    // An index that passes GetParamInfo also proves m_paramsIf is set, since m_params is filled
    // only through it.
    if (!GetParamInfo(index) || !MfxSucceeded(m_paramsIf->GetParam(index, &v)))
        return 0.f;
    return v;
}

bool CMfxPlugInObject::SetParam(int index, float value)
{
    const SPlugInParam* p = GetParamInfo(index);
    return p && MfxSucceeded(m_paramsIf->SetParam(index, ClampParam(*p, value)));
}

bool CMfxPlugInObject::SaveState(std::vector<uint8_t>& out)
{
    // The stream appends, so old bytes would otherwise stay in front of the new state.
    out.clear();
    CByteStream stream(out);
    return m_persist && MfxSucceeded(m_persist->Save(&stream));
}

bool CMfxPlugInObject::LoadState(const uint8_t* bytes, size_t size)
{
    if (!m_persist || !bytes)
        return false;
    std::vector<uint8_t> copy(bytes, bytes + size);
    CByteStream stream(copy);
    return MfxSucceeded(m_persist->Load(&stream));
}

bool CMfxPlugInObject::GetFactoryPresetName(int index, std::string& name)
{
    char buffer[256] = "";
    if (!m_presets || index < 0 || m_presets->GetPresetName(index, buffer, sizeof buffer) != MFX_S_OK)
        return false;
    name = Terminated(buffer, sizeof buffer);
    return true;
}

bool CMfxPlugInObject::LoadFactoryPreset(int index)
{
    return m_presets && index >= 0 && MfxSucceeded(m_presets->LoadPreset(index));
}
