/*
 * Adapts a plug-in object's state, which it gives and takes as a byte array, to the stream calls
 * of the preset store. Save writes the bytes with no header or length, so Load takes everything
 * from the stream's position to its end as the state.
 */
#include "plugins/ui/PlugInObjectStream.h"

#include "platform/sys/File.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInObject.h"

#include <vector>

HRESULT CPlugInObjectStream::GetClassID(uint8_t clsid[16])
{
    ClassIdBytes(m_object.GetClassId(), clsid);
    return S_OK;
}

HRESULT CPlugInObjectStream::Load(CFile& stream)
{
    // An empty rest, or one above 1 GiB (1 << 30 bytes), is refused before the buffer is
    // allocated.
    const int64_t length = stream.GetLength() - stream.GetPosition();
    if (length <= 0 || length > (int64_t{1} << 30))
        return E_FAIL;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
        return E_FAIL;
    return m_object.LoadState(bytes.data(), bytes.size()) ? S_OK : E_FAIL;
}

HRESULT CPlugInObjectStream::Save(CFile& stream, bool /*clearDirty*/)
{
    std::vector<uint8_t> bytes;
    if (!m_object.SaveState(bytes))
        return E_FAIL;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return S_OK;
}

HRESULT CPlugInObjectStream::GetSizeMax(uint64_t* size)
{
    // The size is found by a full save into a buffer that is then dropped.
    std::vector<uint8_t> bytes;
    if (!size || !m_object.SaveState(bytes))
        return E_FAIL;
    *size = bytes.size();
    return S_OK;
}

bool CPlugInObjectStream::GetFactoryPresetName(int index, std::string& name)
{
    return m_object.GetFactoryPresetName(index, name);
}

bool CPlugInObjectStream::LoadFactoryPreset(int index)
{
    return m_object.LoadFactoryPreset(index);
}
